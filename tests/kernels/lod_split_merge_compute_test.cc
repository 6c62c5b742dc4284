// split_lod_tensor (ARM) and merge_lod_tensor (host) through the registry:
// the stated examples, merge(split(x)) == x over masks and LoDs with empty
// sequences at levels 0 and 1, split at levels 0 to 3, and the fatal rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/lod_split_merge.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// Exercises the split and merge kernels on small tensors whose values encode their row, so a
// result shows where each row came from. Split sends rows or whole sequences to a true or a false
// output according to the mask, and merge interleaves the two again in mask order. The level says
// which LoD level the mask entries count; split drops the levels above it, and merge takes them
// back from X. The tests check each kernel against written-out results, then the pair as a round
// trip, then inputs that must be refused.
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Rows numbered 0, 1, ... in every element: row r holds r * 10 + column.
void SetRows(TensorZent* t, int64_t rows, int64_t width, const LoD& lod) {
  std::vector<float> v(static_cast<size_t>(rows * width));
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t c = 0; c < width; ++c) v[r * width + c] = static_cast<float>(r * 10 + c);
  }
  test::SetTensor<float>(t, {rows, width}, v);
  t->set_lod(lod);
}

// The mask is a column with one entry per sequence at the chosen level, or per row when there is
// no LoD at that level.
void SetMask(TensorZent* t, const std::vector<bool>& m) {
  t->Resize({static_cast<int64_t>(m.size()), 1});
  bool* d = t->mutable_data<bool>();
  for (size_t i = 0; i < m.size(); ++i) d[i] = m[i];
}

// The first column of each row, which names the row of X it came from.
std::vector<float> RowIds(const TensorZent& t) {
  std::vector<float> ids;
  // Needs at least one row, since the width is found by dividing by the row count; callers
  // therefore check an empty output in another way.
  const int64_t width = t.numel() / t.dims()[0];
  // Column 0 of row r holds r * 10, so dividing by 10 gives r back exactly.
  for (int64_t r = 0; r < t.dims()[0]; ++r) ids.push_back(t.data<float>()[r * width] / 10);
  return ids;
}

struct Split {
  TensorZent out_true, out_false;
};

void RunSplit(const TensorZent& x, const TensorZent& mask, int level, Split* s) {
  operators::SplitLodTensorParam p;
  p.x = &x;
  p.mask = &mask;
  p.out_true = &s->out_true;
  p.out_false = &s->out_false;
  p.level = level;
  // Both outputs start with X's dims. A false side without rows is expected to keep these dims
  // while holding no data.
  s->out_true.Resize(x.dims());
  s->out_false.Resize(x.dims());
  test::ArmKernel("split_lod_tensor", PrecisionType::kFloat, p)->Launch();
}

// The output is not sized here; the kernel has to derive its dims from the inputs and the mask.
void RunMerge(const TensorZent& x, const TensorZent& mask, const TensorZent& in_true,
              const TensorZent& in_false, int level, TensorZent* out) {
  operators::MergeLodTensorParam p;
  p.x = &x;
  p.mask = &mask;
  p.in_true = &in_true;
  p.in_false = &in_false;
  p.out = out;
  p.level = level;
  test::HostKernelFor("merge_lod_tensor", kHostFloat, p)->Launch();
}

