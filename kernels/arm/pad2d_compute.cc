/*
 * Pads the two spatial dims of a 4-D float tensor stored in either of two layouts. Each run
 * translates the parameters into members again, checks the input against them, and hands both to
 * the routine for that layout, so no setting carries over from an earlier run.
 */
#include "kernels/arm/pad2d_compute.h"

#include "backends/arm/math/pad/pad2d.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/pad.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

template <PrecisionType PIn, PrecisionType POut>
void Pad2dCompute<PIn, POut>::Run() {
  const operators::Pad2dParam& param = this->Param();
  if (param.mode == "constant") {
    mode_ = 0;
  } else if (param.mode == "reflect") {
    mode_ = 1;
  } else if (param.mode == "edge") {
    mode_ = 2;
  } else {
    LOG(FATAL) << "Unknown mode type";
  }
  // The count is checked before the four entries are indexed.
  CHECK_EQ(param.paddings.size(), 4u) << "pad2d needs four paddings";
  pad_h_ = {param.paddings[0], param.paddings[1]};
  pad_w_ = {param.paddings[2], param.paddings[3]};
  pad_value_ = param.pad_value;
  data_format_ = param.data_format;
  const bool nchw = data_format_ == "NCHW";
  if (!nchw && data_format_ != "NHWC") {
    LOG(FATAL) << "pad2d does not support the data format \"" << data_format_ << "\"";
  }

  const DDim& x = param.X->dims();
  CHECK_EQ(x.size(), 4u) << "pad2d needs a 4-D input, got " << x;
  CheckHolds<float>(param.X, "pad2d X");
  // Constant padding takes its values from pad_value_, so its pads get no upper limit here. A
  // reflection that does not repeat the border has only extent - 1 rows or columns to draw on: at
  // height 4 a top pad of 3 passes and 4 is fatal. Edge mode is held to the same limit.
  if (mode_ != 0) {
    // The input's extents with the height at 2 and the width at 3.
    const DDim input_dims = nchw ? x : DDim({x[0], x[3], x[1], x[2]});
    CHECK_LE(pad_h_[0], input_dims[2] - 1) << "pad top size must <= inputs height - 1";
    CHECK_LE(pad_h_[1], input_dims[2] - 1) << "pad bottom size must <= inputs height - 1";
    CHECK_LE(pad_w_[0], input_dims[3] - 1) << "pad left size must <= inputs width - 1";
    CHECK_LE(pad_w_[1], input_dims[3] - 1) << "pad right size must  <= inputs width - 1";
  }
  if (nchw) {
    math::pad2d_func(param.X, param.Out, mode_, pad_h_, pad_w_, pad_value_);
  } else {
    math::pad2d_func_nhwc(param.X, param.Out, mode_, pad_h_, pad_w_, pad_value_);
  }
}

template class Pad2dCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(pad2d_compute) {
  RegisterArmKernel<Pad2dCompute<PrecisionType::kFloat, PrecisionType::kFloat>>(
      "pad2d", "def", {ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
