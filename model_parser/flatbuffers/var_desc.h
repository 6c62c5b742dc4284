// VarDescView: one variable of a block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/base/var_desc.h"
#include "model_parser/flatbuffers/framework_generated.h"

namespace morvik {
namespace zent {
namespace fbs {

class VarDescView : public VarDescAPI {
 public:
  explicit VarDescView(const proto::VarDesc* desc);

  std::string Name() const override { return desc_->name()->str(); }
  Type GetType() const override;
  bool Persistable() const override { return desc_->persistable(); }
  // The dims of the variable's tensor description (empty when it has none);
  // fatal when the variable has no tensor description.
  std::vector<int64_t> GetShape() const override;
  void SetShape(const std::vector<int64_t>& dims) override;

  // The element type of a LoD tensor variable.
  Type GetDataType() const;
  const proto::VarDesc* raw_desc() const { return desc_; }

 private:
  const proto::VarTypeDesc_::TensorDesc* TensorDesc() const;

  const proto::VarDesc* desc_;
};

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
