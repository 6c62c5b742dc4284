#include "operators/im2sequence_op.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool Im2SequenceOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Y = BindOptionalInput(op_desc, scope, "Y");
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  CHECK(param_.Out);
  param_.strides = Attr<std::vector<int32_t>>(op_desc, "strides");
  CHECK(param_.strides.size() >= 2 && param_.strides[0] > 0 && param_.strides[1] > 0)
      << "im2sequence: \"strides\" needs 2 positive values";
  const std::vector<int32_t> p = Attr<std::vector<int32_t>>(op_desc, "paddings");
  CHECK_GE(p.size(), 4u) << "im2sequence: \"paddings\" needs 4 values";
  param_.paddings = {p[0], p[2], p[1], p[3]};
  param_.kernels = Attr<std::vector<int32_t>>(op_desc, "kernels");
  CHECK(param_.kernels.size() >= 2 && param_.kernels[0] > 0 && param_.kernels[1] > 0)
      << "im2sequence: \"kernels\" needs 2 positive values";
  if (OptionalAttr(op_desc, "out_stride", &param_.out_stride)) {
    CHECK(param_.out_stride.size() >= 2 && param_.out_stride[0] > 0 && param_.out_stride[1] > 0)
        << "im2sequence: \"out_stride\" needs 2 positive values";
  }
  return true;
}

bool Im2SequenceOp::CheckShape() const {
  const std::vector<int32_t>& p = param_.paddings;
  CHECK(p.size() >= 4 && p[0] >= 0 && p[1] >= 0 && p[2] >= 0 && p[3] >= 0)
      << "im2sequence: \"paddings\" needs 4 non-negative values";
  return true;
}

bool Im2SequenceOp::InferShapeImpl() const {
  CHECK_OR_FALSE(param_.Out);
  const DDim& d = param_.X->dims();
  CHECK_EQ(d.size(), 4u) << "im2sequence: X " << d << " must be [N, C, H, W]";
  const int64_t out_h = Im2SequenceSteps(d[2], param_.paddings[0], param_.paddings[1],
                                         param_.kernels[0], param_.strides[0]);
  const int64_t out_w = Im2SequenceSteps(d[3], param_.paddings[2], param_.paddings[3],
                                         param_.kernels[1], param_.strides[1]);
  const int64_t window = int64_t{param_.kernels[0]} * param_.kernels[1];
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  CHECK(out_h == 0 || out_w <= kMax / out_h) << "im2sequence: window positions overflow";
  CHECK(out_h * out_w == 0 || d[0] <= kMax / (out_h * out_w)) << "im2sequence: rows overflow";
  CHECK(d[1] <= kMax / window) << "im2sequence: row width overflows";
  param_.Out->Resize({d[0] * out_h * out_w, d[1] * window});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(im2sequence_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::Im2SequenceOp>("im2sequence");
}
