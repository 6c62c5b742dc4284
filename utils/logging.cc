/*
 * Builds log lines and writes them to standard error and, for the levels it knows, to the Android
 * log. A message object puts the prefix into its own stream on construction, the caller appends
 * through stream(), and the destructor adds the newline and writes the text out. A verbose message
 * above the threshold skips both prefix and output, while a fatal one aborts the process after
 * writing.
 */
#include "utils/logging.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/android_log.h"

namespace morvik {
namespace zent {

const char kLogTag[] = "Morvik-Zent";

namespace {

void AppendPadded(StringOutStream* s, int value, int width) {
  // The stream uses up the width on the next number, so it has to be set again before every field.
  s->set_width(width);
  *s << value;
}

void Emit(int priority, const std::string& text) {
  platform::AndroidLogWrite(priority, kLogTag, text.c_str());
  std::fputs(text.c_str(), stderr);
}

}  // namespace

void AppendLogPrefix(StringOutStream* s, const char* level, int month, int day, int hour,
                     int minute, int second, int millisecond, const char* file, const char* func,
                     int line, size_t max_file_len) {
  *s << "[" << level << " ";
  AppendPadded(s, month, 2);
  *s << "/";
  AppendPadded(s, day, 2);
  *s << " ";
  AppendPadded(s, hour, 2);
  *s << ":";
  AppendPadded(s, minute, 2);
  *s << ":";
  AppendPadded(s, second, 2);
  *s << ".";
  AppendPadded(s, millisecond, 3);
  *s << " ";
  // With a limit of 40, a 50-character path skips its first 10 characters and keeps the last 40,
  // which hold the file name.
  const size_t len = std::strlen(file);
  if (len <= max_file_len) {
    *s << file << " " << func << ":" << line;
  } else {
    *s << "..." << (file + (len - max_file_len)) << ":" << line << " " << func;
  }
  *s << "] ";
}

void AppendLogPrefixNow(StringOutStream* s, const char* level, const char* file, const char* func,
                        int line) {
  time_t now = std::time(nullptr);
  struct tm tm_now;
  localtime_r(&now, &tm_now);
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // tm_mon counts from 0, hence the + 1. Dividing microseconds by 1000 gives 0 to 999, which fits
  // the three-character field: 45678 becomes 45.
  AppendLogPrefix(s, level, tm_now.tm_mon + 1, tm_now.tm_mday, tm_now.tm_hour, tm_now.tm_min,
                  tm_now.tm_sec, static_cast<int>(tv.tv_usec / 1000), file, func, line);
}

int VerbosityThreshold() {
  const char* v = std::getenv("GLOG_v");
  if (v == nullptr) return 0;
  // Text without a leading number yields 0, so "abc" and "-3" both end up as threshold 0.
  int threshold = std::atoi(v);
  return threshold < 0 ? 0 : threshold;
}

LogMessage::LogMessage(const char* file, const char* func, int line, const char* level)
    : level_(level) {
  AppendLogPrefixNow(&stream_, level, file, func, line);
}

LogMessage::~LogMessage() {
  stream_ << "\n";
  const std::string& text = stream_.str();
  if (level_ == "I") {
    platform::AndroidLogWrite(platform::kAndroidLogInfo, kLogTag, text.c_str());
  } else if (level_ == "W") {
    platform::AndroidLogWrite(platform::kAndroidLogWarn, kLogTag, text.c_str());
  } else if (level_ == "F") {
    platform::AndroidLogWrite(platform::kAndroidLogFatal, kLogTag, text.c_str());
  } else {
    // Any other level skips the Android log, but the message itself still reaches standard error
    // below.
    std::fprintf(stderr, "Unsupported log level: %s\n", level_.c_str());
  }
  std::fputs(text.c_str(), stderr);
}

FatalLogMessage::FatalLogMessage(const char* file, const char* func, int line) {
  AppendLogPrefixNow(&stream_, "F", file, func, line);
}

#ifdef MORVIK_FUZZ_BUILD
namespace {
FatalHandler fatal_handler = nullptr;
}  // namespace

void SetFatalHandler(FatalHandler handler) { fatal_handler = handler; }
#endif

FatalLogMessage::~FatalLogMessage() {
  stream_ << "\n";
  Emit(platform::kAndroidLogFatal, stream_.str());
  // Flushed by hand because abort() need not flush stdio buffers.
  std::fflush(stderr);
#ifdef MORVIK_FUZZ_BUILD
  // A handler that returns does not save the process; abort() still follows.
  if (fatal_handler != nullptr) fatal_handler(stream_.str());
#endif
  std::abort();
}

VerboseLogMessage::VerboseLogMessage(const char* file, const char* func, int line, int level)
    : threshold_(VerbosityThreshold()), level_(level) {
  if (threshold_ >= level_) {
    const std::string level_text = std::to_string(level_);
    AppendLogPrefixNow(&stream_, level_text.c_str(), file, func, line);
  }
}

VerboseLogMessage::~VerboseLogMessage() {
  // Compares the values stored at construction, so a change to GLOG_v in between cannot separate
  // the prefix from the output.
  if (threshold_ >= level_) {
    stream_ << "\n";
    Emit(platform::kAndroidLogInfo, stream_.str());
  }
}

}  // namespace zent
}  // namespace morvik
