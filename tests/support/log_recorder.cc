/*
 * Registers a callback as the log's test sink and answers searches over the lines it collected,
 * with one mutex guarding both.
 */
#include "tests/support/log_recorder.h"

#include "platform/android_log.h"

namespace morvik {
namespace zent {
namespace test {

LogRecorder::LogRecorder() {
  platform::SetAndroidLogSinkForTesting(
      [this](int priority, const std::string& tag, const std::string& text) {
        std::lock_guard<std::mutex> lock(mu_);
        records.push_back({priority, tag, text});
      });
}

// Clears the sink instead of restoring an earlier one, so recorders must not overlap.
LogRecorder::~LogRecorder() { platform::SetAndroidLogSinkForTesting(nullptr); }

// Takes no lock itself: Count does, and std::mutex is not recursive.
bool LogRecorder::Contains(const std::string& text) const { return Count(text) > 0; }

int LogRecorder::Count(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mu_);
  int n = 0;
  for (const Record& r : records) n += r.text.find(text) != std::string::npos;
  return n;
}

int LogRecorder::PriorityOf(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const Record& r : records) {
    if (r.text.find(text) != std::string::npos) return r.priority;
  }
  return -1;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
