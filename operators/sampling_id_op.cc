/*
 * Binds a 2-D X and sizes Out for one index per row; no sampling is done here.
 */
#include "operators/sampling_id_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SamplingIdOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  param_.out = BindOutput(op_desc, scope, "Out");
  // The bounds and the seed are stored as given, without a range check.
  param_.min = Attr<float>(op_desc, "min");
  param_.max = Attr<float>(op_desc, "max");
  param_.seed = Attr<int32_t>(op_desc, "seed");
  return true;
}

bool SamplingIdOp::CheckShape() const {
  CHECK(param_.x);
  CHECK(param_.out);
  return true;
}

bool SamplingIdOp::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  CHECK_EQ(x_dims.size(), 2UL);
  // The class dimension disappears: X of [4, 10] gives Out of [4]. The row count is unchanged, so
  // the LoD of X still fits.
  param_.out->Resize({x_dims[0]});
  if (param_.out != param_.x) param_.out->set_lod(param_.x->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sampling_id_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SamplingIdOp>("sampling_id");
}
