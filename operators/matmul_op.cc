/*
 * Binds two operands and their product, checks that the contracted extents agree, and derives the
 * output dims by the ranks of the operands. CheckShape compares extents for some rank pairs only;
 * the pairs that have no shape rule are refused in InferShapeImpl with a fatal log. The transpose
 * flags choose which of the last two extents is kept.
 */
#include "operators/matmul_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/matrix_contraction.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool MatMulOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Y = BindInput(op_desc, scope, "Y", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.transpose_X = Attr<bool>(op_desc, "transpose_X");
  param_.transpose_Y = Attr<bool>(op_desc, "transpose_Y");
  param_.alpha = Attr<float>(op_desc, "alpha");
  // The watched lists take the pointers as they are now, so this has to follow the binding above.
  watched_inputs_.push_back(param_.X);
  watched_inputs_.push_back(param_.Y);
  watched_outputs_.push_back(param_.Out);
  ReadInt8Block(op_desc, {"X0_scale", "Y0_scale", "Out0_scale"}, &param_);
  return true;
}

bool MatMulOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  const DDim& x_dims = param_.X->dims();
  const DDim& y_dims = param_.Y->dims();
  const bool tx = param_.transpose_X;
  const bool ty = param_.transpose_Y;
  if (x_dims.size() >= 2 && y_dims.size() >= 2) {
    CheckMatrixContraction(x_dims, y_dims, tx, ty);
  } else if (x_dims.size() >= 3 && y_dims.size() == 1) {
    // A vector Y is contracted with the last extent of X: [2, 3, 4] with [4] passes.
    CHECK_EQ(x_dims[x_dims.size() - 1], y_dims[0])
        << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  }
  return true;
}

bool MatMulOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.X->dims();
  const DDim& y_dims = param_.Y->dims();
  const size_t rx = x_dims.size();
  const size_t ry = y_dims.size();
  const bool tx = param_.transpose_X;
  const bool ty = param_.transpose_Y;
  std::vector<int64_t> out_dims;
  if (rx >= 2 && ry >= 2) {
    if (rx == 2 && ry == 2) {
      // X [3, 4] transposed and Y [3, 5] as it stands give [4, 5].
      out_dims = {tx ? x_dims[1] : x_dims[0], ty ? y_dims[0] : y_dims[1]};
    } else {
      // The operand of higher rank supplies the batch extents, and X does so when the ranks are
      // equal. X [8, 2, 3, 4] with Y [4, 5] gives [8, 2, 3, 5].
      const DDim& batch = ry > rx ? y_dims : x_dims;
      out_dims.assign(batch.data().begin(), batch.data().end() - 2);
      out_dims.push_back(tx ? x_dims[rx - 1] : x_dims[rx - 2]);
      out_dims.push_back(ty ? y_dims[ry - 2] : y_dims[ry - 1]);
    }
  } else if (rx >= 2 && ry == 1) {
    // The last extent of X is consumed by the vector: [2, 3, 4] with [4] gives [2, 3].
    out_dims.assign(x_dims.data().begin(), x_dims.data().end() - 1);
  } else if (rx == 1 && ry == 1) {
    // Two vectors of equal length without transposes give a dot product of shape {1}. With both
    // flags set the result is an outer product, so [3] and [4] give [3, 4]; other combinations are
    // fatal.
    if (!tx && !ty && x_dims[0] == y_dims[0]) {
      out_dims = {1};
    } else if (tx && ty) {
      out_dims = {x_dims[0], y_dims[0]};
    } else {
      LOG(FATAL) << "not supported x_dims.(" << x_dims << ") and y_dims(" << y_dims << ")"
                 << ", and x_transpose: " << tx << ", y_transpose: " << ty;
    }
  } else {
    // Reached when X is a vector and Y has a higher rank, or when either operand has rank 0.
    LOG(FATAL) << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  }
  param_.Out->Resize(DDim(out_dims));
  return true;
}

MORVIK_REGISTER_OPERATORS(matmul_op) { RegisterOperator<MatMulOpZent>("matmul"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
