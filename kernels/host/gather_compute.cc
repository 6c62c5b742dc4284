/*
 * Picks slices of X along one axis by a list of positions. Run reduces X's shape to three extents
 * and switches on X's precision, GatherOf switches on the index precision, and GatherSlices checks
 * and copies with both types fixed. Because the types are found at run time, one class can serve
 * all the registered aliases.
 */
#include "kernels/host/gather_compute.h"

#include <cstring>

#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"
#include "operators/gather_axis.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

constexpr char kIndexText[] =
    "The element of Index must be less than the size of"
    "dim size of axis dim";

// X viewed as [outer, axis_dim, inner].
struct GatherGeometry {
  // The default of 1 is relied on: the axis -1 path in Run does not set outer, so X is treated as
  // a single block.
  int64_t outer{1};
  int64_t axis_dim{1};
  int64_t inner{1};
};

template <typename T, typename I>
void GatherSlices(const TensorZent& x, const TensorZent& index, const GatherGeometry& g,
                  TensorZent* out) {
  CheckHolds<T>(&x, "gather X");
  CheckHolds<I>(&index, "gather Index");
  const I* index_data = index.data<I>();
  const int64_t n = index.numel();
  for (int64_t i = 0; i < n; ++i) CheckIndexAt(index_data, i, g.axis_dim, kIndexText);
  // Out is not resized here. Its element count must already match, or the copies below would not
  // fit the buffer exactly.
  CHECK_EQ(out->numel(), g.outer * n * g.inner)
      << "gather Out " << out->dims() << " does not hold the gathered slices";
  T* o = out->mutable_data<T>();
  if (out->numel() == 0) return;
  const T* xd = x.data<T>();
  const size_t row_bytes = static_cast<size_t>(g.inner) * sizeof(T);
  for (int64_t i = 0; i < g.outer; ++i) {
    // With X [2, 3, 4], axis 1 and Index {2, 0}, blocks start at elements 0 and 12. The first
    // block yields elements 8 to 11, then 0 to 3.
    const T* block = xd + i * g.axis_dim * g.inner;
    // The output pointer advances through both loops and is not reset, so slices land back to
    // back, in index order within each block.
    for (int64_t j = 0; j < n; ++j, o += g.inner) {
      std::memcpy(o, block + static_cast<int64_t>(index_data[j]) * g.inner, row_bytes);
    }
  }
}

template <typename T>
void GatherOf(const TensorZent& x, const TensorZent& index, const GatherGeometry& g,
              TensorZent* out) {
  switch (index.precision()) {
    case PrecisionType::kInt32:
      return GatherSlices<T, int32_t>(x, index, g, out);
    case PrecisionType::kInt64:
      return GatherSlices<T, int64_t>(x, index, g, out);
    default:
      LOG(FATAL) << "Unsupported this index precision: " << PrecisionToStr(index.precision());
  }
}

}  // namespace

void GatherCompute::Run() {
  auto& param = Param();
  const int32_t axis = operators::GatherAxis(param);
  const DDim& x_dims = param.X->dims();
  GatherGeometry g;
  // Here -1 selects the first dim, not the last. Index must then be a plain list, [n] or [n, 1];
  // the other branch puts no limit on its rank.
  if (axis == -1) {
    const DDim& index_dims = param.Index->dims();
    CHECK(index_dims.size() == 1 || (index_dims.size() == 2 && index_dims[1] == 1))
        << "index dims unmatch";
    g.axis_dim = x_dims[0];
    g.inner = x_dims.count(1, static_cast<int>(x_dims.size()));
  } else {
    g.outer = x_dims.count(0, axis);
    g.axis_dim = x_dims[static_cast<size_t>(axis)];
    g.inner = x_dims.count(axis + 1, static_cast<int>(x_dims.size()));
  }
  // The registration binds X with any precision, so this switch is where an unsupported element
  // type is turned away. A new type needs a case here.
  switch (param.X->precision()) {
    case PrecisionType::kFloat:
      return GatherOf<float>(*param.X, *param.Index, g, param.Out);
    case PrecisionType::kInt8:
      return GatherOf<int8_t>(*param.X, *param.Index, g, param.Out);
    case PrecisionType::kInt16:
      return GatherOf<int16_t>(*param.X, *param.Index, g, param.Out);
    case PrecisionType::kInt32:
      return GatherOf<int32_t>(*param.X, *param.Index, g, param.Out);
    case PrecisionType::kInt64:
      return GatherOf<int64_t>(*param.X, *param.Index, g, param.Out);
    default:
      LOG(FATAL) << "unsupport data type: " << PrecisionToStr(param.X->precision());
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(gather_compute) {
  using kernels::host::GatherCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW);
  // The aliases name the declared Index and Axis types; every kernel reads
  // both by their recorded precisions.
  RegisterHostKernel<GatherCompute>("gather", "int32int32", {any, i32, i32, any});
  RegisterHostKernel<GatherCompute>("gather", "int64int64", {any, i64, i64, any});
  // Slots run X, Index, Axis, Out, so the first half of an alias is Index's type and the second
  // half Axis's.
  RegisterHostKernel<GatherCompute>("gather", "int64int32", {any, i64, i32, any});
  RegisterHostKernel<GatherCompute>("gather", "int32int64", {any, i32, i64, any});
}

}  // namespace zent
}  // namespace morvik
