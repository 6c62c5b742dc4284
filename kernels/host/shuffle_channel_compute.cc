#include "kernels/host/shuffle_channel_compute.h"

#include <cstdint>
#include <cstring>

#include "kernels/operand_checks.h"
#include "operators/params/shape.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Source channel i * group_col + j of one image goes to channel
// j * group_row + i.
template <typename T>
void ShuffleChannelRows(T* dst, const T* src, int64_t group_row, int64_t group_col, int64_t len) {
  for (int64_t i = 0; i < group_row; ++i) {
    for (int64_t j = 0; j < group_col; ++j) {
      std::memcpy(dst + (j * group_row + i) * len, src + (i * group_col + j) * len,
                  static_cast<size_t>(len) * sizeof(T));
    }
  }
}

}  // namespace

template <typename T, TargetType Target, PrecisionType P>
void ShuffleChannelCompute<T, Target, P>::Run() {
  const operators::ShuffleChannelParam& param = this->Param();
  const DDim& dims = param.X->dims();
  CHECK_EQ(dims.size(), 4u) << "shuffle_channel needs a 4-D input, got " << dims;
  const int64_t group = param.group;
  CHECK_GE(group, 1) << "shuffle_channel group";
  const int64_t channels = dims[1];
  CHECK_EQ(channels % group, 0) << "shuffle_channel: group " << group
                                << " does not divide the channels of " << dims;
  T* out = param.Out->template mutable_data<T>();
  CheckHolds<T>(param.X, "X");
  const T* x = param.X->template data<T>();
  const int64_t plane = dims[2] * dims[3];
  const int64_t image = channels * plane;
  for (int64_t n = 0; n < dims[0]; ++n) {
    ShuffleChannelRows(out + n * image, x + n * image, group, channels / group, plane);
  }
}

template class ShuffleChannelCompute<float, TargetType::kHost, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(shuffle_channel_compute) {
  const KernelBindingType t = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  RegisterHostKernel<ShuffleChannelCompute<float, TargetType::kHost, PrecisionType::kFloat>>(
      "shuffle_channel", "def", {t, t});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
