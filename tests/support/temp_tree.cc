/*
 * Creates a uniquely named directory, resolves the paths of writes and removals beneath it, and
 * deletes it recursively on destruction.
 */
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace morvik {
namespace zent {
namespace test {

TempTree::TempTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvik-tree-XXXXXX").string();
  // mkdtemp replaces the trailing X characters in place, so pattern holds the real name
  // afterwards.
  char* made = mkdtemp(&pattern[0]);
  EXPECT_NE(made, nullptr) << "cannot create " << pattern;
  root_ = pattern;
}

TempTree::~TempTree() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::string TempTree::Full(const std::string& path) const {
  return root_ + (path.empty() || path[0] != '/' ? "/" : "") + path;
}

void TempTree::Write(const std::string& path, const std::string& text) {
  const std::filesystem::path full(Full(path));
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << text;
  EXPECT_TRUE(out.good()) << "cannot write " << full;
}

void TempTree::Remove(const std::string& path) { std::filesystem::remove(Full(path)); }

}  // namespace test
}  // namespace zent
}  // namespace morvik
