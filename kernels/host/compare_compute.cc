/*
 * Compares two tensors element by element into a bool Out, broadcasting Y, and where needed X, to
 * Out's shape. Run settles Out's extents, PlanCompare picks from the shapes alone one of three
 * ways to pair the elements, and Compare walks the data by that plan. Compare checks no bounds
 * itself, so the plan has to match the buffers it is given. The registrations at the end tie each
 * functor to an operator name, a precision and an alias.
 */
#include "kernels/host/compare_compute.h"

#include <cstdlib>
#include <vector>

#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// How the pairs of a comparison are found: the same positions, Y's block
// repeated inside X (outer x mid x inner), or the general broadcast with
// per-dimension strides over Out's dims (0 where an operand's extent is 1).
struct ComparePlan {
  // kSame is the default, so a plan returned untouched is already complete; the other two kinds
  // need their own fields below.
  enum Kind { kSame, kBlock, kGeneral } kind{kSame};
  int64_t outer{1}, mid{1}, inner{1};
  // Filled for kGeneral only; all three then have Out's rank, which lets Compare index them with
  // one counter.
  std::vector<int64_t> out_dims, x_strides, y_strides;
};

// Extents of `dims` with leading ones up to `rank`, and their strides (0
// for an extent of 1). Fatal when an extent is neither 1 nor Out's.
std::vector<int64_t> BroadcastStrides(const DDim& dims, const std::vector<int64_t>& out,
                                      const char* name) {
  const size_t rank = out.size();
  // The loop below visits `rank` positions, so surplus leading extents of a longer shape would go
  // unnoticed without this check.
  CHECK_LE(dims.size(), rank) << name << " " << dims << " has a higher rank than Out";
  // Example: dims [3, 1] against Out [2, 3, 4] gives {0, 1, 0}, and dims [2, 1, 4] gives {4, 0,
  // 1}.
  std::vector<int64_t> strides(rank, 0);
  int64_t stride = 1;
  for (size_t j = rank; j-- > 0;) {
    // Shapes are aligned at their last dimension: from_end counts back from there, and positions
    // beyond the front of a shorter shape get extent 1.
    const size_t from_end = rank - 1 - j;
    const int64_t extent = from_end < dims.size() ? dims[dims.size() - 1 - from_end] : 1;
    CHECK(extent == 1 || extent == out[j])
        << name << " " << dims << " does not broadcast to Out " << DDim(out);
    // Leaving 0 for an extent of 1 makes a step along that dimension read the same element again,
    // which is the broadcast itself.
    if (extent != 1) strides[j] = stride;
    stride *= extent;
  }
  return strides;
}

// Tries the plans from the simplest to the most general: equal element counts, then Y as one
// contiguous run of X's dimensions, then strides. `param_axis` is the dimension of X where Y
// starts, with -1 meaning that it is derived from the ranks.
ComparePlan PlanCompare(const DDim& x, const DDim& y, int32_t param_axis, const DDim& out) {
  ComparePlan plan;
  const int64_t nx = x.Product(), ny = y.Product(), nout = out.Product();
  // Only element counts are compared here, so shapes such as [6] and [2, 3] pair up position by
  // position when Out also has 6 elements.
  if (nx == ny && nout == nx) return plan;
  const int64_t rx = static_cast<int64_t>(x.size()), ry = static_cast<int64_t>(y.size());
  // The default axis uses Y's full rank, before trailing ones are dropped, so X [2, 3, 4, 5] with
  // Y [3, 4, 1] gives axis 1 and then the run [3, 4].
  int64_t axis = param_axis == -1 ? std::abs(rx - ry) : param_axis;
  std::vector<int64_t> ty = y.Vectorize();
  while (!ty.empty() && ty.back() == 1) ty.pop_back();
  // A single-element Y matches no particular dimension. An empty run placed after X's last
  // dimension turns all of X into the outer part, each element compared with y[0].
  if (ny == 1 || ty.empty()) {
    axis = rx;
    ty.clear();
  }
  const int64_t len = static_cast<int64_t>(ty.size());
  const bool fits = axis >= 0 && axis + len <= rx;
  // An explicit axis that pushes Y past X's rank is fatal. A derived one, as when Y has the higher
  // rank, falls through to the general plan.
  CHECK(fits || param_axis == -1) << "axis " << param_axis << " places Y " << y << " outside X "
                                  << x;
  // The block plan writes Out at X's own offsets, so it needs as many elements in Out as in X; if
  // X itself must be repeated, it does not apply.
  bool mismatch = !fits || nout != nx;
  if (!mismatch) {
    for (int64_t i = 0; i < len; ++i) {
      // An extent of 1 inside Y's run facing a larger one in X also counts as a mismatch, since a
      // contiguous block cannot repeat in its middle.
      if (x[static_cast<size_t>(axis + i)] != ty[static_cast<size_t>(i)]) mismatch = true;
    }
  }
  if (!mismatch) {
    // For X [2, 3, 4, 5] and the run [3, 4] at axis 1 this yields outer 2, mid 12 and inner 5,
    // whose product is X's 120 elements.
    plan.kind = ComparePlan::kBlock;
    plan.outer = x.count(0, static_cast<int>(axis));
    plan.mid = DDim(ty).Product();
    plan.inner = x.count(static_cast<int>(axis + len), static_cast<int>(rx));
    return plan;
  }
  plan.kind = ComparePlan::kGeneral;
  plan.out_dims = out.Vectorize();
  // Both operands are checked against Out here, so an extent that is neither 1 nor Out's ends in a
  // fatal error, not a read out of range.
  plan.x_strides = BroadcastStrides(x, plan.out_dims, "X");
  plan.y_strides = BroadcastStrides(y, plan.out_dims, "Y");
  return plan;
}

