// Records every line the library logs while alive.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace test {

class LogRecorder {
 public:
  struct Record {
    int priority;
    std::string tag;
    std::string text;
  };

  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  // Whether some line contains `text`.
  bool Contains(const std::string& text) const;
  // How many lines contain `text`.
  int Count(const std::string& text) const;
  // The Android priority of the first line containing `text`; -1 if none.
  int PriorityOf(const std::string& text) const;

  std::vector<Record> records;

 private:
  mutable std::mutex mu_;
};

}  // namespace test
}  // namespace zent
}  // namespace morvik
