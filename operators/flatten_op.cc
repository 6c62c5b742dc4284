/*
 * Computes the output shapes of the three flatten operators; no element is touched here.
 * Flatten2Op runs each FlattenOp step first and then adds the XShape output, while
 * FlattenContiguousRangeOp has its own parameters and merges a range in the middle of the shape.
 * AttachImpl comes first in each class, since it sets the tensors, axes and XShape flag that the
 * other steps read. The output must be resized before its LoD is settled, because that choice
 * compares the two leading extents.
 */
#include "operators/flatten_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "operators/xshape_dims.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The output keeps x's LoD when its first extent is x's: the rows the LoD
// indexes are still the rows. A rank-0 input has no rows to keep.
void PassLoDWhenRowsKept(const TensorZent* x, TensorZent* out) {
  // The rank test keeps the [0] lookups below in range. An output that is x itself already carries
  // the LoD.
  if (out == x || x->dims().empty()) return;
  // For x {6, 4, 2}, axis 1 gives {6, 8} and passes the LoD on; axis 2 gives {24, 2}, whose rows
  // are no longer x's, so none is set.
  if (out->dims()[0] == x->dims()[0]) out->set_lod(x->lod());
}

// "XShape": x's dims behind a leading 0, bound when the model names it.
TensorZent* BindXShape(const fbs::OpDescView& op_desc, Scope* scope, bool* has_xshape) {
  *has_xshape = !op_desc.Output("XShape").empty();
  return *has_xshape ? BindOptionalOutput(op_desc, scope, "XShape") : nullptr;
}

// Normalises a negative axis of a flatten range and requires an axis of x.
int RangeAxis(int32_t axis, int rank, const char* name) {
  // With rank 4, -1 becomes 3, while -5 becomes -1 and fails the check below. With rank 0 no axis
  // passes.
  const int wrapped = axis < 0 ? axis + rank : axis;
  CHECK(wrapped >= 0 && wrapped < rank)
      << name << " " << axis << " of flatten_contiguous_range is outside the rank " << rank
      << " of its input";
  return wrapped;
}

}  // namespace

bool FlattenOp::CheckShape() const {
  CHECK(param_.x);
  CHECK(param_.output);
  // An axis equal to the rank is allowed and puts every extent into the first product. The cast
  // relies on AttachImpl having refused a negative axis.
  CHECK_LE(static_cast<size_t>(axis_), param_.x->dims().size())
      << "Flatten op axis " << axis_ << " is past the rank of X " << param_.x->dims();
  return true;
}

// For x {2, 3, 4} and axis 1 the output is {2, 12}. The axis is compared with the rank again
// because x's dims may differ from those CheckShape saw.
bool FlattenOp::InferShapeImpl() const {
  const DDim& d = param_.x->dims();
  const int rank = static_cast<int>(d.size());
  CHECK_LE(axis_, rank) << "Flatten op axis " << axis_ << " is past the rank of X " << d;
  // Checked products: extents come from the model.
  param_.output->Resize({d.count(0, axis_), d.count(axis_, rank)});
  PassLoDWhenRowsKept(param_.x, param_.output);
  return true;
}

bool FlattenOp::InferType() {
  param_.output->set_precision(param_.x->precision());
  return true;
}

bool FlattenOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  param_.output = BindOutput(op_desc, scope, "Out");
  axis_ = Attr<int32_t>(op_desc, "axis");
  CHECK_GE(axis_, 0) << "Flatten op axis should greater than or equal to 0.";
  OptionalAttr(op_desc, "inplace", &param_.inplace);
  return true;
}

bool Flatten2Op::CheckShape() const {
  // The base step either returns true or stops the run, so its result can be dropped.
  FlattenOp::CheckShape();
  // A null xshape is acceptable only when the description names no such output; the later steps
  // test the flag and then dereference the pointer.
  if (has_xshape_) CHECK(param_.xshape);
  return true;
}

bool Flatten2Op::InferShapeImpl() const {
  FlattenOp::InferShapeImpl();
  if (has_xshape_) param_.xshape->Resize(XShapeDims(param_.x->dims()));
  return true;
}

bool Flatten2Op::InferType() {
  FlattenOp::InferType();
  if (has_xshape_) param_.xshape->set_precision(PrecisionType::kInt64);
  return true;
}

bool Flatten2Op::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  FlattenOp::AttachImpl(op_desc, scope);
  // The pointer and the flag are set together and have to stay in step.
  param_.xshape = BindXShape(op_desc, scope, &has_xshape_);
  return true;
}

bool FlattenContiguousRangeOp::CheckShape() const {
  CHECK(param_.x);
  CHECK(param_.out);
  if (has_xshape_) CHECK(param_.xshape);
  return true;
}

// For x {2, 3, 4, 5}, start 1 and stop -2, the stop wraps to 2 and the output is {2, 12, 5}. Equal
// ends merge a single axis and leave the shape unchanged.
bool FlattenContiguousRangeOp::InferShapeImpl() const {
  const DDim& d = param_.x->dims();
  const int rank = static_cast<int>(d.size());
  const int start = RangeAxis(param_.start_axis, rank, "start_axis");
  const int stop = RangeAxis(param_.stop_axis, rank, "stop_axis");
  CHECK_LE(start, stop) << "start_axis <= stop_axis test error!";

  std::vector<int64_t> out_dims;
  // The stop - start + 1 merged axes become one: rank 4 with the range 1 to 2 leaves 4 - 1 = 3
  // extents.
  out_dims.reserve(rank - (stop - start));
  for (int i = 0; i < start; ++i) out_dims.push_back(d[i]);
  int64_t merged = 1;
  for (int i = start; i <= stop; ++i) merged *= d[i];
  out_dims.push_back(merged);
  for (int i = stop + 1; i < rank; ++i) out_dims.push_back(d[i]);
  param_.out->Resize(DDim(std::move(out_dims)));
  PassLoDWhenRowsKept(param_.x, param_.out);

  if (has_xshape_) {
    param_.xshape->Resize(XShapeDims(d));
    // XShape takes x's LoD without the row comparison that the main output goes through.
    if (param_.xshape != param_.x) param_.xshape->set_lod(param_.x->lod());
  }
  return true;
}

bool FlattenContiguousRangeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  param_.out = BindOutput(op_desc, scope, "Out");
  param_.xshape = BindXShape(op_desc, scope, &has_xshape_);
  // Both ends are kept as written; negatives are wrapped during shape inference, against the rank
  // x has then.
  param_.start_axis = Attr<int32_t>(op_desc, "start_axis");
  param_.stop_axis = Attr<int32_t>(op_desc, "stop_axis");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(flatten_op) {
  using morvik::zent::RegisterOperator;
  RegisterOperator<morvik::zent::operators::FlattenOp>("flatten");
  RegisterOperator<morvik::zent::operators::Flatten2Op>("flatten2");
  RegisterOperator<morvik::zent::operators::FlattenContiguousRangeOp>(
      "flatten_contiguous_range");
}
