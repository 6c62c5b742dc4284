// What a kernel may read of an operand: the recorded bytes of a tensor, and
// the buffer past the offset of a view (which records none).
#include "kernels/operand_checks.h"

#include <gtest/gtest.h>

namespace morvik {
namespace zent {
namespace {

using kernels::CheckHolds;

TEST(OperandChecks, RecordedBytesAndViews) {
  TensorZent t;
  t.Resize({4, 2});
  t.mutable_data<float>();
  CheckHolds<float>(&t, "t");
  TensorZent view = t.Slice<float>(1, 3);  // 2 rows, 0 bytes recorded
  ASSERT_EQ(view.memory_size(), 0u);
  CheckHolds<float>(&view, "view");
  TensorZent row = t.Slice<float>(1, 2);  // 2 x 8 bytes of the 24 past its offset
  CheckHolds<int64_t>(&row, "row");
}

TEST(OperandChecksDeathTest, TooFewBytes) {
  TensorZent t;
  t.Resize({2, 3});
  t.mutable_data<float>();
  EXPECT_DEATH(CheckHolds<int64_t>(&t, "X"),
               "X \\{2,3\\} holds fewer bytes than its elements of 8 bytes");
  TensorZent big;
  big.Resize({4, 2});
  big.mutable_data<float>();
  TensorZent tail = big.Slice<float>(2, 4);  // 16 bytes left in the block
  EXPECT_DEATH(CheckHolds<int64_t>(&tail, "tail"), "tail \\{2,2\\} holds fewer bytes");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
