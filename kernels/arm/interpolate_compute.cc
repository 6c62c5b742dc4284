/*
 * Resizes the height and width of NCHW images, treating every channel of every image as an
 * independent plane. Each launch reads the extents of X, settles the output size from the
 * attributes and optional tensors, resizes Out and then fills it. RunInterpolate gathers the size
 * sources and leaves their ranking to math::interpolate_output_size, whereas interpolate_v2 ranks
 * them itself and derives its own ratios. The output size must be final before ResizeOut, since
 * that call fixes the storage that the resize writes to.
 */
#include "kernels/arm/interpolate_compute.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "backends/arm/math/interpolate/interpolate.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/interpolate.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;
using operators::InterpolateParam;

namespace {

// Extents of X as 32-bit values, planes = batch * channels.
struct InputPlanes {
  int n, c, h, w, planes;
};

// The rank is checked before the extents are indexed, and each extent is checked before it is
// narrowed to int. That bound also keeps the 64-bit product of batch and channels from overflowing
// when it is tested in turn.
InputPlanes ReadInput(const InterpolateParam& p) {
  CHECK(p.X != nullptr && p.Out != nullptr) << "interpolate: X or Out is not bound";
  const DDim& d = p.X->dims();
  CHECK_EQ(d.size(), 4u) << "interpolate: X must be a 4-D NCHW tensor, not " << d;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  for (size_t i = 0; i < 4; ++i) CHECK(d[i] >= 0 && d[i] <= kMax) << "interpolate: X " << d;
  CHECK_LE(d[0] * d[1], kMax) << "interpolate: X " << d << " has too many planes";
  CheckHolds<float>(p.X, "interpolate X");
  return {static_cast<int>(d[0]), static_cast<int>(d[1]), static_cast<int>(d[2]),
          static_cast<int>(d[3]), static_cast<int>(d[0] * d[1])};
}

// The SizeTensor pair; fatal with fewer than two entries.
void ReadSizeTensor(const InterpolateParam& p, int* h, int* w) {
  CHECK_GE(p.SizeTensor.size(), 2u) << "interpolate: SizeTensor holds "
                                    << p.SizeTensor.size() << " tensors, not a height and a width";
  *h = operators::ReadFirstInt32(p.SizeTensor[0], "SizeTensor[0]");
  *w = operators::ReadFirstInt32(p.SizeTensor[1], "SizeTensor[1]");
}

void ReadOutSize(const InterpolateParam& p, int* h, int* w) {
  const std::vector<int32_t> size = operators::ReadInt32Values(p.OutSize, 2, "OutSize");
  *h = size[0];
  *w = size[1];
}

// Out resized to the planes at out_h x out_w, and its storage.
float* ResizeOut(const InterpolateParam& p, const InputPlanes& in, int out_h, int out_w) {
  // An empty input plane is accepted only when there are no planes at all, because then no source
  // pixel is ever read.
  CHECK(in.planes == 0 || (in.h > 0 && in.w > 0))
      << "interpolate: the input planes of X " << p.X->dims() << " are empty";
  p.Out->Resize({in.n, in.c, out_h, out_w});
  return p.Out->mutable_data<float>();
}

void RunInterpolate(const InterpolateParam& p, const std::string& method) {
  const InputPlanes in = ReadInput(p);
  math::InterpolateSizeArgs args;
  args.in_h = in.h;
  args.in_w = in.w;
  args.out_height = p.out_h;
  args.out_width = p.out_w;
  args.scale = p.scale;
  args.scale_v = p.scale_values;
  // When SizeTensor has entries, Scale and OutSize are not even read, so their contents cannot
  // fail the launch.
  args.has_size_tensor = !p.SizeTensor.empty();
  if (args.has_size_tensor) {
    ReadSizeTensor(p, &args.size_h, &args.size_w);
  } else {
    // The Scale tensor counts only when the scale list is empty. interpolate_v2 ranks these two
    // the other way round.
    if (p.scale_values.empty() && p.Scale != nullptr) {
      args.has_scale_tensor = true;
      args.scale_tensor = operators::ReadFloatValues(p.Scale, 1, "Scale")[0];
    }
    if (p.OutSize != nullptr) {
      args.has_out_size = true;
      ReadOutSize(p, &args.out_size_h, &args.out_size_w);
    }
  }
  int out_h = 0;
  int out_w = 0;
  math::interpolate_output_size(args, &out_h, &out_w);
  float* out = ResizeOut(p, in, out_h, out_w);
  math::interpolate(p.X->data<float>(), out, in.planes, in.h, in.w, out_h, out_w, p.align_corners,
                    p.align_mode, method);
}

// Gives the source step per output pixel. For in = 4 and out = 8, a scale of 2 gives 0.5, and so
// does in / out when the scale is not positive; align_corners overrides both with 3 / 7. An output
// of one pixel returns 0 early, which also keeps out - 1 from being a zero divisor.
float RatioV2(int in, int out, float scale, bool align_corners) {
  if (out <= 1) return 0.f;
  float ratio = scale > 0.f ? 1.f / scale : static_cast<float>(in) / static_cast<float>(out);
  if (align_corners) ratio = static_cast<float>(in - 1) / static_cast<float>(out - 1);
  return ratio;
}

}  // namespace

