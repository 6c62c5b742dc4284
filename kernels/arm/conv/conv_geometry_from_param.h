// The convolution math's argument record filled from the operator's
// parameters: the window from the filter's extents, strides, paddings and
// dilations (each left at its default where the record has none), the bias
// flag and the fused activation; and the extents of a run.
#pragma once

#include <vector>

#include "backends/arm/math/conv/conv_geometry.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {

inline ConvGeometry MakeConvGeometry(const operators::ConvParam& param) {
  ConvGeometry g;
  g.groups = param.groups;
  if (param.filter != nullptr && param.filter->dims().size() == 4) {
    g.kernel_h = static_cast<int>(param.filter->dims()[2]);
    g.kernel_w = static_cast<int>(param.filter->dims()[3]);
  }
  if (param.strides.size() >= 2) {
    g.stride_h = param.strides[0];
    g.stride_w = param.strides[1];
  }
  if (param.paddings != nullptr && param.paddings->size() >= 4) {
    const std::vector<int32_t>& pads = *param.paddings;
    g.pad_top = pads[0];
    g.pad_bottom = pads[1];
    g.pad_left = pads[2];
    g.pad_right = pads[3];
  }
  if (param.dilations != nullptr && param.dilations->size() >= 2) {
    g.dilation_h = (*param.dilations)[0];
    g.dilation_w = (*param.dilations)[1];
  }
  g.flag_bias = param.bias != nullptr;
  g.act = FusedActivation(param.activation_param);
  return g;
}

// The extents the implementations pass to their routines, as 32-bit values:
// num, ic, ih, iw from the input and oc, oh, ow from the output.
struct ConvExtents {
  int num, ic, ih, iw, oc, oh, ow;
};
inline ConvExtents ConvExtentsOf(const operators::ConvParam& param) {
  const DDim& x = param.x->dims();
  const DDim& o = param.output->dims();
  return {static_cast<int>(x[0]), static_cast<int>(x[1]), static_cast<int>(x[2]),
          static_cast<int>(x[3]), static_cast<int>(o[1]), static_cast<int>(o[2]),
          static_cast<int>(o[3])};
}

}  // namespace zent
}  // namespace morvik
