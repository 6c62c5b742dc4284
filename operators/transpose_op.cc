#include "operators/transpose_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The binding both forms share.
void AttachTranspose(const fbs::OpDescView& op_desc, Scope* scope, TransposeParam* param) {
  param->x = BindInput(op_desc, scope, "X", "scope->FindVar(x)");
  param->output = BindOutput(op_desc, scope, "Out", "scope->FindVar(out)");
  param->axis = Attr<std::vector<int32_t>>(op_desc, "axis");
  OptionalAttr(op_desc, "use_mkldnn", &param->use_mkldnn);
  OptionalAttr(op_desc, "data_format", &param->data_format);
}

// The shape check of both forms, named so that its log lines read as the
// operators' own. A rank that differs from the length of axis fails the
// check of "transpose" and is fatal for "transpose2"; axis must be a
// permutation of 0 .. rank - 1, a negative entry being fatal.
bool CheckShape(const TransposeParam& param_, bool rank_mismatch_is_fatal) {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  const size_t x_rank = param_.x->dims().size();
  const size_t axis_size = param_.axis.size();
  if (rank_mismatch_is_fatal) {
    CHECK_EQ(x_rank, axis_size);
  } else {
    CHECK_OR_FALSE(x_rank == axis_size);
  }
  const std::vector<int32_t>& axis = param_.axis;
  std::vector<int> count(axis_size, 0);
  for (size_t i = 0; i < axis_size; ++i) {
    CHECK_GE(axis[i], 0) << "transpose axis entries must not be negative";
    CHECK_OR_FALSE(axis[i] < static_cast<int>(axis_size) && ++count[axis[i]] == 1);
  }
  return true;
}

// Output axis i takes input axis axis[i].
void InferTransposedDims(const TransposeParam& param) {
  const DDim& in = param.x->dims();
  DDim out = in;
  for (size_t i = 0; i < param.axis.size(); ++i) out[i] = in[param.axis[i]];
  param.output->Resize(out);
}

}  // namespace

bool TransposeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  AttachTranspose(op_desc, scope, &param_);
  watched_inputs_.push_back(param_.x);
  watched_outputs_.push_back(param_.output);
  return true;
}

bool TransposeOp::CheckShape() const { return operators::CheckShape(param_, false); }

bool TransposeOp::InferShapeImpl() const {
  InferTransposedDims(param_);
  return true;
}

bool TransposeOp::InferType() {
  param_.output->set_precision(param_.x->precision());
  return true;
}

bool Transpose2Op::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  AttachTranspose(op_desc, scope, &param_);
  param_.xshape = BindOptionalOutput(op_desc, scope, "XShape");
  return true;
}

bool Transpose2Op::CheckShape() const { return operators::CheckShape(param_, true); }

bool Transpose2Op::InferShapeImpl() const {
  InferTransposedDims(param_);
  if (param_.xshape != nullptr) {
    const std::vector<int64_t>& in = param_.x->dims().data();
    std::vector<int64_t> xshape_dims{0};
    xshape_dims.insert(xshape_dims.end(), in.begin(), in.end());
    param_.xshape->Resize(DDim(xshape_dims));
    if (param_.xshape != param_.x) param_.xshape->set_lod(param_.x->lod());
  }
  return true;
}

bool Transpose2Op::InferType() {
  param_.output->set_precision(param_.x->precision());
  return true;
}

MORVIK_REGISTER_OPERATORS(transpose_op) {
  RegisterOperator<TransposeOp>("transpose");
  RegisterOperator<Transpose2Op>("transpose2");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
