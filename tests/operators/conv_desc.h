// Descriptions of convolution-family operators for the operator tests:
// "Input" x, "Filter" w, "Output" y and the four geometry attributes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace test
}  // namespace zent
}  // namespace morvik
