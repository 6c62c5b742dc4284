/*
 * Both kernels view X as pre x n x post around the chosen axis, check Out against that view and
 * hand the arithmetic to the math backend. LinesOf does the axis handling and range checks for
 * both, so it has to run before a backend call.
 */
#include "kernels/host/norm_compute.h"

#include <cstdint>
#include <limits>

#include "backends/host/math/norm.h"
#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// A line is the n values along the axis, and there are pre * post of them.
struct Lines {
  int pre;
  int n;
  int post;
};

// The pre x n x post view of X along axis (negative counts from the end).
Lines LinesOf(const TensorZent& x, int axis, const char* what) {
  const DDim& dims = x.dims();
  const int rank = static_cast<int>(dims.size());
  CHECK(axis >= -rank && axis < rank)
      << what << ": axis " << axis << " outside the rank " << rank << " of X";
  if (axis < 0) axis += rank;
  const int64_t pre = dims.count(0, axis);
  const int64_t post = dims.count(axis + 1, rank);
  // The factors are stored as int, so each is checked before it is narrowed.
  constexpr int64_t kIntMax = std::numeric_limits<int>::max();
  CHECK(pre <= kIntMax && dims[axis] <= kIntMax && post <= kIntMax)
      << what << ": X " << dims << " too large";
  return {static_cast<int>(pre), static_cast<int>(dims[axis]), static_cast<int>(post)};
}

}  // namespace

void NormCompute::Run() {
  auto& param = Param();
  CheckHolds<float>(param.X, "norm X");
  const Lines l = LinesOf(*param.X, param.axis, "norm");
  CHECK_EQ(param.Out->numel(), param.X->numel()) << "norm: Out must be shaped like X";
  float* out = param.Out->mutable_data<float>();
  zent::host::math::norm_func(param.X->data<float>(), l.pre, l.n, l.post, out, param.epsilon);
}

void PNormCompute::Run() {
  auto& param = Param();
  CheckHolds<float>(param.X, "p_norm X");
  Lines l = LinesOf(*param.X, param.axis, "p_norm");
  // The whole tensor becomes a single line, so Out must hold one value. The axis has been checked
  // by then and must be valid even though it is not used.
  if (param.asvector) {
    CHECK_LE(param.X->numel(), std::numeric_limits<int>::max()) << "p_norm: X too large";
    l = {1, static_cast<int>(param.X->numel()), 1};
  }
  // The product is taken in 64 bits because two int factors can overflow an int.
  CHECK_EQ(param.Out->numel(), static_cast<int64_t>(l.pre) * l.post)
      << "p_norm: Out must hold one value per line";
  float* out = param.Out->mutable_data<float>();
  zent::host::math::p_norm(param.X->data<float>(), l.pre, l.n, l.post, out, param.porder,
                           param.epsilon);
}

MORVIK_REGISTER_KERNELS(norm_compute) {
  const KernelBindingType t = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  RegisterHostKernel<NormCompute>("norm", "def", {t, t, t});
  RegisterHostKernel<PNormCompute>("p_norm", "def", {t, t});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
