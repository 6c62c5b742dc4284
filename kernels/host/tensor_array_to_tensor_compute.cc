/*
 * Joins the tensors of an array into one output, along a new axis or an existing one. Run settles
 * the axis, records an extent per element in OutIndex, then picks the Join instance by the
 * precision of the first element. Join compares the elements with the first one and Out with the
 * joined dims before it copies any bytes. The array is cleared last, because the index loop and
 * Join still read it.
 */
#include "kernels/host/tensor_array_to_tensor_compute.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// Joins the elements as T: every element must match the first one in
// precision and shape (all dims when stacking, all but the axis when
// concatenating) and hold its elements, and Out must have the joined dims.
template <typename T>
void Join(const TensorArray& array, bool use_stack, int64_t axis, TensorZent* out) {
  const DDim& first = array.front().dims();
  const int64_t rank = static_cast<int64_t>(first.size());
  const int64_t n = static_cast<int64_t>(array.size());
  std::vector<int64_t> joined = first.Vectorize();
  // Stacking inserts the element count as a new extent: three elements of {2, 4} on axis 1 give
  // {2, 3, 4}. Concatenation starts the axis at 0 and lets the loop below sum it: {2, 3} and {2,
  // 5} on axis 1 give {2, 8}.
  if (use_stack) {
    joined.insert(joined.begin() + axis, n);
  } else {
    joined[axis] = 0;
  }
  for (const TensorZent& t : array) {
    CHECK(t.precision() == array.front().precision())
        << "tensor_array_to_tensor: elements of different precisions";
    // Ranks are compared before extents, because the next loop indexes t.dims() up to the first
    // element's rank.
    CHECK_EQ(static_cast<int64_t>(t.dims().size()), rank)
        << "tensor_array_to_tensor: elements of different ranks";
    for (int64_t j = 0; j < rank; ++j) {
      if (!use_stack && j == axis) continue;
      CHECK_EQ(t.dims()[j], first[j]) << "tensor_array_to_tensor: element " << t.dims()
                                      << " does not match the first element " << first;
    }
    if (!use_stack) joined[axis] += t.dims()[axis];
    CheckHolds<T>(&t, "tensor_array_to_tensor X element");
  }
  // Out is not resized here, so its dims must already equal the joined ones when Run starts.
  CHECK(out->dims() == DDim(joined)) << "tensor_array_to_tensor: Out is " << out->dims()
                                     << " where the elements join to " << DDim(joined);
  // Offsets below are counted in elements and scaled by elem, since dst and the sources are byte
  // pointers.
  char* dst = reinterpret_cast<char*>(out->template mutable_data<T>());
  const size_t elem = sizeof(T);
  if (use_stack) {
    const int64_t pre = first.count(0, static_cast<int>(axis));
    const int64_t post = first.count(static_cast<int>(axis), static_cast<int>(rank));
    if (post == 0) return;
    for (int64_t j = 0; j < pre; ++j) {
      for (int64_t k = 0; k < n; ++k) {
        // Slice j of element k lands after the j full groups of n slices. With three {2, 4}
        // elements on axis 1, post is 4, and j = 1, k = 2 copies from element offset 4 to (1 * 3 +
        // 2) * 4 = 20.
        std::memcpy(dst + static_cast<size_t>((j * n + k) * post) * elem,
                    array[k].template data<char>() + static_cast<size_t>(j * post) * elem,
                    static_cast<size_t>(post) * elem);
      }
    }
    return;
  }
  const int64_t pre = first.count(0, static_cast<int>(axis));
  const int64_t post = first.count(static_cast<int>(axis + 1), static_cast<int>(rank));
  const int64_t total = joined[axis];
  int64_t offset = 0;
  // Each element fills its own band of the axis, starting at offset, in all pre outer rows. For
  // {2, 3} and {2, 5} on axis 1, total is 8 and the second element has offset 3, so its row 1 goes
  // from source position 5 to 8 + 3 = 11.
  for (int64_t k = 0; k < n; ++k) {
    const int64_t len = array[k].dims()[axis];
    const size_t block = static_cast<size_t>(post * len) * elem;
    for (int64_t j = 0; j < pre; ++j) {
      // An empty block leaves nothing to copy, and memcpy must not be given a null pointer even
      // for size 0.
      if (block == 0) break;
      std::memcpy(dst + static_cast<size_t>(j * post * total + offset * post) * elem,
                  array[k].template data<char>() + static_cast<size_t>(j) * block, block);
    }
    offset += len;
  }
}

}  // namespace

void TensorArrayToTensorCompute::Run() {
  auto& param = Param();
  TensorArray& array = *param.X;
  CHECK(!array.empty()) << "Inputs(X) should not be empty.";
  const int64_t n = static_cast<int64_t>(array.size());
  const int64_t rank = static_cast<int64_t>(array.front().dims().size());
  const int32_t attr = param.axis;
  int64_t axis = attr;
  // Stacking has rank + 1 places for the new axis, so a negative value wraps by rank + 1: for rank
  // 2, -1 becomes 2, a new last axis. Concatenation does not wrap, and a negative axis is fatal
  // there.
  if (param.use_stack) {
    if (axis < 0) axis += rank + 1;
    CHECK(axis >= 0 && axis <= rank) << "tensor_array_to_tensor: stacking axis " << attr
                                     << " outside the rank " << rank;
  } else {
    CHECK(axis >= 0 && axis < rank) << "tensor_array_to_tensor: concatenation axis " << attr
                                    << " outside the rank " << rank;
  }

  CHECK_GE(param.OutIndex->numel(), n) << "tensor_array_to_tensor: OutIndex has fewer entries "
                                          "than the array";
  float* index = param.OutIndex->mutable_data<float>();
  for (int64_t i = 0; i < n; ++i) {
    const DDim& d = array[i].dims();
    // Stacking on axis == rank finds no such extent in the elements, so 1 is recorded. The size
    // test also covers an element of lower rank, which Join rejects only later.
    index[i] = axis < static_cast<int64_t>(d.size()) ? static_cast<float>(d[axis]) : 1.f;
  }

  switch (array.front().precision()) {
    case PrecisionType::kFloat:
      Join<float>(array, param.use_stack, axis, param.Out);
      break;
    case PrecisionType::kInt32:
      Join<int32_t>(array, param.use_stack, axis, param.Out);
      break;
    case PrecisionType::kInt64:
      Join<int64_t>(array, param.use_stack, axis, param.Out);
      break;
    case PrecisionType::kFP64:
      Join<double>(array, param.use_stack, axis, param.Out);
      break;
    default:
      LOG(FATAL) << "unsupported input(x) type:" << static_cast<int>(array.front().precision());
  }
  // array refers to the parameter's own array, so the caller's elements are gone afterwards;
  // another Run needs it refilled or stops at the check for an empty array.
  array.clear();
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(tensor_array_to_tensor_compute) {
  using kernels::host::HostTensor;
  kernels::host::RegisterHostKernel<kernels::host::TensorArrayToTensorCompute>(
      "tensor_array_to_tensor", "def",
      {TensorListTypeOf(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW),
       HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW),
       HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW)});
}

}  // namespace zent
}  // namespace morvik
