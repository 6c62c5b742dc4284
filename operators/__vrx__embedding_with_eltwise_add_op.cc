#include "operators/__vrx__embedding_with_eltwise_add_op.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/op_registry.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool VRXEmbeddingWithEltwiseAddOp::CheckShape() const {
  CHECK_EQ(param_.Ids.size(), param_.Tables.size());
  CHECK(!param_.Ids.empty()) << "__vrx__embedding_with_eltwise_add lists no Ids";
  const DDim& ids_dim = param_.Ids[0]->dims();
  const size_t id_rank = ids_dim.size();
  CHECK(id_rank == 2 || (id_rank == 3 && ids_dim[2] == 1)) << "unsupported id_rank: " << id_rank;
  for (size_t i = 1; i < param_.Ids.size(); ++i) {
    CHECK_EQ(id_rank, param_.Ids[i]->dims().size());
    for (size_t j = 0; j < id_rank; ++j) CHECK_EQ(ids_dim[j], param_.Ids[i]->dims()[j]);
  }
  if (param_.Mask != nullptr) {
    size_t compared = id_rank;
    if (param_.Mask->dims().size() != id_rank) {
      CHECK(id_rank == 2 && param_.Mask->dims().size() == 3 && param_.Mask->dims()[2] == 1)
          << "unsupported id_rank: " << id_rank << "mask_dims_size: " << param_.Mask->dims().size();
      compared = 2;
    }
    for (size_t j = 0; j < compared; ++j) CHECK_EQ(ids_dim[j], param_.Mask->dims()[j]);
    CHECK(param_.SeqLod != nullptr);
    CHECK(param_.PadSeqLen != nullptr);
  }
  return true;
}

bool VRXEmbeddingWithEltwiseAddOp::InferShapeImpl() const {
  const DDim& ids_dim = param_.Ids[0]->dims();
  param_.Out->Resize({ids_dim[0], ids_dim[1], param_.Tables[0]->dims()[1]});
  if (param_.Out != param_.Ids[0]) param_.Out->set_lod(param_.Ids[0]->lod());
  if (param_.Mask != nullptr) param_.PadSeqLen->Resize({1});
  return true;
}

bool VRXEmbeddingWithEltwiseAddOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Out = VrxWritable(op_desc, scope, ArgSide::kOutput, "Output");
  param_.Ids = VrxReadOnlyList(op_desc, scope, "Ids");
  param_.Tables = VrxReadOnlyList(op_desc, scope, "Tables");
  param_.Mask = VrxOptionalReadOnly(op_desc, scope, ArgSide::kInput, "Mask");
  const std::vector<std::string> outputs = op_desc.OutputArgumentNames();
  for (const char* name : {"SeqLod", "PadSeqLen"}) {
    if (std::find(outputs.begin(), outputs.end(), name) == outputs.end()) continue;
    TensorZent* tensor = BindOutput(op_desc, scope, name, kVarLabel);
    (std::string(name) == "SeqLod" ? param_.SeqLod : param_.PadSeqLen) = tensor;
  }
  param_.padding_idx = Attr<int64_t>(op_desc, "padding_idx");
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__embedding_with_eltwise_add_op) {
  RegisterOperator<VRXEmbeddingWithEltwiseAddOp>("__vrx__embedding_with_eltwise_add");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
