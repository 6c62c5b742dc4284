#include "kernels/host/write_back_compute.h"

#include <vector>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

bool OnCpu(TargetType t) {
  return t == TargetType::kHost || t == TargetType::kX86 || t == TargetType::kARM;
}

// Makes `dst` the twin of `src`: sharing its buffer or a deep copy.
void RunImplement(const TensorZent& src, TensorZent* dst, bool share) {
  if (OnCpu(src.target()) && OnCpu(dst->target())) {
    if (share) {
      dst->ShareBufferWith(src);
    } else {
      dst->CopyDataFrom(src);
    }
  } else if (src.target() == TargetType::kVRX || dst->target() == TargetType::kVRX) {
    // The accelerator's own copies hand these tensors over.
  } else {
    LOG(INFO) << "Not support copy x_target(" << TargetToStr(src.target()) << ") to y_target("
              << TargetToStr(dst->target()) << ").";
  }
}

bool HoldsNoData(const TensorZent& t) { return !t.IsInitialized(); }

}  // namespace

void WriteBackCompute::Run() {
  operators::WriteBackParam& param = Param();
  if (!param.tensor_array_copy) {
    RunImplement(*param.x, param.y, false);
    return;
  }
  TensorArray& xs = *param.array_x;
  TensorArray& ys = *param.array_y;
  // The last position the destination had is filled back into the source
  // when the source has that position and holds nothing there.
  const size_t n = ys.size();
  if (n > 0 && n <= xs.size() && HoldsNoData(xs[n - 1])) RunImplement(ys[n - 1], &xs[n - 1], true);
  ys.resize(xs.size());
  for (size_t i = 0; i < xs.size(); ++i) {
    if (HoldsNoData(ys[i])) RunImplement(xs[i], &ys[i], true);
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(write_back_compute) {
  const KernelBindingType t = TensorTypeOf(TargetType::kAny, PrecisionType::kAny,
                                           DataLayoutType::kAny);
  const KernelBindingType list = TensorListTypeOf(TargetType::kAny, PrecisionType::kAny,
                                                  DataLayoutType::kAny);
  kernels::host::RegisterHostKernel<kernels::host::WriteBackCompute>(
      "write_back", "write_back", {t, t, list, list, t, list});
}

}  // namespace zent
}  // namespace morvik
