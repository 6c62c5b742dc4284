// reshape and reshape2: a new shape with the same element count, from
// "ShapeTensor" (one extent per tensor), "Shape" (all extents) or the
// attribute "shape"; -1 marks the one extent to infer, 0 copies the input's.
// reshape2 also writes "XShape", the input's dims behind a leading 0.
#pragma once

#include <string>
#include <vector>

#include "operators/op_with_param.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

// The output dims of reshaping `input_dims` to `shape` (0 copies the input
// extent at its position, one -1 is inferred); fatal when the element
// counts cannot agree.
DDim ValidateShape(const std::vector<int>& shape, const DDim& input_dims);

class ReshapeOp : public OpWithParam<ReshapeParam> {
 public:
  explicit ReshapeOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  // Keyed by the input's dims and LoD and by the target shape the shape
  // tensors and attribute give on this run.
  bool InferShapeCached() override;
  bool InferType() override;
  std::string OpDebugName() const override { return "reshape"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }

 protected:
  // The target shape: the "ShapeTensor" values, else the "Shape" values,
  // else the attribute.
  std::vector<int> TargetShape() const;

 private:
  // The target shape of the last inference.
  std::vector<int> last_target_shape_;
};

class Reshape2Op : public ReshapeOp {
 public:
  explicit Reshape2Op(const std::string& type) : ReshapeOp(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "reshape2"; }
  using ReshapeOp::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
