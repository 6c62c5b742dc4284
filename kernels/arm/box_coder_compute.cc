/*
 * Encodes target boxes against priors, or decodes offsets back into boxes, by sizing the output
 * and handing raw float pointers to one of three math routines. Run settles the mode from
 * code_type and the variance source first, then resizes proposals, checks the operands and takes
 * the pointers. The kernel keeps no state of its own between runs. Registration puts an ARM and a
 * host kernel under the same op name and alias, told apart by their bindings.
 */
#include "kernels/arm/box_coder_compute.h"

#include <string>

#include "backends/arm/math/detection/box_coder.h"
#include "kernels/arm/operand_checks.h"
#include "kernels/host/box_coder_host_compute.h"
#include "operators/box_coder_op.h"
#include "operators/params/detection.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;
using operators::BoxVarianceSource;

void BoxCoderCompute::Run() {
  operators::BoxCoderParam& param = Param();
  EnsureArmContext();
  const std::string& code_type = param.code_type;
  const bool encode = code_type == "encode_center_size";
  if (!encode && code_type != "decode_center_size") {
    LOG(FATAL) << "box_coder don't support this code_type: " << code_type;
  }
  const BoxVarianceSource source = operators::CheckBoxCoderVariance(param);
  const DDim& prior_dims = param.prior_box->dims();
  const DDim& target_dims = param.target_box->dims();
  const int row = static_cast<int>(target_dims[0]);
  // Encoding pairs every target with every prior, so 5 targets and 7 priors of 4 values give {5,
  // 7, 4}. Decoding takes the column count from the target itself, which already has that second
  // extent.
  const int col = static_cast<int>(encode ? prior_dims[0] : target_dims[1]);
  const int len = static_cast<int>(prior_dims[1]);
  param.proposals->Resize({row, col, len});
  CheckHolds<float>(param.target_box, "box_coder TargetBox");
  CheckHolds<float>(param.prior_box, "box_coder PriorBox");
  if (param.prior_box_var != nullptr)
    CheckHolds<float>(param.prior_box_var, "box_coder PriorBoxVar");
  float* out = param.proposals->mutable_data<float>();
  const float* target = param.target_box->data<float>();
  const float* prior = param.prior_box->data<float>();

  // kind and variance must change together: the routines read the pointer according to kind, and
  // with no variance it stays null.
  int kind = math::kBoxVarianceNone;
  const float* variance = nullptr;
  if (source == BoxVarianceSource::kTensor) {
    kind = math::kBoxVarianceTensor;
    variance = param.prior_box_var->data<float>();
  } else if (source == BoxVarianceSource::kList) {
    kind = math::kBoxVarianceList;
    variance = param.variance.data();
  }
  if (encode) {
    math::encode_center_size(row, target, prior, variance, kind, param.box_normalized, col, out);
  } else if (param.axis == 0) {
    math::decode_center_size(row, target, prior, variance, kind, col, param.box_normalized, out);
  } else {
    // This routine takes the two variance sources as separate arguments, so a list travels in
    // param.variance and the pointer is then passed as null.
    math::decode_center_size_axis1(kind, row, col, len, target, prior,
                                   source == BoxVarianceSource::kTensor ? variance : nullptr,
                                   param.box_normalized, param.variance, out);
  }
}

// The table of box_coder's kernels: this one and the host kernel
// (kernels/host/box_coder_host_compute.h).
MORVIK_REGISTER_KERNELS(box_coder_compute) {
  RegisterArmKernel<BoxCoderCompute>("box_coder", "def",
                                     {ArmTensor(), ArmTensor(), ArmTensor(), ArmTensor()});
  const KernelBindingType host = host::HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  host::RegisterHostKernel<host::BoxCoderCompute>("box_coder", "def", {host, host, host, host});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
