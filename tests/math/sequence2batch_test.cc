// Reordering LoD sequences into time-step batches and back: the batch LoD
// of a table of source LoDs, the reordered rows, the inverse restoring the
// source exactly, and the malformed LoDs that are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/arm/math/recurrent/sequence2batch.h"
#include "core/tensor.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace math = arm::math;
using Offsets = std::vector<uint64_t>;

constexpr int64_t kWidth = 3;

// A [rows, kWidth] source whose row r holds r * 10 + column.
TensorZent Source(int64_t rows, const LoD& lod) {
  TensorZent t;
  t.Resize({rows, kWidth});
  float* d = t.mutable_data<float>();
  // Columns stay below 10, so every cell has its own value and a row copied from the wrong place
  // cannot compare equal.
  for (int64_t i = 0; i < rows * kWidth; ++i) d[i] = static_cast<float>(i / kWidth * 10 + i % kWidth);
  t.set_lod(lod);
  return t;
}

std::vector<float> Rows(const TensorZent& t) {
  return std::vector<float>(t.data<float>(), t.data<float>() + t.numel());
}

TEST(SequenceToBatch, BatchLoDAndRows) {
  struct Case {
    std::string label;
    Offsets offsets;
    bool reverse;
    // The three levels of the batch LoD. starts holds where each time step begins in the batch,
    // index the source row behind each batch row, and order the sequences from longest to
    // shortest. For lengths 2, 4, 3 the order is 1, 2, 0; step 0 takes rows 2, 6, 0, step 1 takes
    // 3, 7, 1, step 2 takes 4, 8 and step 3 takes 5, so the steps start at 0, 3, 6, 8 and end at
    // 9. Reversed, each sequence is read from its last row, so step 0 takes 5, 8, 1.
    Offsets starts, index, order;
  };
  const std::vector<Case> cases = {
      {"lengths 2 4 3", {0, 2, 6, 9}, false, {0, 3, 6, 8, 9}, {2, 6, 0, 3, 7, 1, 4, 8, 5},
       {1, 2, 0}},
      {"lengths 2 4 3 reversed", {0, 2, 6, 9}, true, {0, 3, 6, 8, 9}, {5, 8, 1, 4, 7, 0, 3, 6, 2},
       {1, 2, 0}},
      {"equal lengths keep their order", {0, 3, 6}, false, {0, 2, 4, 6}, {0, 3, 1, 4, 2, 5},
       {0, 1}},
      {"a zero-length sequence", {0, 2, 2, 5}, false, {0, 2, 4, 5}, {2, 0, 3, 1, 4}, {2, 0, 1}},
      {"one sequence reversed", {0, 4}, true, {0, 1, 2, 3, 4}, {3, 2, 1, 0}, {0}},
      {"lengths 1 3", {0, 1, 4}, false, {0, 2, 3, 4}, {1, 0, 2, 3}, {1, 0}},
      {"no sequence", {0}, false, {0}, {}, {}},
      {"only empty sequences", {0, 0, 0}, false, {0}, {}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int64_t rows = static_cast<int64_t>(c.offsets.back());
    const TensorZent src = Source(rows, {c.offsets});
    TensorZent batch;
    // The true argument asks for the batch LoD to be built. batch arrives with neither LoD nor
    // dims, so both must come from this call.
    math::seq_to_batch(src, &batch, true, c.reverse);
    // Fatal on failure, because the next lines index levels 0 to 2.
    ASSERT_EQ(batch.lod().size(), 3u);
    EXPECT_EQ(batch.lod()[0], c.starts);
    EXPECT_EQ(batch.lod()[1], c.index);
    EXPECT_EQ(batch.lod()[2], c.order);
    ASSERT_EQ(batch.dims(), DDim({rows, kWidth}));
    const std::vector<float> in = Rows(src), out = Rows(batch);
    for (int64_t r = 0; r < rows; ++r) {
      for (int64_t j = 0; j < kWidth; ++j) {
        EXPECT_EQ(out[r * kWidth + j], in[c.index[r] * kWidth + j]) << "row " << r;
      }
    }
    // The reordering again from the LoD batch already carries.
    TensorZent again;
    again.set_lod(batch.lod());
    // Passes reverse as false even for the reversed cases. The result must still equal the first
    // batch, so the row order has to come from the index level carried in the LoD and not from the
    // flag.
    math::seq_to_batch(src, &again, false, false);
    EXPECT_TRUE(test::BitEqual(out, Rows(again)));
    TensorZent back;
    // The destination gets its shape before the call, and the canary fill makes a row that was not
    // restored differ from the source.
    back.Resize({rows, kWidth});
    test::FillCanary(back.mutable_data<float>(), static_cast<size_t>(back.numel()));
    math::batch_to_seq(batch, &back);
    EXPECT_TRUE(test::BitEqual(in, Rows(back)));
  }
}

TEST(SequenceToBatch, CopyRowsIndexedGathersAndScatters) {
  const TensorZent src = Source(4, {});
  TensorZent dst;
  dst.Resize({2, kWidth});
  // With true, row i of the destination is source row index[i], so {3, 1} collects rows 3 and 1 in
  // that order.
  math::copy_rows_indexed(src, {3, 1}, &dst, true);
  EXPECT_TRUE(test::BitEqual({30, 31, 32, 10, 11, 12}, Rows(dst)));
  TensorZent scattered;
  scattered.Resize({2, kWidth});
  // With false, source row i goes to destination row index[i]. Row 0 (30, 31, 32) lands in row 1
  // and row 1 in row 0, which swaps the two.
  math::copy_rows_indexed(dst, {1, 0}, &scattered, false);
  EXPECT_TRUE(test::BitEqual({10, 11, 12, 30, 31, 32}, Rows(scattered)));
}

TEST(SequenceToBatchDeathTest, MalformedInputsAreFatal) {
  struct Case {
    std::string label;
    int64_t rows;
    LoD lod;
    std::string fatal;
  };
  // Each LoD breaks one rule. The decreasing one and the one not starting at 0 both end at 4, the
  // row count, so the last-offset check passes and the failure has to come from the rule under
  // test.
  const std::vector<Case> cases = {
      {"two levels", 4, {{0, 1}, {0, 4}}, "Only support one level sequence now."},
      {"no level", 4, {}, "Only support one level sequence now."},
      {"past the rows", 4, {{0, 2, 6}}, "the last offset is not the row count"},
      {"short of the rows", 4, {{0, 2, 3}}, "the last offset is not the row count"},
      {"decreasing", 4, {{0, 3, 2, 4}}, "offset 2 is 2, below offset 1"},
      {"not from 0", 4, {{1, 4}}, "the first offset is not 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const TensorZent src = Source(c.rows, c.lod);
    TensorZent batch;
    EXPECT_DEATH(math::seq_to_batch(src, &batch, true, false), c.fatal);
  }
  const TensorZent src = Source(4, {{0, 4}});
  TensorZent plain;
  plain.Resize({4, kWidth});
  // An ordinary one-level LoD, not the three-level one seq_to_batch produces, so there is no index
  // to restore rows from.
  plain.set_lod({{0, 4}});
  TensorZent dst;
  dst.Resize({4, kWidth});
  EXPECT_DEATH(math::batch_to_seq(plain, &dst), "should inlcude at least 2-level sequence");
  TensorZent batch;
  math::seq_to_batch(src, &batch, true, false);
  TensorZent narrow;
  narrow.Resize({4, 2});
  EXPECT_DEATH(math::batch_to_seq(batch, &narrow), "The width of src and dst must be same.");
  TensorZent stale;
  // Has the three levels of a batch LoD, but its index names 2 rows while the source has 4.
  // Passing false makes the call use this LoD instead of rebuilding it.
  stale.set_lod({{0, 2}, {0, 1}, {0}});
  EXPECT_DEATH(math::seq_to_batch(src, &stale, false, false),
               "The LoD information should be consistent with the dims.");
  TensorZent out_of_range;
  out_of_range.Resize({1, kWidth});
  // Row 4 is one past the end of a 4-row source. The destination has the right shape for one
  // gathered row, so only the index is at fault.
  EXPECT_DEATH(math::copy_rows_indexed(src, {4}, &out_of_range, true), "out of range");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
