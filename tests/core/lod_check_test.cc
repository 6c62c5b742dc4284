// The shared LoD check: well-formed LoDs of one and more levels pass, each
// broken rule is fatal and names the tensor.
#include "core/lod_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

TEST(LoDCheck, WellFormedLoDsPass) {
  // With no levels there is no last offset to compare, so an empty LoD passes even under kExact.
  CheckLoD({}, 0, LoDRows::kExact, "x");
  CheckLoD({{0}}, 0, LoDRows::kExact, "x");
  // Equal neighbours are allowed: 2, 2 is an empty sequence.
  CheckLoD({{0, 2, 2, 5}}, 5, LoDRows::kExact, "x");
  CheckLoD({{0, 2, 2, 5}}, 9, LoDRows::kAtMost, "x");
  // Level 1 has four offsets, so three sequences, which is where level 0 ends; the last level ends
  // at the 6 rows.
  CheckLoD({{0, 1, 3}, {0, 2, 2, 6}}, 6, LoDRows::kExact, "x");
}

TEST(LoDCheckDeathTest, EachRuleNamesTheTensor) {
  struct Row {
    LoD lod;
    int64_t rows;
    LoDRows rule;
    std::string fatal;
  };
  // The levels before the broken one are valid, so the check reaches it: in the row with three
  // levels, level 0 ends at 2, the sequence count of level 1.
  const std::vector<Row> rows = {
      {{{}}, 3, LoDRows::kAtMost, "LoD of Boxes, level 0: no offsets"},
      {{{1, 3}}, 3, LoDRows::kAtMost, "LoD of Boxes, level 0: the first offset is not 0"},
      {{{0, 3, 2}},
       3,
       LoDRows::kAtMost,
       "LoD of Boxes, level 0: offset 2 is 2, below offset 1 (3)"},
      {{{0, 1, 3}, {0, 2, 4}},
       4,
       LoDRows::kAtMost,
       "LoD of Boxes, level 0: the last offset is not the sequence count of level 1"},
      {{{0, 2}, {0, 1, 2}, {}}, 4, LoDRows::kAtMost, "LoD of Boxes, level 2: no offsets"},
      {{{0, 2, 5}}, 4, LoDRows::kAtMost, "LoD of Boxes: the last offset is past the rows"},
      {{{0, 2, 3}}, 4, LoDRows::kExact, "LoD of Boxes: the last offset is not the row count"},
  };
  for (const Row& r : rows) {
    // Text such as "(3)" would be a group in a death-test regex, so it has to match literally.
    EXPECT_DEATH(CheckLoD(r.lod, r.rows, r.rule, "Boxes"), test::LiteralPattern(r.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
