/*
 * Prepares the thread's workspace before a routine runs and, in canary mode, inspects it
 * afterwards. The tensor's element count tells Verify how much was reserved, and bytes from there
 * to the end of the filled area must still hold the canary.
 */
#include "tests/support/workspace_check.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/device_info.h"
#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace test {
namespace {

constexpr uint8_t kWsCanary = 0x5b;

}  // namespace

WorkspaceCheck::WorkspaceCheck(Workspace mode, int64_t cap)
    : mode_(mode), cap_(cap), llc_(DeviceInfo::Global().llc_size()) {
  TensorZent* ws = DeviceInfo::workspace();
  if (mode_ == Workspace::kCanary) {
    DeviceInfo::Global().ReserveWorkspace(cap_);
    ws->Resize({llc_});
    int8_t* bytes = ws->mutable_data<int8_t>();
    // Fills cap_ bytes beyond the tensor's llc_ elements too, since the routine may reserve more
    // than llc_.
    std::memset(bytes, kWsCanary, static_cast<size_t>(llc_ + cap_));
    bytes_ = bytes;
  } else {
    *ws = TensorZent();
  }
}

void WorkspaceCheck::Verify() const {
  if (mode_ != Workspace::kCanary) return;
  const TensorZent* ws = DeviceInfo::workspace();
  const int64_t reserved = ws->numel();
  EXPECT_LE(reserved, llc_ + cap_) << "workspace grew past the test's buffer";
  EXPECT_EQ(ws->data<int8_t>(), bytes_);
  int64_t outside = -1;
  // Stops at the first changed byte, whose offset the failure then shows.
  for (int64_t i = reserved; i < llc_ + cap_ && outside < 0; ++i) {
    if (static_cast<uint8_t>(bytes_[i]) != kWsCanary) outside = i;
  }
  EXPECT_EQ(outside, -1) << "workspace written past the " << reserved << " bytes reserved";
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
