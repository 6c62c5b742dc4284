// Logging and checks. A message is built in a StringOutStream and written,
// when the statement ends, once to the Android log and once to standard error.
// Fatal messages and failed checks then abort the process.
//
//   LOG(INFO) << ...;  LOG(WARNING) << ...;  LOG(FATAL) << ...;
//   VLOG(n) << ...;    shown when the environment variable GLOG_v >= n
//   CHECK(cond) << ...;  CHECK_EQ(a, b) << ...;  (NE, GT, GE, LT, LE)
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "utils/string_out_stream.h"

namespace morvik {
namespace zent {

// The tag of every line in the Android log.
extern const char kLogTag[];

// Appends the line prefix: "[L mm/dd hh:mm:ss.mmm file func:line] ", with
// every number right-aligned and blank-padded; a file name longer than
// `max_file_len` is written as "..." + its tail + ":line func".
void AppendLogPrefix(StringOutStream* stream, const char* level, int month, int day, int hour,
                     int minute, int second, int millisecond, const char* file, const char* func,
                     int line, size_t max_file_len = 40);

// Appends the prefix for the current local time.
void AppendLogPrefixNow(StringOutStream* stream, const char* level, const char* file,
                        const char* func, int line);

// The verbosity threshold from GLOG_v: 0 when unset; atoi of its value, with
// negative results raised to 0. Read on every call.
int VerbosityThreshold();

class LogMessage {
 public:
  LogMessage(const char* file, const char* func, int line, const char* level);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  StringOutStream& stream() { return stream_; }

 protected:
  StringOutStream stream_;
  std::string level_;
};

#ifdef MORVIK_FUZZ_BUILD
// Fuzz builds only: called with the message on the fatal path before the
// process aborts. A handler that ends the process its own way lets the fuzz
// target tell the library's fatal stop from a memory error.
using FatalHandler = void (*)(const std::string& message);
void SetFatalHandler(FatalHandler handler);
#endif

class FatalLogMessage {
 public:
  FatalLogMessage(const char* file, const char* func, int line);
  [[noreturn]] ~FatalLogMessage();
  FatalLogMessage(const FatalLogMessage&) = delete;
  FatalLogMessage& operator=(const FatalLogMessage&) = delete;

  StringOutStream& stream() { return stream_; }

 private:
  StringOutStream stream_;
};

class VerboseLogMessage {
 public:
  VerboseLogMessage(const char* file, const char* func, int line, int level);
  ~VerboseLogMessage();
  VerboseLogMessage(const VerboseLogMessage&) = delete;
  VerboseLogMessage& operator=(const VerboseLogMessage&) = delete;

  StringOutStream& stream() { return stream_; }

 private:
  StringOutStream stream_;
  int threshold_;
  int level_;
};

namespace internal {

// Turns a stream expression into void, for the conditional form of CHECK.
struct LogVoidify {
  void operator&(StringOutStream&) {}
};

template <typename A, typename B>
std::pair<typename std::decay<A>::type, typename std::decay<B>::type> CheckValues(A&& a, B&& b) {
  return {std::forward<A>(a), std::forward<B>(b)};
}

}  // namespace internal
}  // namespace zent
}  // namespace morvik

#define MORVIK_LOG_INFO ::morvik::zent::LogMessage(__FILE__, __FUNCTION__, __LINE__, "I").stream()
#define MORVIK_LOG_WARNING \
  ::morvik::zent::LogMessage(__FILE__, __FUNCTION__, __LINE__, "W").stream()
#define MORVIK_LOG_FATAL ::morvik::zent::FatalLogMessage(__FILE__, __FUNCTION__, __LINE__).stream()

#define LOG(level) MORVIK_LOG_##level
#define VLOG(level) \
  ::morvik::zent::VerboseLogMessage(__FILE__, __FUNCTION__, __LINE__, (level)).stream()

#define CHECK(condition)                                                    \
  (condition) ? (void)0                                                     \
              : ::morvik::zent::internal::LogVoidify() &                    \
                    ::morvik::zent::FatalLogMessage(__FILE__, __FUNCTION__, \
                                                    __LINE__)               \
                            .stream()                                       \
                        << "Check failed: " #condition ": "

#define MORVIK_CHECK_OP(a, b, op)                                                              \
  for (auto morvik_check_values_ = ::morvik::zent::internal::CheckValues((a), (b));            \
       !(morvik_check_values_.first op morvik_check_values_.second);)                          \
  ::morvik::zent::FatalLogMessage(__FILE__, __FUNCTION__, __LINE__).stream()                   \
      << "Check failed: (" #a " " #op " " #b "): " << morvik_check_values_.first << "!" #op    \
      << morvik_check_values_.second << " "

#define CHECK_EQ(a, b) MORVIK_CHECK_OP(a, b, ==)
#define CHECK_NE(a, b) MORVIK_CHECK_OP(a, b, !=)
#define CHECK_GT(a, b) MORVIK_CHECK_OP(a, b, >)
#define CHECK_GE(a, b) MORVIK_CHECK_OP(a, b, >=)
#define CHECK_LT(a, b) MORVIK_CHECK_OP(a, b, <)
#define CHECK_LE(a, b) MORVIK_CHECK_OP(a, b, <=)