// The out_h and out_w attributes are the starting point. SizeTensor replaces them outright;
// otherwise a positive scale overwrites them and OutSize, read last, overwrites that result.
void interpolate_v2(const InterpolateParam& p) {
  const InputPlanes in = ReadInput(p);
  int out_h = p.out_h;
  int out_w = p.out_w;
  float scale_h = -1.f;
  float scale_w = -1.f;
  if (!p.SizeTensor.empty()) {
    ReadSizeTensor(p, &out_h, &out_w);
  } else {
    bool scaled = false;
    // A Scale tensor that is present shuts out the scale list even when its values are not
    // positive.
    if (p.Scale != nullptr) {
      // A single value serves both axes, since s[count - 1] is then s[0]. With two or more, the
      // first is the height scale and the second the width scale.
      const size_t count = p.Scale->numel() > 1 ? 2 : 1;
      const std::vector<float> s = operators::ReadFloatValues(p.Scale, count, "Scale");
      scale_h = s[0];
      scale_w = s[count - 1];
      scaled = scale_h > 0.f && scale_w > 0.f;
    } else if (p.scale_values.size() >= 2 && p.scale_values[0] > 0.f && p.scale_values[1] > 0.f) {
      scale_h = p.scale_values[0];
      scale_w = p.scale_values[1];
      scaled = true;
    }
    if (scaled) {
      // The product is truncated: a height of 5 scaled by 1.5 gives 7.5 and so 7 rows.
      out_h = arm_semantics::CvtTruncS32(scale_h * static_cast<float>(in.h));
      out_w = arm_semantics::CvtTruncS32(scale_w * static_cast<float>(in.w));
    }
    // Only the size changes here; the scales stay in force for the ratios. With a height of 4, a
    // scale of 2 and an OutSize height of 6, the ratio without align_corners is still 0.5, not 4 /
    // 6.
    if (p.OutSize != nullptr) ReadOutSize(p, &out_h, &out_w);
  }
  CHECK(out_h >= 1 && out_w >= 1) << "nearest_interp_v2: no output size above 0 (" << out_h
                                  << " x " << out_w
                                  << ") from SizeTensor, Scale, scale, OutSize or out_h/out_w";
  const float ratio_h = RatioV2(in.h, out_h, scale_h, p.align_corners);
  const float ratio_w = RatioV2(in.w, out_w, scale_w, p.align_corners);
  float* out = ResizeOut(p, in, out_h, out_w);
  const float* x = p.X->data<float>();
  // Plane sizes are 64-bit so that neither the product nor the offsets i * in_plane and i *
  // out_plane overflow an int.
  const int64_t in_plane = static_cast<int64_t>(in.h) * in.w;
  const int64_t out_plane = static_cast<int64_t>(out_h) * out_w;
#pragma omp parallel for schedule(static)
  // Each iteration writes only its own output plane, so the threads need no synchronisation.
  for (int i = 0; i < in.planes; ++i) {
    // This function takes width before height, the reverse of math::interpolate.
    math::nearest_interp_plane(x + i * in_plane, in.w, in.h, out + i * out_plane, out_w, out_h,
                               p.align_corners, ratio_w, ratio_h);
  }
}

void BilinearInterpCompute::Run() { RunInterpolate(Param(), "Bilinear"); }

void NearestInterpCompute::Run() { RunInterpolate(Param(), "Nearest"); }

void NearestInterpComputeV2::Run() { interpolate_v2(Param()); }

MORVIK_REGISTER_KERNELS(interpolate_compute) {
  const std::initializer_list<KernelBindingType> bindings = {
      ArmTensor(), ArmTensor(PrecisionType::kInt32), ArmTensor(PrecisionType::kInt32), ArmTensor(),
      ArmTensor()};
  RegisterArmKernel<BilinearInterpCompute>("bilinear_interp", "def", bindings);
  RegisterArmKernel<NearestInterpCompute>("nearest_interp", "def", bindings);
  // This shares the class of bilinear_interp, so it follows math::interpolate_output_size and not
  // the ranking in interpolate_v2.
  RegisterArmKernel<BilinearInterpCompute>("bilinear_interp_v2", "def", bindings);
  RegisterArmKernel<NearestInterpComputeV2>("nearest_interp_v2", "def", bindings);
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
