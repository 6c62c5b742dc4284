#include "operators/gather_nd_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool GatherNdOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  param_.index = BindInput(op_desc, scope, "Index");
  param_.out = BindOutput(op_desc, scope, "Out");
  return true;
}

bool GatherNdOp::CheckShape() const {
  CHECK(param_.x);
  CHECK(param_.index);
  CHECK(param_.out);
  return true;
}

bool GatherNdOp::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const DDim& index_dims = param_.index->dims();
  const size_t x_dims_size = x_dims.size();
  const size_t index_dims_size = index_dims.size();
  CHECK_GE(index_dims_size, 1u) << "gather_nd needs an Index of rank 1 or more";
  CHECK_LE(index_dims[index_dims_size - 1], static_cast<int64_t>(x_dims_size));
  const int64_t k = index_dims[index_dims_size - 1];
  std::vector<int64_t> out_dims(index_dims.Vectorize());
  out_dims.pop_back();
  for (int64_t i = k < 0 ? static_cast<int64_t>(x_dims_size) : k;
       i < static_cast<int64_t>(x_dims_size); ++i) {
    out_dims.push_back(x_dims[static_cast<size_t>(i)]);
  }
  param_.out->Resize(DDim(out_dims));
  if (param_.out != param_.x) param_.out->set_lod(param_.x->lod());
  return true;
}

bool GatherNdOp::InferType() {
  param_.out->set_precision(param_.x->precision());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(gather_nd_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::GatherNdOp>("gather_nd");
}
