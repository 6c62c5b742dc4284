/*
 * Turns a decode_bboxes parameter record into one call of the math routine. The routine gets raw
 * pointers and counts, so the element counts and the float type of Loc and Prior are settled here
 * first, and the Bbox buffer is requested only once they pass.
 */
#include "kernels/arm/decode_bboxes_compute.h"

#include <cstdint>
#include <string>

#include "backends/arm/math/detection/decode_bboxes.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/detection.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void DecodeBboxesCompute::Run() {
  operators::DecodeBboxesParam& param = Param();
  EnsureArmContext();
  const std::string& code = param.code_type;
  CHECK(code == "corner" || code == "center_size" || code == "corner_size")
      << "decode_bboxes: unknown code type " << code;
  // Without this test a negative batch_num with num_priors 0 would give a product of 0 and match
  // empty tensors.
  CHECK_GE(param.batch_num, 0) << "decode_bboxes: negative batch_num";
  CHECK_GE(param.num_priors, 0) << "decode_bboxes: negative num_priors";
  // Both are 32-bit, so these products cannot overflow 64 bits.
  const int64_t boxes = static_cast<int64_t>(param.batch_num) * param.num_priors * 4;
  // Prior has no batch factor: the images share one set of 4 coordinates and 4 variances per
  // prior. With batch_num 3 and num_priors 5, Loc and Bbox hold 60 values each and Prior holds 40.
  const int64_t priors = static_cast<int64_t>(param.num_priors) * 8;
  CHECK_EQ(param.loc_data->numel(), boxes)
      << "decode_bboxes: Loc does not hold batch_num x num_priors boxes";
  CHECK_EQ(param.prior_data->numel(), priors)
      << "decode_bboxes: Prior does not hold num_priors boxes and their variances";
  CHECK_EQ(param.bbox_data->numel(), boxes)
      << "decode_bboxes: Bbox does not hold batch_num x num_priors boxes";
  CheckHolds<float>(param.loc_data, "decode_bboxes Loc");
  CheckHolds<float>(param.prior_data, "decode_bboxes Prior");
  float* out = param.bbox_data->mutable_data<float>();
  zent::arm::math::decode_bboxes(
      param.batch_num, param.loc_data->data<float>(), param.prior_data->data<float>(), code,
      param.variance_encoded_in_target, param.num_priors, param.share_location,
      param.num_loc_classes, param.background_label_id, out);
}

MORVIK_REGISTER_KERNELS(decode_bboxes_compute) {
  RegisterArmKernel<DecodeBboxesCompute>("decode_bboxes", "def",
                                         {ArmTensor(), ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
