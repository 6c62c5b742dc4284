// meshgrid: N one-dimensional inputs "X" give N grids "Out" of the shape
// made of every input's first extent (a scalar counts as 1).
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/grid.h"

namespace morvik {
namespace zent {
namespace operators {

class MeshgridOpZent : public OpWithParam<MeshgridParam> {
 public:
  explicit MeshgridOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "meshgrid"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
