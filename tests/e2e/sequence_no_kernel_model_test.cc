// The sequence operators without a kernel end in the kernel choice's
// defined outcomes, each in a one-operator model.
#include <gtest/gtest.h>

#include "tests/support/one_op_model.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::MakeOp;
using test::OneOpModel;

TEST(SequenceNoKernelModelDeathTest, NamedKernelOrFirstRunEnds) {
  const LoD lod = {{0, 1, 4}};
  const OneOpModel models[] = {
      {MakeOp("sequence_reshape").Input("X", {"x"}).Output("Out", {"y"}).SetInt("new_dim", 4),
       {{"x", {4, 2}, lod}},
       {"y"}},
      {MakeOp("sequence_reverse").Input("X", {"x"}).Output("Y", {"y"}), {{"x", {4, 2}, lod}}, {"y"}},
      {MakeOp("sequence_pool_concat")
           .Input("X", {"x"})
           .Output("Out", {"y"})
           .SetStrings("pooltype", {"SUM"}),
       {{"x", {4, 2}, lod}},
       {"y"}},
      {MakeOp("sequence_reverse_embedding")
           .Input("W", {"w"})
           .Input("Ids", {"ids"})
           .Output("Out", {"y"})
           .SetInt64("padding_idx", -1),
       {{"w", {3, 2}}, {"ids", {4, 1}, lod, true}},
       {"y"}},
  };
  for (const OneOpModel& m : models) test::ExpectNoKernelOutcomes(m);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
