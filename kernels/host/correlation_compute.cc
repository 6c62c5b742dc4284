/*
 * Correlates two feature maps of equal shape, producing one output channel per displacement. Run
 * validates the shapes, clears Output, then for each output position sums products over a window
 * and all channels and scales the sum. Output's height and width are taken as already set on the
 * tensor; only its rank, batch and channel count are checked.
 */
#include "kernels/host/correlation_compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void CorrelationCompute<T>::Run() {
  const operators::CorrelationParam& param = this->Param();
  const TensorZent* in1 = param.input1;
  const TensorZent* in2 = param.input2;
  TensorZent* output = param.output;
  CHECK(param.kernel_size >= 1 && param.stride1 >= 1 && param.stride2 >= 1)
      << "correlation: kernel_size " << param.kernel_size << ", stride1 " << param.stride1
      << " and stride2 " << param.stride2 << " must be 1 or more";
  const DDim& dims = in1->dims();
  CHECK_EQ(dims.size(), 4UL) << "correlation: Input1 " << dims << " must be [N, C, H, W]";
  CHECK(in2->dims() == dims) << "correlation: Input2 " << in2->dims() << " must be Input1's "
                             << dims;
  CheckHolds<T>(in1, "correlation Input1");
  CheckHolds<T>(in2, "correlation Input2");
  const int64_t kr = (param.kernel_size - 1) / 2;
  // max_displacement 4 with stride2 2 gives d = 2 and a grid of 5, hence 25 output channels.
  const int64_t d = param.max_displacement / param.stride2;
  const int64_t grid = 2 * d + 1;
  const DDim& out_dims = output->dims();
  CHECK(out_dims.size() == 4 && out_dims[0] == dims[0] &&
        (d < 0 || out_dims[1] == grid * grid))
      << "correlation: Output " << out_dims << " must hold " << grid * grid
      << " channels per image of Input1 " << dims;
  const int64_t channels = dims[1], height = dims[2], width = dims[3];
  const int64_t out_c = out_dims[1], out_h = out_dims[2], out_w = out_dims[3];
  T* out = output->mutable_data<T>();
  std::fill(out, out + output->numel(), T(0));
  // A negative d means an empty displacement grid; Output is then left filled with zeros.
  if (d < 0) return;
  const T* x1 = in1->data<T>();
  const T* x2 = in2->data<T>();
  const T norm =
      T(1) / static_cast<T>(static_cast<int64_t>(param.kernel_size) * param.kernel_size * channels);
  const int64_t plane = height * width;
  const auto inside = [](int64_t v, int64_t size) { return v >= 0 && v < size; };
  for (int64_t b = 0; b < out_dims[0]; ++b) {
    const T* img1 = x1 + b * channels * plane;
    const T* img2 = x2 + b * channels * plane;
    for (int64_t i = 0; i < out_h; ++i) {
      for (int64_t j = 0; j < out_w; ++j) {
        // Maps an output position to the window's centre in Input1. With pad_size 0, i = 0 lands
        // on max_displacement + kr, the first row whose displaced windows all start inside the
        // map.
        const int64_t y1 = (i - param.pad_size) * param.stride1 + param.max_displacement + kr;
        const int64_t x1c = (j - param.pad_size) * param.stride1 + param.max_displacement + kr;
        for (int64_t p = -d; p <= d; ++p) {
          for (int64_t q = -d; q <= d; ++q) {
            // Displacements are numbered row by row: for d = 2, p = -1 and q = 2 give channel 1 *
            // 5 + 4 = 9.
            const int64_t tc = (p + d) * grid + (q + d);
            const int64_t y2 = y1 + p * param.stride2;
            const int64_t x2c = x1c + q * param.stride2;
            T acc = 0;
            for (int64_t kh = -kr; kh <= kr; ++kh) {
              // A row is skipped if it leaves either map, while the divisor stays the full window,
              // so sums near the border are not scaled up.
              if (!inside(y1 + kh, height) || !inside(y2 + kh, height)) continue;
              for (int64_t kw = -kr; kw <= kr; ++kw) {
                if (!inside(x1c + kw, width) || !inside(x2c + kw, width)) continue;
                const T* a = img1 + (y1 + kh) * width + (x1c + kw);
                const T* c = img2 + (y2 + kh) * width + (x2c + kw);
                // Channels of one pixel lie a whole plane apart, so both pointers stay at channel
                // 0 and are indexed by ch * plane.
                for (int64_t ch = 0; ch < channels; ++ch) {
                  acc = std::fma(c[ch * plane], a[ch * plane], acc);
                }
              }
            }
            out[((b * out_c + tc) * out_h + i) * out_w + j] = acc * norm;
          }
        }
      }
    }
  }
}

// The member template is defined in this source file, so the float version is instantiated here
// for other users of the header.
template class CorrelationCompute<float>;

MORVIK_REGISTER_KERNELS(correlation_compute) {
  const KernelBindingType t = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  RegisterHostKernel<CorrelationCompute<float>>("correlation", "def", {t, t, t});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
