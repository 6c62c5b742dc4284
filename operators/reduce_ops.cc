#include "operators/reduce_ops.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ReduceOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  std::vector<int> dims = param_.dim;
  const int x_rank = static_cast<int>(param_.X->dims().size());
  for (size_t i = 0; i < dims.size(); ++i) {
    if (dims[i] < 0) dims[i] += x_rank;
    CHECK_OR_FALSE(dims[i] <= x_rank && dims[i] >= -x_rank);
  }
  return true;
}

bool ReduceOp::InferShapeImpl() const {
  const DDim& x_dims = param_.X->dims();
  const size_t x_rank = x_dims.size();
  std::vector<int> dims = param_.dim;
  for (size_t i = 0; i < dims.size(); ++i) {
    if (dims[i] < 0) dims[i] += static_cast<int>(x_rank);
    CHECK_LT(dims[i], x_rank) << "The dim should be in the range [-rank(input), rank(input).";
  }

  bool reduce_every_axis = param_.reduce_all || x_rank == 0;
  if (!reduce_every_axis) {
    std::vector<bool> listed(x_rank, false);
    for (const int d : dims) listed[d] = true;
    reduce_every_axis = std::all_of(listed.begin(), listed.end(), [](bool b) { return b; });
  }
  if (reduce_every_axis) {
    if (param_.keep_dim) {
      param_.Out->Resize(DDim(std::vector<int64_t>(x_rank, 1)));
    } else {
      param_.Out->Resize({1});
    }
    return true;
  }

  std::stable_sort(dims.begin(), dims.end());
  // The walk below reduces each listed axis once: a repeated axis would
  // leave the output rank and the written dims apart.
  for (size_t i = 1; i < dims.size(); ++i) {
    CHECK_NE(dims[i], dims[i - 1]) << "The dim of reduce must not list an axis twice.";
  }
  std::vector<int64_t> out_dims;
  size_t k = 0;
  for (size_t j = 0; j < x_rank; ++j) {
    if (k < dims.size() && dims[k] == static_cast<int>(j)) {
      if (param_.keep_dim) out_dims.push_back(1);
      ++k;
    } else {
      out_dims.push_back(x_dims[j]);
    }
  }
  param_.Out->Resize(DDim(std::move(out_dims)));
  // The LoD follows when the leading axis survives (an empty dim reduces
  // nothing).
  if ((dims.empty() || dims.front() != 0) && param_.Out != param_.X) {
    param_.Out->set_lod(param_.X->lod());
  }
  return true;
}

bool ReduceOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.dim = Attr<std::vector<int>>(op_desc, "dim");
  OptionalAttr(op_desc, "reduce_all", &param_.reduce_all);
  OptionalAttr(op_desc, "keep_dim", &param_.keep_dim);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(reduce_ops) {
  using morvik::zent::RegisterOperator;
  using morvik::zent::operators::ReduceOp;
  RegisterOperator<ReduceOp>("reduce_sum");
  RegisterOperator<ReduceOp>("reduce_prod");
  RegisterOperator<ReduceOp>("reduce_max");
  RegisterOperator<ReduceOp>("reduce_min");
  RegisterOperator<ReduceOp>("reduce_all");
  RegisterOperator<ReduceOp>("reduce_any");
  RegisterOperator<ReduceOp>("reduce_mean");
}
