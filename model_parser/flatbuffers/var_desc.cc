#include "model_parser/flatbuffers/var_desc.h"

#include "core/model/base/read_only.h"
#include "model_parser/flatbuffers/traits.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace fbs {

VarDescView::VarDescView(const proto::VarDesc* desc) : desc_(desc) { CHECK(desc_); }

VarDescAPI::Type VarDescView::GetType() const { return ConvertVarType(desc_->type()->type()); }

const proto::VarTypeDesc_::TensorDesc* VarDescView::TensorDesc() const {
  const auto* lod_tensor = desc_->type()->lod_tensor();
  CHECK(lod_tensor) << "Variable " << Name() << " has no tensor description.";
  return lod_tensor->tensor();
}

std::vector<int64_t> VarDescView::GetShape() const {
  const auto* dims = TensorDesc()->dims();
  if (dims == nullptr) return {};
  return std::vector<int64_t>(dims->begin(), dims->end());
}

void VarDescView::SetShape(const std::vector<int64_t>&) { LOG(FATAL) << kReadOnlyDescMessage; }

VarDescAPI::Type VarDescView::GetDataType() const {
  CHECK(GetType() == VarDescAPI::Type::LOD_TENSOR);
  return ConvertVarType(TensorDesc()->data_type());
}

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
