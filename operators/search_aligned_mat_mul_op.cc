/*
 * Works out the shape and LoD of a matrix product taken per pair of sequences, where the first LoD
 * level splits the rows of X and Y into matrices. AttachImpl fills param_ first; CheckShape then
 * tests only that the tensors are there, and InferShapeImpl checks ranks, offsets and sizes before
 * it writes to Out.
 */
#include "operators/search_aligned_mat_mul_op.h"

#include <cstdint>
#include <vector>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SearchAlignedMatMulOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool SearchAlignedMatMulOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.X->dims();
  const DDim& y_dims = param_.Y->dims();
  CHECK_EQ(x_dims.size(), 2) << "X should be 2-D tensor";
  CHECK_EQ(y_dims.size(), 2) << "Y should be 2-D tensor";
  const LoD& x_lod = param_.X->lod();
  const LoD& y_lod = param_.Y->lod();
  CHECK(!x_lod.empty()) << "The Input(X) must hold lod info.";
  CHECK(!y_lod.empty()) << "The Input(Y) must hold lod info.";
  const std::vector<uint64_t>& x_lod_0 = x_lod[0];
  const std::vector<uint64_t>& y_lod_0 = y_lod[0];
  // One sequence needs a start and an end offset, and entry 1 is read below on the strength of
  // this check.
  CHECK_GE(x_lod_0.size(), 2) << "The Input(X)'s lod info is corrupted.";
  CHECK_GE(y_lod_0.size(), 2) << "The Input(Y)'s lod info is corrupted.";
  CHECK_EQ(x_dims[0], static_cast<int64_t>(x_lod_0.back()))
      << "The Input(X)'s lod info mismatches the actual tensor shape.";
  CHECK_EQ(y_dims[0], static_cast<int64_t>(y_lod_0.back()))
      << "The Input(Y)'s lod info mismatches the actual tensor shape.";
  // Equal offset counts mean equal sequence counts, so each sequence of X has a partner in Y.
  CHECK_EQ(x_lod_0.size(), y_lod_0.size()) << "The Length of X and Y must be equal.";
  // Every sequence is taken to be as long as the first one.
  const int64_t x_len = static_cast<int64_t>(x_lod_0[1]);
  const int64_t y_len = static_cast<int64_t>(y_lod_0[1]);
  using arm_semantics::WrapNarrow;
  // Each pair multiplies M x K by K x N, and a transpose flag swaps the roles of sequence length
  // and width. Without transposes, X of [4, 3] with offsets 0, 2, 4 and Y of [6, 5] with offsets
  // 0, 3, 6 give M = 2, K = 3 and N = 5.
  const int32_t M = WrapNarrow<int32_t>(param_.transpose_X ? x_dims[1] : x_len);
  const int32_t X_K = WrapNarrow<int32_t>(param_.transpose_X ? x_len : x_dims[1]);
  const int32_t N = WrapNarrow<int32_t>(param_.transpose_Y ? y_len : y_dims[1]);
  const int32_t Y_K = WrapNarrow<int32_t>(param_.transpose_Y ? y_dims[1] : y_len);
  CHECK_EQ(X_K, Y_K) << "K of Input(X) and Input(Y) is not equal";
  const int64_t n = static_cast<int64_t>(x_lod_0.size());
  std::vector<uint64_t> out_lod_0;
  // Each product adds M rows, so the example yields offsets 0, 2, 4 and Out becomes [4, 5].
  for (int64_t i = 0; i < n; ++i) out_lod_0.push_back(static_cast<uint64_t>(i * M));
  param_.Out->set_lod({out_lod_0});
  param_.Out->Resize({static_cast<int64_t>(out_lod_0.back()), N});
  return true;
}

bool SearchAlignedMatMulOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  FirstInputName(op_desc, "X");
  FirstInputName(op_desc, "Y");
  FirstOutputName(op_desc, "Out");
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Y = BindInput(op_desc, scope, "Y", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.transpose_X = Attr<bool>(op_desc, "transpose_X");
  param_.transpose_Y = Attr<bool>(op_desc, "transpose_Y");
  param_.alpha = Attr<float>(op_desc, "alpha");
  return true;
}

MORVIK_REGISTER_OPERATORS(search_aligned_mat_mul_op) {
  RegisterOperator<SearchAlignedMatMulOpZent>("search_aligned_mat_mul");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