// F is named by the caller and T follows from its Element. `n` is the number of outputs for the
// same and general plans; the block plan takes its bounds from outer, mid and inner.
template <typename F, typename T = typename F::Element>
void Compare(const ComparePlan& plan, int64_t n, const T* x, const T* y, bool* out) {
  const F f;
  if (plan.kind == ComparePlan::kSame) {
    for (int64_t i = 0; i < n; ++i) out[i] = f(x[i], y[i]);
  } else if (plan.kind == ComparePlan::kBlock) {
    for (int64_t i = 0; i < plan.outer; ++i) {
      for (int64_t j = 0; j < plan.mid; ++j) {
        // With mid 12 and inner 5, i = 1 and j = 2 give base (12 + 2) * 5 = 70, so positions 70 to
        // 74 of X are all compared with y[2].
        const int64_t base = (i * plan.mid + j) * plan.inner;
        for (int64_t k = 0; k < plan.inner; ++k) out[base + k] = f(x[base + k], y[j]);
      }
    }
  } else {
    const size_t r = plan.out_dims.size();
    // The running index and the two offsets change together, which avoids recomputing an offset
    // from all dimensions for each output.
    std::vector<int64_t> index(r, 0);
    int64_t xo = 0, yo = 0;
    for (int64_t p = 0; p < n; ++p) {
      out[p] = f(x[xo], y[yo]);
      // Odometer over Out's dims, last fastest; the offsets follow.
      for (size_t j = r; j-- > 0;) {
        ++index[j];
        xo += plan.x_strides[j];
        yo += plan.y_strides[j];
        // No carry is needed while the index stays within the extent; otherwise the offsets are
        // wound back to the start of this dimension and the next slower one advances. For Out [2,
        // 3] and an X stride of {0, 1}, the fourth output reads x[0] again.
        if (index[j] < plan.out_dims[j]) break;
        xo -= plan.x_strides[j] * index[j];
        yo -= plan.y_strides[j] * index[j];
        index[j] = 0;
      }
    }
  }
}

}  // namespace

