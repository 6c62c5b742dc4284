// The window of a float convolution and what its routines fuse into it: the
// argument record of the convolution math, filled by the kernel from its
// parameters. Paddings are top, bottom, left and right; flag_bias tells
// whether the bias pointer the routine receives is read.
#pragma once

#include "backends/arm/math/activation/fused_activation.h"

namespace morvik {
namespace zent {

struct ConvGeometry {
  int groups{1};
  int kernel_h{0}, kernel_w{0};
  int stride_h{1}, stride_w{1};
  int pad_top{0}, pad_bottom{0}, pad_left{0}, pad_right{0};
  int dilation_h{1}, dilation_w{1};
  bool flag_bias{false};
  FusedActivation act;
};

}  // namespace zent
}  // namespace morvik
