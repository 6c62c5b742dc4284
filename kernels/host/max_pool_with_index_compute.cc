/*
 * Max-pools the last two axes of a 4-D float tensor and records where in the input plane each
 * maximum was found. Run checks the shapes and visits planes, output rows and output columns,
 * while Window turns an output coordinate into an input range on each axis. The output size is
 * read from Out's dims, so Out and Mask must have their shapes before Run.
 */
#include "kernels/host/max_pool_with_index_compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"
#include "operators/params/pool.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// [start, end) of output cell i along an axis of `in` input and `out`
// output cells: the even split when adaptive, else the window of `k` at
// stride `s` after `pad`, clipped to the axis.
void Window(int64_t i, int64_t in, int64_t out, int64_t k, int64_t s, int64_t pad, bool adaptive,
            int64_t* start, int64_t* end) {
  if (adaptive) {
    // Start rounds down and end rounds up, so neighbouring windows may overlap: 5 inputs over 3
    // outputs give cell 0 [0, 2) and cell 1 [1, 4). The min keeps the end on the axis whatever the
    // rounding.
    const double inv = 1.0 / static_cast<double>(out);
    *start = arm_semantics::SaturatingCast<int64_t>(std::floor(static_cast<double>(i * in) * inv));
    *end = std::min(
        in, arm_semantics::SaturatingCast<int64_t>(std::ceil(static_cast<double>((i + 1) * in) * inv)));
    return;
  }
  // The end is taken from the unclipped begin, so padding shortens a window and does not shift it:
  // k = 3, s = 2, pad = 1 give [0, 2) for cell 0 and [1, 4) for cell 1.
  const int64_t begin = i * s - pad;
  *end = std::min(begin + k, in);
  *start = std::max<int64_t>(begin, 0);
}

}  // namespace

void MaxPoolWithIndexCompute::Run() {
  operators::PoolParam p = Param();
  if (p.ksize.size() != 2) LOG(FATAL) << "MaxPoolWithIndex op only supports 2D input for now.";
  CHECK(p.strides.size() >= 2 && p.paddings != nullptr && p.paddings->size() >= 2)
      << "max_pool2d_with_index: strides and paddings need an entry per spatial axis";
  const DDim& x = p.x->dims();
  const DDim& o = p.output->dims();
  CHECK_EQ(x.size(), 4u) << "max_pool2d_with_index: X must be 4-D, not " << x;
  CHECK(o.size() == 4 && o[0] == x[0] && o[1] == x[1] && p.mask->dims() == o)
      << "max_pool2d_with_index: Out " << o << " and Mask " << p.mask->dims()
      << " do not pool X " << x;
  CheckHolds<float>(p.x, "max_pool2d_with_index X");
  float* out = p.output->mutable_data<float>();
  float* mask = p.mask->mutable_data<float>();
  const float* in = p.x->data<float>();
  const int64_t in_h = x[2], in_w = x[3], out_h = o[2], out_w = o[3];
  const int64_t kh = p.ksize[0], kw = p.ksize[1];
  const int64_t sh = p.strides[0], sw = p.strides[1];
  const int64_t ph = (*p.paddings)[0], pw = (*p.paddings)[1];
  // Batch and channel are folded into one index, which the check of o[0] and o[1] against X
  // allows.
  for (int64_t plane = 0; plane < o[0] * o[1]; ++plane) {
    const float* src = in + plane * in_h * in_w;
    for (int64_t oy = 0; oy < out_h; ++oy) {
      int64_t y0, y1;
      Window(oy, in_h, out_h, kh, sh, ph, p.adaptive, &y0, &y1);
      for (int64_t ox = 0; ox < out_w; ++ox) {
        int64_t x0, x1;
        Window(ox, in_w, out_w, kw, sw, pw, p.adaptive, &x0, &x1);
        float value = -std::numeric_limits<float>::max();
        int64_t index = -1;
        for (int64_t y = y0; y < y1; ++y) {
          for (int64_t xx = x0; xx < x1; ++xx) {
            const float v = src[y * in_w + xx];
            if (value < v) {
              value = v;
              // The position counts from the start of the plane, not of the tensor: row 2, column
              // 3 of a plane 5 wide is 13.
              index = y * in_w + xx;
            }
          }
        }
        const int64_t cell = (plane * out_h + oy) * out_w + ox;
        out[cell] = value;
        // A float holds whole numbers exactly up to 2^24, so positions within that range are
        // stored unchanged.
        mask[cell] = static_cast<float>(index);
      }
    }
  }
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik

// Stands outside the namespaces, hence the full names. The three bindings share one float type
// because Mask is written as floats too.
MORVIK_REGISTER_KERNELS(max_pool_with_index_compute) {
  using morvik::zent::kernels::host::HostTensor;
  const morvik::zent::KernelBindingType t = HostTensor(morvik::zent::PrecisionType::kFloat,
                                                       morvik::zent::DataLayoutType::kNCHW);
  morvik::zent::kernels::host::RegisterHostKernel<
      morvik::zent::kernels::host::MaxPoolWithIndexCompute>("max_pool2d_with_index", "fp32",
                                                            {t, t, t});
}
