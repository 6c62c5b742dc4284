/*
 * Both entry points reduce a convolution to one matrix product per group and differ in how they
 * supply the right-hand matrix, which RunGroups asks for through a callback just before each
 * product. GroupProduct picks the kernel from the shape m, n, and that choice also dictates the
 * weight layout, so GroupWeightStride has to test the same conditions. Images and groups run one
 * after another, which lets them share the scratch buffers.
 */
#include "backends/arm/math/conv/conv_gemm.h"

#include <cstdint>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/conv/im2col.h"
#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/gemm/sgemv.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace {

// One group's product: out (m x n) = act(W (m x k) * R (k x n) + bias).
// weights points at the group's block in the layout of its shape.
void GroupProduct(const float* weights, const float* R, float* out, int m, int n, int k,
                  const float* bias, const ConvGeometry& a, std::vector<float>* bias_row,
                  Context<TargetType::kARM>* ctx) {
  // Tested before m == 1, so a 1 x 1 result comes here, where bias already has one value per
  // output.
  if (n == 1) {
    sgemv(weights, R, out, false, m, k, a.flag_bias, bias, 0.f, a.act, ctx);
  } else if (m == 1) {
    // The outputs are now n pixels of a single channel, so its one bias is repeated for each: n =
    // 4 and bias 0.5 give four values of 0.5.
    if (a.flag_bias) bias_row->assign(n, bias[0]);
    // R is k x n, so its transpose times the k weights yields the n pixels.
    sgemv(R, weights, out, true, n, k, a.flag_bias, bias_row->data(), 0.f, a.act, ctx);
  } else {
    sgemm_prepack(false, m, n, k, weights, R, n, 0.f, out, n, bias, a.flag_bias, a.act, ctx);
  }
}

// Distance in floats between the weights of two groups; raw weights with m = 6, n = 1, k = 4 lie
// 24 apart.
int64_t GroupWeightStride(int m, int n, int k) {
  return n > 1 && m > 1 ? sgemm_packed_group_size(m, k) : static_cast<int64_t>(m) * k;
}

// Every image and group: rhs(input of the group) gives the group's k x n
// right-hand matrix, then the product writes the group's m output planes.
template <typename Rhs>
void RunGroups(const float* din, float* dout, int num, int oc, int ic, int64_t in_plane, int m,
               int n, int k, const float* weights, const float* bias, const ConvGeometry& a,
               Context<TargetType::kARM>* ctx, const Rhs& rhs) {
  const int g = a.groups;
  const int chin = ic / g;
  const int64_t w_stride = GroupWeightStride(m, n, k);
  std::vector<float> bias_row;
  for (int b = 0; b < num; ++b) {
    for (int i = 0; i < g; ++i) {
      // Group i starts chin planes further on: ic 4 in 2 groups puts image 1, group 1 at plane 6.
      const float* in =
          din + (static_cast<int64_t>(b) * ic + static_cast<int64_t>(i) * chin) * in_plane;
      float* out = dout + (static_cast<int64_t>(b) * oc + static_cast<int64_t>(i) * m) * n;
      GroupProduct(weights + i * w_stride, rhs(in), out, m, n, k,
                   a.flag_bias ? bias + i * m : nullptr, a, &bias_row, ctx);
    }
  }
}

}  // namespace

void conv1x1s1_gemm(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                    int ih, int iw, const float* weights, const float* bias,
                    const ConvGeometry& geom, Context<TargetType::kARM>* ctx) {
  const ConvGeometry& a = geom;
  // The input planes already form the k x n matrix, so the callback returns the pointer without
  // copying.
  RunGroups(din, dout, num, oc, ic, static_cast<int64_t>(ih) * iw, oc / a.groups, oh * ow,
            ic / a.groups, weights, bias, a, ctx, [](const float* in) { return in; });
}

void conv_im2col_gemm(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                      int ih, int iw, const float* weights, const float* bias,
                      const ConvGeometry& geom, Context<TargetType::kARM>* ctx) {
  const ConvGeometry& a = geom;
  const int chin = ic / a.groups;
  // A single buffer serves all groups: each im2col call overwrites the previous matrix, whose
  // product has finished by then.
  float* col = ctx->WorkspaceData<float>() + DeviceInfo::Global().llc_size() / 4;
  // k counts every tap of every channel in the group: 2 channels with a 3x3 kernel give 18 rows in
  // col.
  RunGroups(din, dout, num, oc, ic, static_cast<int64_t>(ih) * iw, oc / a.groups, oh * ow,
            chin * a.kernel_h * a.kernel_w, weights, bias, a, ctx, [&](const float* in) {
              im2col(in, chin, ih, iw, a.kernel_h, a.kernel_w, a.pad_top, a.pad_bottom,
                     a.pad_left, a.pad_right, a.stride_h, a.stride_w, a.dilation_h,
                     a.dilation_w, col);
              return static_cast<const float*>(col);
            });
}

}  // namespace zent
}  // namespace morvik
