// flatten, flatten2 and flatten_contiguous_range: merge consecutive axes
// without moving data. "flatten" makes a matrix {product of the axes before
// "axis", product of the rest}; "flatten2" also writes "XShape" when the
// model names it; "flatten_contiguous_range" merges the inclusive axis range
// "start_axis" .. "stop_axis" into one. The kernels share or copy the data.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class FlattenOp : public OpWithParam<ReshapeParam> {
 public:
  explicit FlattenOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "flatten"; }
  using OpZent::AttachImpl;
  // A negative "axis" is fatal.
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

 protected:
  int32_t axis_{0};
};

class Flatten2Op : public FlattenOp {
 public:
  explicit Flatten2Op(const std::string& type) : FlattenOp(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "flatten2"; }
  using FlattenOp::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

 private:
  // The description names an "XShape" output.
  bool has_xshape_{false};
};

class FlattenContiguousRangeOp : public OpWithParam<FlattenContiguousRangeParam> {
 public:
  explicit FlattenContiguousRangeOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  // Fatal unless both ends, after wrapping negatives, are axes of the input
  // and start <= stop.
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "flatten contiguous range"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

 private:
  bool has_xshape_{false};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
