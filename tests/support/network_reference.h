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
// softmax, reshape2, flatten2. Anything else, or an attribute value outside
// what is written here, is fatal.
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
};

// `inputs` in feed column order; the result in fetch column order.
std::vector<RefTensor> ReferenceForward(const networks::Network& net,
                                        const std::vector<RefTensor>& inputs);

}  // namespace test
}  // namespace zent
}  // namespace morvik
