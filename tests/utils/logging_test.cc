/*
 * Exercises the logging layer from the prefix format and the string stream up to the log and check
 * macros. Messages are observed in two places, a recorder standing in for the Android log and
 * captured stderr, and the tests compare both. Fatal paths run as death tests, and verbosity is
 * driven through the GLOG_v environment variable.
 */
#include "utils/logging.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/android_log.h"
#include "tests/support/log_recorder.h"

namespace morvik {
namespace zent {
namespace {

using platform::SetAndroidLogSinkForTesting;
using SinkRecorder = test::LogRecorder;

// Sets an environment variable for one scope, or unsets it when value is null, and restores the
// earlier state on exit. A variable that was unset before is unset again rather than left empty.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // Copied because the pointer from getenv may stop being valid once setenv changes the
    // variable.
    if (had_) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  bool had_;
  std::string old_;
};

TEST(LogPrefix, FormatTable) {
  const std::string f40(40, 'a');
  const std::string f41 = "b" + f40;
  struct Case {
    const char* level;
    int mon, day, hour, min, sec, ms;
    std::string file;
    std::string expected;
  };
  // Date and time fields are padded with spaces to two places, milliseconds to three. A file name
  // of 40 characters is printed whole; at 41 only the last 40 remain after "...", here dropping
  // the leading b, and the line number moves in front of the function name.
  const std::vector<Case> cases = {
      {"I", 3, 5, 7, 4, 9, 42, "a.cc", "[I  3/ 5  7: 4: 9. 42 a.cc Run:210] "},
      {"W", 12, 9, 8, 5, 7, 42, f41, "[W 12/ 9  8: 5: 7. 42 ..." + f40 + ":210 Run] "},
      {"F", 11, 30, 23, 59, 58, 999, f40, "[F 11/30 23:59:58.999 " + f40 + " Run:210] "},
      {"5", 1, 1, 0, 0, 0, 0, "x.cc", "[5  1/ 1  0: 0: 0.  0 x.cc Run:210] "},
  };
  for (const auto& c : cases) {
    StringOutStream s;
    AppendLogPrefix(&s, c.level, c.mon, c.day, c.hour, c.min, c.sec, c.ms, c.file.c_str(), "Run",
                    210);
    EXPECT_EQ(s.str(), c.expected) << c.file;
    // -1 means that no width is pending, so the prefix leaves nothing behind to pad the message.
    EXPECT_EQ(s.width(), -1);
  }
}

TEST(StringOutStream, Operands) {
  StringOutStream s;
  s << "a" << 'b' << std::string("c") << true << false << 0.5f << int64_t{-7} << uint16_t{9}
    << size_t{12} << uint8_t{255} << int32_t{-3};
  // Booleans print as 1 and 0, floats with six decimals, and uint8_t as the number 255 rather than
  // a character.
  EXPECT_EQ(s.str(), "abc100.500000-7912255-3");
}

TEST(StringOutStream, WidthPadding) {
  StringOutStream s;
  s.set_width(4);
  s << 12;
  EXPECT_EQ(s.str(), "  12");
  EXPECT_EQ(s.width(), -1);
  s << 5;  // width consumed: unpadded
  EXPECT_EQ(s.str(), "  125");

  testing::internal::CaptureStderr();
  StringOutStream t;
  t.set_width(2);
  // Five characters do not fit in a width of 2: the text is written whole, with a notice on
  // stderr.
  t << 12345;
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(t.str(), "12345");
  EXPECT_EQ(t.width(), 2);  // a too-small width stays pending
  EXPECT_EQ(err, "Replace STL IO display length less than text\n");
}

TEST(LogMessage, AndroidPriorityAndStderr) {
  SinkRecorder sink;
  testing::internal::CaptureStderr();
  LOG(INFO) << "info " << 1;
  LOG(WARNING) << "warn";
  { LogMessage("f.cc", "Fn", 3, "E").stream() << "odd"; }
  std::string err = testing::internal::GetCapturedStderr();
  // Three messages were logged but only two recorded: the one with the unknown level E reaches
  // stderr and not the sink.
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].priority, 4);
  EXPECT_EQ(sink.records[1].priority, 5);
  EXPECT_EQ(sink.records[0].tag, "Morvik-Zent");
  EXPECT_EQ(sink.records[0].text.rfind("[I ", 0), 0u);
  EXPECT_NE(sink.records[0].text.find("tests/utils/logging_test.cc"), std::string::npos);
  // The nine characters are the end of the prefix, the message and the newline that was added.
  EXPECT_EQ(sink.records[0].text.substr(sink.records[0].text.size() - 9), "] info 1\n");
  EXPECT_NE(err.find("Unsupported log level: E\n"), std::string::npos);
  EXPECT_NE(err.find("] odd\n"), std::string::npos);
  EXPECT_NE(err.find(sink.records[0].text), std::string::npos);
  EXPECT_NE(err.find(sink.records[1].text), std::string::npos);
}

