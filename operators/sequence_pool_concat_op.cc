/*
 * Lays out one output row per sequence, as wide as the rows of all inputs together. AttachImpl
 * gathers the inputs and pool types, and InferShapeImpl adds up the widths and takes the sequence
 * count from the first input's LoD.
 */
#include "operators/sequence_pool_concat_op.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequencePoolConcatOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // A model that lists no X leaves the list empty instead of keeping tensors from an earlier
  // attach. CheckShape and InferShapeImpl both stop on an empty list.
  param_.X.clear();
  if (ListsInput(op_desc, "X")) param_.X = BindInputList(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  CHECK(param_.Out) << "Output(Out) of Sequence Concat Op should not be null.";
  param_.pool_type = Attr<std::vector<std::string>>(op_desc, "pooltype");
  return true;
}

bool SequencePoolConcatOp::CheckShape() const {
  CHECK_GE(param_.X.size(), 1) << "The number of input sequences is at least two.";
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool SequencePoolConcatOp::InferShapeImpl() const {
  CHECK(!param_.X.empty()) << "sequence_pool_concat: no input";
  int64_t width = 0;
  for (const TensorZent* x : param_.X) {
    const DDim& dims = x->dims();
    // The width is the product of the dimensions after the first, so inputs of [5, 4] and [5, 2,
    // 3] add 4 + 6 = 10. A rank 1 input counts as 1.
    int64_t row = 1;
    for (size_t i = 1; i < dims.size(); ++i) {
      CHECK(dims[i] >= 0 && (dims[i] == 0 || row <= std::numeric_limits<int32_t>::max() / dims[i]))
          << "sequence_pool_concat: the row width of an input is out of range";
      row *= dims[i];
    }
    // Row and the earlier width both fit in 32 bits here, so the 64-bit sum cannot overflow before
    // it is tested.
    width += row;
    CHECK_LE(width, int64_t{std::numeric_limits<int32_t>::max()})
        << "sequence_pool_concat: the output row width is out of range";
  }
  const LoD& lod = param_.X[0]->lod();
  CHECK(!lod.empty() && !lod[0].empty()) << "sequence_pool_concat: the first input has no LoD";
  CHECK_LE(lod[0].size(), static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      << "sequence_pool_concat: too many sequences";
  const auto n = static_cast<int32_t>(lod[0].size());
  std::vector<uint64_t> level;
  // Each pooled row becomes a sequence of its own: offsets {0, 2, 5} in the first input give {0,
  // 1, 2}, and Out has n - 1 = 2 rows.
  for (int32_t i = 0; i < n; ++i) level.push_back(static_cast<uint64_t>(i));
  param_.Out->set_lod({level});
  param_.Out->Resize({n - 1, width});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_pool_concat_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequencePoolConcatOp>(
      "sequence_pool_concat");
}
