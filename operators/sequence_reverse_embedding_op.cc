/*
 * Looks up the table W, the Ids and Out by name, and shapes Out as Ids with its last extent
 * replaced by the width of W. AttachImpl stores what it finds, null included, and CheckShape tests
 * the pointers, so it has to pass before InferShapeImpl dereferences them.
 */
#include "operators/sequence_reverse_embedding_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceReverseEmbeddingOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const std::string w = FirstInputName(op_desc, "W");
  const std::string ids = FirstInputName(op_desc, "Ids");
  const std::string out = FirstOutputName(op_desc, "Out");
  param_.W = scope->FindTensor(w);
  param_.Ids = scope->FindTensor(ids);
  Variable* out_var = FindVariable(scope, out);
  param_.Out = out_var == nullptr ? nullptr : out_var->GetMutable<TensorZent>();
  param_.padding_idx = Attr<int64_t>(op_desc, "padding_idx");
  return true;
}

bool SequenceReverseEmbeddingOp::CheckShape() const {
  CHECK_OR_FALSE(param_.W);
  CHECK_OR_FALSE(param_.Ids);
  CHECK_OR_FALSE(param_.Out);
  CHECK_EQ(param_.Ids->lod().empty(), false)
      << "Input(Ids) Tensor of SequenceReverseEmbeddingOp does not contain LoD information.";
  const DDim& table_dims = param_.W->dims();
  const DDim& ids_dims = param_.Ids->dims();
  CHECK_EQ_OR_FALSE(table_dims.size(), 2);
  CHECK(!ids_dims.empty()) << "sequence_reverse_embedding: Ids has rank 0";
  const size_t ids_rank = ids_dims.size();
  // The last axis must hold a single id, because InferShapeImpl overwrites that extent with the
  // row width of W.
  CHECK_EQ_OR_FALSE(ids_dims[ids_rank - 1], 1);
  return true;
}

bool SequenceReverseEmbeddingOp::InferShapeImpl() const {
  DDim out_dims = param_.Ids->dims();
  // Ranks are tested again before indexing: with rank 0, size() - 1 would wrap around.
  CHECK(!out_dims.empty() && param_.W->dims().size() == 2)
      << "sequence_reverse_embedding: Ids of rank 0 or W not of rank 2";
  // Ids [7, 1] with W [1000, 64] gives Out [7, 64].
  out_dims[out_dims.size() - 1] = param_.W->dims()[1];
  param_.Out->Resize(out_dims);
  if (param_.Out != param_.Ids) param_.Out->set_lod(param_.Ids->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_reverse_embedding_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequenceReverseEmbeddingOp>(
      "sequence_reverse_embedding");
}