TEST(LogMessage, EmptyMessageEndsWithNewline) {
  SinkRecorder sink;
  testing::internal::CaptureStderr();
  LOG(INFO);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(sink.records.size(), 1u);
  const std::string& t = sink.records[0].text;
  EXPECT_EQ(t.substr(t.size() - 3), "] \n");
}

TEST(VerboseLog, GlogVGating) {
  struct Case {
    const char* value;
    int threshold;
  };
  // Unset, empty, negative and non-numeric values all count as threshold 0, at which VLOG(0) still
  // prints.
  const std::vector<Case> cases = {
      {nullptr, 0}, {"", 0}, {"-3", 0}, {"abc", 0}, {"4", 4}, {"12", 12}};
  for (const auto& c : cases) {
    ScopedEnv env("GLOG_v", c.value);
    EXPECT_EQ(VerbosityThreshold(), c.threshold) << (c.value ? c.value : "(unset)");
    SinkRecorder sink;
    testing::internal::CaptureStderr();
    for (int level = 0; level <= 6; ++level) VLOG(level) << "level " << level;
    testing::internal::GetCapturedStderr();
    // Levels 0 to 6 are logged, so threshold 4 leaves five records and threshold 12 all seven.
    ASSERT_EQ(static_cast<int>(sink.records.size()), std::min(c.threshold, 6) + 1);
    for (size_t i = 0; i < sink.records.size(); ++i) {
      EXPECT_EQ(sink.records[i].priority, 4);
      // Messages arrive in level order, so the record's index is also the level shown in its
      // prefix.
      EXPECT_EQ(sink.records[i].text.rfind("[" + std::to_string(i) + " ", 0), 0u);
    }
  }
}

TEST(VerboseLog, HiddenOperandsAreEvaluated) {
  ScopedEnv env("GLOG_v", nullptr);
  int calls = 0;
  auto f = [&calls]() { return ++calls; };
  // Level 3 is above the threshold of 0, yet f still runs: side effects in a hidden message take
  // place.
  VLOG(3) << f();
  EXPECT_EQ(calls, 1);
}

// Requires three dimensions. The macro prints its expression as written, so renaming the parameter
// changes the message expected below.
void CheckRank2(const std::vector<int64_t>& x_dims) { CHECK_EQ(x_dims.size(), 3); }

// A failed comparison prints the left value, an exclamation mark, the operator and the right
// value, so CHECK_NE on two equal values reads 2!!=2. The patterns are regular expressions, hence
// the escaped parentheses.
TEST(CheckDeathTest, Messages) {
  int size = 0;
  EXPECT_DEATH(CHECK(size), "\\] Check failed: size: \n");
  EXPECT_DEATH(CHECK(size) << "extra", "Check failed: size: extra\n");
  EXPECT_DEATH(CheckRank2({1, 2}), "Check failed: \\(x_dims.size\\(\\) == 3\\): 2!==3 \n");
  int a = 2, b = 2;
  EXPECT_DEATH(CHECK_NE(a, b) << "m", "Check failed: \\(a != b\\): 2!!=2 m\n");
  EXPECT_DEATH(CHECK_GT(a, b), "Check failed: \\(a > b\\): 2!>2 \n");
  EXPECT_DEATH(CHECK_LT(a, b), "Check failed: \\(a < b\\): 2!<2 \n");
  EXPECT_DEATH(CHECK_GE(a, 3), "Check failed: \\(a >= 3\\): 2!>=3 \n");
  EXPECT_DEATH(CHECK_LE(3, b), "Check failed: \\(3 <= b\\): 3!<=2 \n");
  EXPECT_DEATH(LOG(FATAL) << "bye", "\\[F [ 0-9/:.]+ .*\\] bye\n");
}

TEST(CheckDeathTest, FatalReachesAndroidLogAtPriority7) {
  // The sink is replaced in the child process only, and prints to stderr because that is the
  // output EXPECT_DEATH matches.
  EXPECT_DEATH(
      {
        SetAndroidLogSinkForTesting([](int p, const std::string&, const std::string& text) {
          fprintf(stderr, "sink priority %d\n", p);
        });
        CHECK(false);
      },
      "sink priority 7\n");
}

TEST(Check, PassingChecksEvaluateOnce) {
  int n = 0;
  CHECK_EQ(++n, 1);
  CHECK(++n == 2);
  EXPECT_EQ(n, 2);
  // Left without braces on purpose: the macro must expand so that the else still pairs with this
  // if.
  if (n == 2)
    CHECK_LT(n, 3);
  else
    FAIL();
}

}  // namespace
}  // namespace zent
}  // namespace morvik
