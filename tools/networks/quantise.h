// The int8 form of a float network, as a converter writes it: every
// conv2d, depthwise_conv2d and fc becomes an int8 layer with its weights
// quantised per output channel (max |w| / 127), "enable_int8" and its
// family's scale attributes, and activation scales from a calibration pass
// of the float network (max |x| / 127 of each tensor). A layer whose every
// reader is an int8 convolution hands int8 on ("int8_out"); one read by a
// float layer or fetched gives float ("fp32_out", "fp32out"). An int8
// layer fed by a float tensor (the image, a pooled map, a residual sum)
// reads it through a "calib" (fp32_to_int8) of the tensor's scale, one per
// tensor however many layers read it. Everything else stays as it was.
//
//   nw::Network f = nw::MobileNetV1(opt);
//   nw::Network q = nw::Quantise(f, nw::CalibrationScales(f, {image}));
#pragma once

#include <map>
#include <string>

#include "tools/networks/networks.h"

namespace morvik {
namespace zent {
namespace networks {

// `scales` by variable name, as CalibrationScales gives them.
Network Quantise(const Network& net, const std::map<std::string, double>& scales);

// The int8 networks, calibrated on one image drawn from the options' seed.
Network MobileNetV1Int8(const NetworkOptions& options);
Network ResNet18Int8(const NetworkOptions& options);

}  // namespace networks
}  // namespace zent
}  // namespace morvik
