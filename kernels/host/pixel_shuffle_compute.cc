#include "kernels/host/pixel_shuffle_compute.h"

#include <limits>

#include "kernels/operand_checks.h"
#include "operators/params/pixel_shuffle.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

ShuffleGeometry CheckShuffle(const operators::PixelShuffleParam& p) {
  const int64_t r = p.upscale_factor;
  CHECK_GT(r, 0) << "pixel_shuffle: upscale_factor " << r << " gives no extents";
  const DDim& x = p.x->dims();
  const DDim& out = p.output->dims();
  CHECK_EQ(x.size(), 4u) << "pixel_shuffle: X must be 4-D, not " << x;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  for (size_t i = 0; i < 4; ++i) CHECK(x[i] >= 0 && x[i] <= kMax) << "pixel_shuffle: X " << x;
  CHECK(x[1] % (r * r) == 0 && out == DDim({x[0], x[1] / (r * r), x[2] * r, x[3] * r}))
      << "pixel_shuffle: Out " << out << " is not X " << x << " shuffled by " << r;
  CHECK(out[0] * out[1] <= kMax && out[2] <= kMax && out[3] <= kMax)
      << "pixel_shuffle: Out " << out << " is too large";
  CheckHolds<float>(p.x, "pixel_shuffle X");
  return {static_cast<int>(x[0]), static_cast<int>(x[2]),   static_cast<int>(x[3]),
          static_cast<int>(out[1]), static_cast<int>(out[2]), static_cast<int>(out[3]),
          static_cast<int>(r)};
}

void PixelShuffleCompute::Run() {
  operators::PixelShuffleParam& p = Param();
  const ShuffleGeometry g = CheckShuffle(p);
  float* out = p.output->mutable_data<float>();
  const float* in = p.x->data<float>();
  const int64_t plane = int64_t{g.h_out} * g.w_out;
  for (int64_t k = 0; k < int64_t{g.n} * g.c_out; ++k) {
    float* dst = out + k * plane;
    for (int j = 0; j < g.r; ++j) {
      for (int i = 0; i < g.r; ++i) {
        for (int y = 0; y < g.h; ++y) {
          for (int x = 0; x < g.w; ++x) {
            dst[(int64_t{y} * g.r + j) * g.w_out + int64_t{x} * g.r + i] = *in++;
          }
        }
      }
    }
  }
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
