// A directory tree under the system's temporary directory, removed with the
// object. Files are written with their parent directories.
#pragma once

#include <string>

namespace morvik {
namespace zent {
namespace test {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Writes `text` to `path` (relative to the root, with or without a
  // leading slash).
  void Write(const std::string& path, const std::string& text);
  // Removes one file.
  void Remove(const std::string& path);

  const std::string& root() const { return root_; }

 private:
  std::string Full(const std::string& path) const;

  std::string root_;
};

}  // namespace test
}  // namespace zent
}  // namespace morvik