// T comes from the functor and not from P, so a kernel registered under one precision can read
// operands of another type.
template <PrecisionType P, typename Functor>
void CompareCompute<P, Functor>::Run() {
  using T = typename Functor::Element;
  operators::CompareParam& param = this->Param();
  CheckHolds<T>(param.X, "X");
  CheckHolds<T>(param.Y, "Y");
  // An extent the shape inference left open (0 against 1) is 0.
  DDim out_dims = param.Out->dims();
  bool open = false;
  for (int64_t& d : out_dims.data()) {
    if (d < 0) {
      d = 0;
      open = true;
    }
  }
  // The corrected extents must be stored before mutable_data is called and before planning, since
  // both the allocation and the element counts depend on them.
  if (open) param.Out->Resize(out_dims);
  const ComparePlan plan = PlanCompare(param.X->dims(), param.Y->dims(), param.axis, out_dims);
  bool* out = param.Out->template mutable_data<bool>();
  // In the same and block plans Out has as many elements as X; only the general plan can have
  // more.
  const int64_t n = plan.kind == ComparePlan::kGeneral ? out_dims.Product() : param.X->numel();
  Compare<Functor>(plan, n, param.X->template data<T>(), param.Y->template data<T>(), out);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(compare_compute) {
  using kernels::host::CompareCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  namespace h = kernels::host;
  constexpr PrecisionType kF = PrecisionType::kFloat;
  constexpr PrecisionType kI32 = PrecisionType::kInt32;
  constexpr PrecisionType kI64 = PrecisionType::kInt64;
  const KernelBindingType f32 = HostTensor(kF);
  const KernelBindingType i32 = HostTensor(kI32);
  const KernelBindingType i64 = HostTensor(kI64);
  const KernelBindingType b = HostTensor(PrecisionType::kBool);
  // Within an operator each pairing of precision and alias occurs once. Integer comparisons
  // registered under kFloat therefore carry an alias of their own, while those under their own
  // integer precision use "def".
  RegisterHostKernel<CompareCompute<kF, h::EqualFunctor<float>>>("equal", "def", {f32, f32, b});
  RegisterHostKernel<CompareCompute<kI64, h::EqualFunctor<int64_t>>>("equal", "def", {i64, i64, b});
  RegisterHostKernel<CompareCompute<kF, h::EqualFunctor<int64_t>>>("equal", "int64", {i64, i64, b});
  RegisterHostKernel<CompareCompute<kI32, h::EqualFunctor<int32_t>>>("equal", "def", {i32, i32, b});
  RegisterHostKernel<CompareCompute<kF, h::EqualFunctor<int32_t>>>("equal", "int32", {i32, i32, b});
  RegisterHostKernel<CompareCompute<kF, h::NotEqualFunctor<float>>>("not_equal", "def",
                                                                    {f32, f32, b});
  RegisterHostKernel<CompareCompute<kF, h::NotEqualFunctor<int32_t>>>("not_equal", "int32",
                                                                      {i32, i32, b});
  RegisterHostKernel<CompareCompute<kF, h::NotEqualFunctor<int64_t>>>("not_equal", "int64",
                                                                      {i64, i64, b});
  RegisterHostKernel<CompareCompute<kF, h::LessThanFunctor<float>>>("less_than", "def",
                                                                    {f32, f32, b});
  RegisterHostKernel<CompareCompute<kI32, h::LessThanFunctor<int32_t>>>("less_than", "def",
                                                                        {i32, i32, b});
  RegisterHostKernel<CompareCompute<kF, h::LessThanFunctor<int32_t>>>("less_than", "int32",
                                                                      {i32, i32, b});
  RegisterHostKernel<CompareCompute<kI64, h::LessThanFunctor<int64_t>>>("less_than", "def",
                                                                        {i64, i64, b});
  RegisterHostKernel<CompareCompute<kF, h::LessThanFunctor<int64_t>>>("less_than", "int64",
                                                                      {i64, i64, b});
  RegisterHostKernel<CompareCompute<kF, h::LessEqualFunctor<float>>>("less_equal", "def",
                                                                     {f32, f32, b});
  RegisterHostKernel<CompareCompute<kI64, h::LessEqualFunctor<int64_t>>>("less_equal", "def",
                                                                         {i64, i64, b});
  RegisterHostKernel<CompareCompute<kF, h::LessEqualFunctor<int64_t>>>("less_equal", "int64",
                                                                       {i64, i64, b});
  RegisterHostKernel<CompareCompute<kF, h::LessEqualFunctor<int32_t>>>("less_equal", "int32",
                                                                       {i32, i32, b});
  RegisterHostKernel<CompareCompute<kF, h::GreaterThanFunctor<float>>>("greater_than", "def",
                                                                       {f32, f32, b});
  // On bool operands x > y holds only for true against false.
  RegisterHostKernel<CompareCompute<kF, h::GreaterThanFunctor<bool>>>("greater_than", "def_bool",
                                                                      {b, b, b});
  RegisterHostKernel<CompareCompute<kF, h::GreaterThanFunctor<int32_t>>>(
      "greater_than", "def_int32", {i32, i32, b});
  RegisterHostKernel<CompareCompute<kI64, h::GreaterThanFunctor<int64_t>>>("greater_than", "def",
                                                                           {i64, i64, b});
  RegisterHostKernel<CompareCompute<kF, h::GreaterThanFunctor<int64_t>>>(
      "greater_than", "def_int64", {i64, i64, b});
  RegisterHostKernel<CompareCompute<kF, h::GreaterEqualFunctor<float>>>("greater_equal", "def",
                                                                        {f32, f32, b});
  RegisterHostKernel<CompareCompute<kF, h::GreaterEqualFunctor<int64_t>>>(
      "greater_equal", "def_int64", {i64, i64, b});
  RegisterHostKernel<CompareCompute<kF, h::GreaterEqualFunctor<int32_t>>>(
      "greater_equal", "def_int32", {i32, i32, b});
}

}  // namespace zent
}  // namespace morvik
