/*
 * Accepts the sequence convolutions that can be run and sizes their output. AttachImpl binds the
 * tensors and window attributes and stops on unsupported padding; CheckShape then tests the window
 * against X and Filter and returns false on a mismatch. InferShapeImpl repeats the rank and LoD
 * tests as fatal checks before it derives the shape of Out from them.
 */
#include "operators/sequence_conv_op.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/lod_check.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceConvOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Filter = BindInput(op_desc, scope, "Filter", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.contextStart = Attr<int32_t>(op_desc, "contextStart");
  param_.contextStride = Attr<int32_t>(op_desc, "contextStride");
  param_.contextLength = Attr<int32_t>(op_desc, "contextLength");
  // Trainable or given padding rows are not supported: running without them
  // would give other results, so both end the process.
  const std::vector<std::string> inputs = op_desc.InputArgumentNames();
  for (const std::string& name : inputs) {
    // The model may name PaddingData with an empty list; a tensor listed under it is fatal.
    if (name != "PaddingData") continue;
    const size_t listed = op_desc.Input("PaddingData").size();
    if (listed != 0) {
      LOG(FATAL) << "padding_data_arguments.size() == 0 check failed! " << listed << " != 0";
    }
  }
  bool padding_trainable = false;
  // A model that lacks the attribute passes, as does one that sets it to false.
  if (OptionalAttr(op_desc, "paddingTrainable", &padding_trainable) && padding_trainable) {
    LOG(FATAL) << "!opdesc.GetAttr<bool>(\"paddingTrainable\") test error!";
  }
  CHECK(param_.X);
  CHECK(param_.Filter);
  CHECK(param_.Out);
  return true;
}

bool SequenceConvOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Filter);
  CHECK_OR_FALSE(param_.Out);
  const int context_start = param_.contextStart;
  const int context_length = param_.contextLength;
  CHECK_EQ_OR_FALSE(param_.contextStride, 1UL);
  // Together with the next check this keeps the current row inside the window: a contextLength of
  // 3 allows a contextStart of -2, -1 or 0.
  CHECK_GT_OR_FALSE(context_start, -context_length);
  CHECK_GE_OR_FALSE(0, context_start);
  const DDim& in_dims = param_.X->dims();
  const DDim& filter_dims = param_.Filter->dims();
  CHECK_EQ_OR_FALSE(in_dims.size(), 2UL);
  CHECK_EQ_OR_FALSE(filter_dims.size(), 2UL);
  const LoD& lod = param_.X->lod();
  CHECK_EQ_OR_FALSE(lod.size(), 1UL);
  // A filter column spans one whole flattened window: X of [7, 4] with contextLength 3 needs a
  // Filter with 12 rows, such as [12, 5].
  CHECK_EQ_OR_FALSE(filter_dims[0], context_length * in_dims[1]);
  CHECK_GE_OR_FALSE(in_dims[0], (static_cast<int64_t>(lod[0].size()) - 1));
  return true;
}

bool SequenceConvOp::InferShapeImpl() const {
  // The kernel's product writes one row of Out per row the LoD covers:
  // one level ending at the rows of X.
  const TensorZent& x = *param_.X;
  CHECK_EQ(x.dims().size(), 2u) << "sequence_conv: X must have rank 2";
  CHECK_EQ(param_.Filter->dims().size(), 2u) << "sequence_conv: Filter must have rank 2";
  CHECK_EQ(x.lod().size(), 1u) << "sequence_conv: X must have one LoD level";
  // Needs the rank check above, as it reads dimension 0 of X. The offsets have to end exactly at
  // the row count, so that no row of Out is left without a sequence.
  CheckLoD(x.lod(), x.dims()[0], LoDRows::kExact, "X");
  DDim out_dims = x.dims();
  // The row count stays and the width becomes the number of filter columns: X of [7, 4] and a
  // Filter of [12, 5] give [7, 5].
  out_dims[1] = param_.Filter->dims()[1];
  param_.Out->Resize(out_dims);
  if (param_.Out != param_.X) param_.Out->set_lod(x.lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_conv_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequenceConvOp>("sequence_conv");
}
