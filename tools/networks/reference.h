// A forward pass of a written network in double precision, one naive loop
// nest per operator type, reading the operators' attributes and the
// parameters from the model writer's own description: what the library
// should compute, found without the library.
//
//   RefTensor image{{1, 3, 64, 64}, values};
//   std::vector<RefTensor> out = ReferenceForward(net, {image});
//
// Operator types: feed, fetch, conv2d, depthwise_conv2d, batch_norm, relu,
// relu6, leaky_relu, pool2d, elementwise_add, elementwise_sub,
// elementwise_div (y broadcast over x), fusion_elementwise_add_activation,
// pad3d (constant), fc, softmax, reshape2, flatten2, transpose2, concat,
// prior_box, box_coder,
// multiclass_nms and multiclass_nms3 (tools/networks/box_reference.h),
// matrix_nms, yolo_box, calib and calib_once.
// Anything else, or an attribute value outside what is written here, is
// fatal.
//
// Quantised layers compute where the model quantises: calib quantises
// ("fp32_to_int8": the int8 rule of x / scale) or dequantises
// ("int8_to_fp32") as its kernel type says; a conv2d, depthwise_conv2d or
// fc whose kernel type names an int8 kernel reads int8 values and int8
// weights, and its exact integer sums go through the int8 output stage: x
// weight scale x input scale (/ output scale for an int8 output, "int8_out"
// / "int8out"), plus the bias, the activation (its clip in output units)
// and, for an int8 output, the int8 rule.
//
// The detection operators decide: a score passes a threshold or not, an
// overlap suppresses or not. The decision margin is the smallest distance
// of any compared score or overlap from its threshold; float results of
// the library decide alike when it is far above their rounding.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/networks/networks.h"

namespace morvik {
namespace zent {
namespace networks {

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
// nothing was decided); with `tensors` every computed variable by name.
std::vector<RefTensor> ReferenceForward(const Network& net, const std::vector<RefTensor>& inputs,
                                        double* decision_margin = nullptr,
                                        std::map<std::string, RefTensor>* tensors = nullptr);

// The int8 rule: round half away from zero into [-127, 127]; NaN and
// everything below -127 give -127.
double RefInt8(double v);

// Activation scales of a float network from a calibration pass over
// `inputs`: max |x| / 127 of every computed variable (the fed ones
// included), by name; a variable that is zero throughout gets 1 / 127.
std::map<std::string, double> CalibrationScales(const Network& net,
                                                const std::vector<RefTensor>& inputs);

// Weights quantised with one scale per output channel, max |w| / 127 over
// the channel (1 / 127 for an all-zero one): q = the int8 rule of w /
// scale. Filters {oc, ...} hold channel c contiguously; with `columns`,
// fc weights {k, n}, channel c is column c.
struct QuantisedWeights {
  std::vector<int8_t> values;
  std::vector<float> scales;
};
QuantisedWeights QuantiseWeights(const std::vector<float>& w, int64_t channels, bool columns);

}  // namespace networks
}  // namespace zent
}  // namespace morvik
