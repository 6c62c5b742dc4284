/*
 * Infers the output shape of one_hot_v2 by appending param_.depth to the dims of X, and registers
 * the operator type.
 */
#include "operators/one_hot_v2_op.h"

#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace operators {

bool OneHotV2Op::InferShapeImpl() const {
  // X of {8, 1} with depth 10 gives {8, 1, 10}.
  std::vector<int64_t> out_dims = param_.X->dims().Vectorize();
  out_dims.push_back(param_.depth);
  param_.Out->Resize(DDim(out_dims));
  if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(one_hot_v2_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::OneHotV2Op>("one_hot_v2");
}
