// Cached descriptions of the value types that kernel registrations declare.
// One record per key, created on first request and kept for the process.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"

namespace morvik {
namespace zent {

class Type {
 public:
  enum Kind : int32_t { kTensor = 2, kTensorList = 3, kStepScope = 4 };

  static const Type* GetTensorType(TargetType target, PrecisionType precision = PrecisionType::kFloat,
                                   DataLayoutType layout = DataLayoutType::kNCHW, int device = 0);
  static const Type* GetTensorListType(TargetType target,
                                       PrecisionType precision = PrecisionType::kFloat,
                                       DataLayoutType layout = DataLayoutType::kNCHW,
                                       int device = 0);
  static const Type* GetStepScopeType();

  Type(Kind kind, TargetType target, PrecisionType precision, DataLayoutType layout, int16_t device,
       std::string name)
      : kind_(kind), target_(target), precision_(precision), layout_(layout), device_(device),
        name_(std::move(name)) {}
  virtual ~Type() = default;

  // Whether both describe the same kind of value.
  virtual bool SameKindAs(const Type& other) const { return kind_ == other.kind_; }

  Kind kind() const { return kind_; }
  TargetType target() const { return target_; }
  PrecisionType precision() const { return precision_; }
  DataLayoutType layout() const { return layout_; }
  int16_t device() const { return device_; }
  const std::string& name() const { return name_; }

 private:
  Kind kind_;
  TargetType target_;
  PrecisionType precision_;
  DataLayoutType layout_;
  int16_t device_;
  std::string name_;
};

}  // namespace zent
}  // namespace morvik
