// The calling thread's workspace around a routine that reserves what it
// uses, for the routine tests:
//
//   test::WorkspaceCheck ws(test::Workspace::kCanary);
//   routine(..., &ctx);
//   ws.Verify();   // nothing written past what the routine reserved
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace test {

enum class Workspace {
  // Grown beforehand to llc_size + cap bytes filled with a canary: nothing
  // past what the routine reserved may change.
  kCanary,
  // Emptied beforehand: afterwards the buffer is exactly what the routine
  // reserved, for the address sanitizer to check every access against.
  kFresh,
};

class WorkspaceCheck {
 public:
  explicit WorkspaceCheck(Workspace mode, int64_t cap = 256 << 10);
  // kCanary: the workspace still starts where it did, grew no further than
  // llc_size + cap, and kept the canary past what was reserved (gtest
  // expectations). kFresh: nothing to check.
  void Verify() const;

 private:
  Workspace mode_;
  int64_t cap_, llc_;
  const int8_t* bytes_{nullptr};
};

}  // namespace test
}  // namespace zent
}  // namespace morvik
