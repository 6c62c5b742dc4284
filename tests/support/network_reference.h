// A forward pass of a written network in double precision, one naive loop
// nest per operator type, reading the operators' attributes and the
// parameters from the model writer's own description: what the library
// should compute, found without the library.
//
//   RefTensor image{{1, 3, 64, 64}, values};
//   std::vector<RefTensor> out = ReferenceForward(net, {image});
//
// Operator types: feed, fetch, conv2d, depthwise_conv2d, batch_norm, relu,
// relu6, pool2d, elementwise_add, fusion_elementwise_add_activation, fc,
// softmax, reshape2, flatten2, transpose2, concat, prior_box, box_coder and
// multiclass_nms (tests/support/box_reference.h). Anything else, or an
// attribute value outside what is written here, is fatal.
//
// The detection operators decide: a score passes a threshold or not, an
// overlap suppresses or not. The decision margin is the smallest distance
// of any compared score or overlap from its threshold; float results of
// the library decide alike when it is far above their rounding.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/networks/networks.h"

namespace morvik {
namespace zent {
namespace test {

struct RefTensor {
  std::vector<int64_t> shape;
  std::vector<double> data;
  std::vector<std::vector<uint64_t>> lod = {};
};

// An image of `shape` with values uniform in [-1, 1), the same for the same
// seed.
RefTensor RandomImage(const std::vector<int64_t>& shape, uint64_t seed);

// `inputs` in feed column order; the result in fetch column order. With
// `decision_margin` the margin of the detection operators (infinity when
// nothing was decided).
std::vector<RefTensor> ReferenceForward(const networks::Network& net,
                                        const std::vector<RefTensor>& inputs,
                                        double* decision_margin = nullptr);

}  // namespace test
}  // namespace zent
}  // namespace morvik