TEST(SplitLodTensorCompute, SelectsRowsOrSequencesWithTheirSubLoD) {
  struct Case {
    const char* label;
    int64_t rows;
    LoD lod;
    std::vector<bool> mask;
    int level;
    std::vector<float> true_rows;
    LoD true_lod;
    std::vector<float> false_rows;  // empty: released
    LoD false_lod;
  };
  // Offsets are rebased to start at 0 on each side. In "sequences" the mask 0, 1 sends rows 0 and
  // 1 to the false side and rows 2 to 4 to the true side, giving {0, 2} and {0, 3}. In "two levels
  // at 0" the second top sequence covers the inner offsets 3, 4, 6, 9, which become 0, 1, 3, 6. In
  // "two levels at 1" sequences 0 and 3 hold 1 and 2 rows, so the true side keeps the single level
  // {0, 1, 3}.
  const std::vector<Case> cases = {
      {"rows without LoD", 3, {}, {1, 0, 1}, 0, {0, 2}, {}, {1}, {}},
      {"sequences", 5, {{0, 2, 5}}, {0, 1}, 0, {2, 3, 4}, {{0, 3}}, {0, 1}, {{0, 2}}},
      {"all true", 5, {{0, 2, 5}}, {1, 1}, 0, {0, 1, 2, 3, 4}, {{0, 2, 5}}, {}, {}},
      {"two levels at 0",
       9,
       {{0, 2, 5}, {0, 1, 3, 4, 6, 9}},
       {0, 1},
       0,
       {3, 4, 5, 6, 7, 8},
       {{0, 3}, {0, 1, 3, 6}},
       {0, 1, 2},
       {{0, 2}, {0, 1, 3}}},
      {"two levels at 1",
       9,
       {{0, 2, 5}, {0, 1, 3, 4, 6, 9}},
       {1, 0, 0, 1, 0},
       1,
       {0, 4, 5},
       {{0, 1, 3}},
       {1, 2, 3, 6, 7, 8},
       {{0, 2, 3, 6}}},
      {"level past the LoD", 3, {{0, 3}}, {0, 1, 1}, 1, {1, 2}, {}, {0}, {}},
      // Only empty sequences selected: no rows, the LoD says so.
      {"empty sequences", 3, {{0, 0, 3, 3}}, {0, 1, 0}, 0, {0, 1, 2}, {{0, 3}}, {}, {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TensorZent x, mask;
    SetRows(&x, c.rows, 3, c.lod);
    SetMask(&mask, c.mask);
    Split s;
    RunSplit(x, mask, c.level, &s);
    EXPECT_EQ(RowIds(s.out_true), c.true_rows);
    EXPECT_EQ(s.out_true.dims(), DDim({static_cast<int64_t>(c.true_rows.size()), 3}));
    EXPECT_EQ(s.out_true.lod(), c.true_lod);
    EXPECT_EQ(s.out_false.lod(), c.false_lod);
    // RowIds cannot be used on a side without rows, so this branch checks that the data is gone.
    // The LoD was compared above and may still list empty sequences.
    if (c.false_rows.empty()) {
      EXPECT_FALSE(s.out_false.IsInitialized());
      EXPECT_EQ(s.out_false.dims(), x.dims());
    } else {
      EXPECT_EQ(RowIds(s.out_false), c.false_rows);
    }
  }
}

TEST(MergeLodTensorCompute, InterleavesSequencesByTheMask) {
  TensorZent x, mask, in_true, in_false, out;
  // X carries only a LoD and no data here; the rows come from the two inputs.
  x.set_lod({{0, 3}});
  SetMask(&mask, {1, 0, 1});
  SetRows(&in_true, 5, 2, {{0, 2, 5}});
  // Negative values mark the false row, which no row made by SetRows can match.
  test::SetTensor<float>(&in_false, {1, 2}, {-1.f, -2.f});
  in_false.set_lod({{0, 1}});
  RunMerge(x, mask, in_true, in_false, 0, &out);
  EXPECT_EQ(out.dims(), DDim({6, 2}));
  // Mask 1, 0, 1 takes 2 rows from the true input, 1 from the false input and 3 from the true
  // input, so the offsets are 0, 2, 3, 6.
  EXPECT_EQ(out.lod(), (LoD{{0, 2, 3, 6}}));
  EXPECT_EQ(test::Values<float>(out),
            (std::vector<float>{0, 1, 10, 11, -1, -2, 20, 21, 30, 31, 40, 41}));
  // level 1 puts X's top level in front.
  RunMerge(x, mask, in_true, in_false, 1, &out);
  // The level {0, 3} groups the three merged sequences, so its last offset must equal the number
  // of mask entries.
  EXPECT_EQ(out.lod(), (LoD{{0, 3}, {0, 2, 3, 6}}));
}

TEST(LodSplitMergeCompute, MergeUndoesSplit) {
  struct Case {
    int64_t rows;
    LoD lod;
    std::vector<bool> mask;
    int level;
  };
  // In each case the last offset of a level equals the entry count of the next one, or the row
  // count at the finest level, and the mask has one entry per sequence at the split level. A case
  // that breaks this would be refused, not merged.
  const std::vector<Case> cases = {
      {4, {}, {0, 1, 1, 0}, 0},
      {1, {}, {1}, 0},
      {5, {{0, 2, 5}}, {1, 1}, 0},
      {6, {{0, 0, 2, 2, 6, 6}}, {1, 0, 0, 1, 0}, 0},
      {6, {{0, 0, 2, 2, 6, 6}}, {0, 1, 0, 0, 1}, 0},
      // Only empty sequences on the false side: it holds no data.
      {6, {{0, 0, 2, 2, 6, 6}}, {0, 1, 0, 1, 0}, 0},
      {9, {{0, 2, 5}, {0, 1, 3, 4, 6, 9}}, {1, 0}, 0},
      {9, {{0, 2, 5}, {0, 1, 3, 4, 6, 9}}, {0, 1, 1, 0, 1}, 1},
      {7, {{0, 3, 4}, {0, 2, 2, 5, 7}}, {1, 0, 1, 0}, 1},
      {7, {{0, 3, 4}, {0, 2, 2, 5, 7}}, {0, 1}, 0},
      // Two or three outer levels of X go back in front, coarsest first.
      {8, {{0, 1, 3}, {0, 2, 3, 5}, {0, 1, 3, 3, 6, 8}}, {1, 0, 0, 1, 0}, 2},
      {7, {{0, 2}, {0, 1, 3}, {0, 2, 3, 4}, {0, 2, 2, 5, 7}}, {0, 1, 1}, 2},
      {7, {{0, 2}, {0, 1, 3}, {0, 2, 3, 4}, {0, 2, 2, 5, 7}}, {1, 0, 1, 0}, 3},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    TensorZent x, mask, out;
    SetRows(&x, c.rows, 3, c.lod);
    SetMask(&mask, c.mask);
    Split s;
    RunSplit(x, mask, c.level, &s);
    // X is passed again because the split outputs no longer hold the levels above c.level.
    RunMerge(x, mask, s.out_true, s.out_false, c.level, &out);
    EXPECT_EQ(out.dims(), x.dims());
    EXPECT_EQ(out.lod(), x.lod());
    // Rows are moved without arithmetic, so the values must be equal exactly.
    EXPECT_EQ(test::Values<float>(out), test::Values<float>(x));
  }
}

TEST(LodSplitMergeComputeDeathTest, MalformedLoDsMasksAndInputs) {
  struct Case {
    const char* label;
    int64_t rows;
    LoD lod;
    std::vector<bool> mask;
    int level;
    const char* fatal;
  };
  // The bad value is small in each case: a third mask entry for two rows or two sequences, a last
  // offset of 5 over 4 rows, an offset falling from 3 to 2, and a level of -1.
  const std::vector<Case> split_cases = {
      {"mask past the rows", 2, {}, {1, 0, 1}, 0, "Mask entry 2 selects no row of X"},
      {"mask past the sequences",
       5,
       {{0, 2, 5}},
       {1, 0, 1},
       0,
       "Check failed: end_idx < lod[level_idx].size()"},
      {"LoD past the rows", 4, {{0, 2, 5}}, {1, 0}, 0, "LoD of split_lod_tensor X"},
      {"decreasing LoD", 5, {{0, 3, 2, 5}}, {1, 0, 1}, 0, "LoD of split_lod_tensor X"},
      {"negative level", 3, {}, {1, 0, 1}, -1, "split_lod_tensor: level"},
  };
  for (const Case& c : split_cases) {
    SCOPED_TRACE(c.label);
    TensorZent x, mask;
    SetRows(&x, c.rows, 2, c.lod);
    SetMask(&mask, c.mask);
    Split s;
    EXPECT_DEATH(RunSplit(x, mask, c.level, &s), test::LiteralPattern(c.fatal));
  }
  {
    // A mask of floats read as bytes.
    TensorZent x, mask;
    SetRows(&x, 2, 2, {});
    test::SetTensor<float>(&mask, {2, 1}, {1.f, 0.f});
    Split s;
    EXPECT_DEATH(RunSplit(x, mask, 0, &s), "split_lod_tensor Mask holds float elements");
  }

  // bare never gets data, and wide has three columns where the other inputs have two.
  TensorZent x, mask, in_true, in_false, out, wide, bare;
  x.set_lod({{0, 3}});
  SetMask(&mask, {1, 0, 1});
  SetRows(&in_true, 5, 2, {{0, 2, 5}});
  SetRows(&in_false, 1, 2, {{0, 1}});
  SetRows(&wide, 1, 3, {{0, 1}});
  EXPECT_DEATH(
      RunMerge(x, mask, bare, bare, 0, &out),
      test::LiteralPattern("Check failed: in_true->IsInitialized() || in_false->IsInitialized()"));
  // Entry 1 of the mask is 0 and so needs a row from the false input, which is empty here.
  EXPECT_DEATH(RunMerge(x, mask, in_true, bare, 0, &out),
               "Mask entry 1 selects rows of InFalse, which holds no data");
  // The pattern contains .* and is passed as a regular expression, not through LiteralPattern.
  EXPECT_DEATH(RunMerge(x, mask, in_true, wide, 0, &out), "the rows of InTrue .* differ");
  // X has one level, so level 1 is still accepted, as the merge test shows, and 2 is the first to
  // be refused.
  EXPECT_DEATH(RunMerge(x, mask, in_true, in_false, 2, &out), "level exceeds the levels of X");
  TensorZent short_true;
  // The last offset is 5 but the tensor has only 4 rows.
  SetRows(&short_true, 4, 2, {{0, 2, 5}});
  EXPECT_DEATH(RunMerge(x, mask, short_true, in_false, 0, &out), "LoD of merge_lod_tensor InTrue");
  TensorZent long_mask;
  // Three entries select the true input, which has only two sequences.
  SetMask(&long_mask, {1, 0, 1, 1});
  EXPECT_DEATH(RunMerge(x, long_mask, in_true, in_false, 0, &out),
               test::LiteralPattern("Check failed: end_idx < lod[level_idx].size()"));
  // Without LoD an input gives one row per entry, never past its rows.
  TensorZent rows_true;
  SetRows(&rows_true, 1, 2, {});
  TensorZent rows_false;
  SetRows(&rows_false, 1, 2, {});
  // Mask 1, 0, 1 asks the true input for a second row, and it has one.
  EXPECT_DEATH(RunMerge(x, mask, rows_true, rows_false, 0, &out), "selects rows past");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
