// The Android log call. On Android it forwards to the system log; elsewhere
// it writes nothing (the logger writes every line to standard error itself).
// A test sink, when installed, receives every call on every platform.
#pragma once

#include <functional>
#include <string>

namespace morvik {
namespace platform {

// Android log priorities used by the library.
enum AndroidLogPriority : int {
  kAndroidLogInfo = 4,
  kAndroidLogWarn = 5,
  kAndroidLogFatal = 7,
};

// Writes one already formatted text under `tag` at `priority`.
void AndroidLogWrite(int priority, const char* tag, const char* text);

using AndroidLogSink = std::function<void(int priority, const std::string& tag, const std::string& text)>;

// Installs (or, with an empty function, removes) the test sink.
void SetAndroidLogSinkForTesting(AndroidLogSink sink);

}  // namespace platform
}  // namespace morvik
