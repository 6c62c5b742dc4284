// Descriptions of convolution-family operators for the operator tests:
// "Input" x, "Filter" w, "Output" y and the four geometry attributes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/conv.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace test {

struct ConvGeometry {
  std::vector<int32_t> strides;
  std::vector<int32_t> paddings;
  std::vector<int32_t> dilations;
  int32_t groups = 1;
};

inline mw::OpDef ConvDesc(const std::string& type, const ConvGeometry& g) {
  mw::OpDef op = MakeOp(type);
  op.Input("Input", {"x"}).Input("Filter", {"w"}).Output("Output", {"y"});
  op.SetInts("strides", g.strides).SetInts("paddings", g.paddings);
  op.SetInts("dilations", g.dilations).SetInt("groups", g.groups);
  return op;
}

// The scope of ConvDesc: input and filter of the given dims, an empty output.
inline std::vector<TensorSpec> ConvTensors(const std::vector<int64_t>& x,
                                           const std::vector<int64_t>& w) {
  return {{"x", x}, {"w", w}, {"y", {}}};
}

// Attaches the harness (its tensors added), takes the kernel's copy, checks
// and infers, then expects the output dims and the resolved paddings and
// dilations, which the copy must share with the operator's record `Op::param()`.
template <typename Op>
void ExpectConvResult(OpHarness* h, const std::vector<int64_t>& out,
                      const std::vector<int32_t>& paddings,
                      const std::vector<int32_t>& dilations) {
  ASSERT_TRUE(h->Attach());
  const operators::ConvParam& kernel = h->KernelParam<operators::ConvParam>();
  ASSERT_TRUE(h->CheckShape()) << h->check_lines()[0];
  h->InferShape();
  EXPECT_EQ(h->dims("y"), DDim(out)) << h->dims("y").ToString();
  const operators::ConvParam& own = static_cast<const Op*>(h->op())->param();
  EXPECT_EQ(kernel.paddings.get(), own.paddings.get());
  EXPECT_EQ(kernel.dilations.get(), own.dilations.get());
  EXPECT_EQ(*kernel.paddings, paddings);
  EXPECT_EQ(*kernel.dilations, dilations);
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
