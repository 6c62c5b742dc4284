/*
 * Passes a formatted text to an optional test sink and, on Android, to the system log. An atomic
 * flag spares writers the mutex while no sink is installed; with one installed, the mutex keeps it
 * from being replaced during a call.
 */
#include "platform/android_log.h"

#include <atomic>
#include <memory>
#include <mutex>

#if defined(__ANDROID__)
extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...);
#endif

namespace morvik {
namespace platform {
namespace {

std::mutex& SinkMutex() {
  // Never freed, so logging during static destruction still finds a live mutex.
  static std::mutex* m = new std::mutex;
  return *m;
}

std::atomic<bool> g_sink_installed{false};

AndroidLogSink& Sink() {
  static AndroidLogSink* sink = new AndroidLogSink;
  return *sink;
}

}  // namespace

void AndroidLogWrite(int priority, const char* tag, const char* text) {
  if (g_sink_installed.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    // Tested again because the sink may have been removed since the flag was read. It runs under
    // the mutex, so it must not call AndroidLogWrite itself.
    if (Sink()) Sink()(priority, tag, text);
  }
#if defined(__ANDROID__)
  // Going through "%s" prints percent signs in the text literally.
  __android_log_print(priority, tag, "%s", text);
#endif
}

void SetAndroidLogSinkForTesting(AndroidLogSink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink() = std::move(sink);
  g_sink_installed.store(static_cast<bool>(Sink()), std::memory_order_release);
}

}  // namespace platform
}  // namespace morvik
