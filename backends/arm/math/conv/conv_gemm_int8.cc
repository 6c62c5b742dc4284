/*
 * Computes int8 convolutions as one matrix product per image and group. Both public routines give
 * RunGroups a callable that yields a group's k x n right-hand matrix: the 1x1 form returns the
 * input pointer as it is, the im2col form first expands the input into workspace memory. RunGroups
 * steps through input, output, weights, scale and bias, and GroupProduct picks a GEMV or the
 * packed GEMM from m and n. GroupWeightStride repeats that choice, so the two must change
 * together, along with whatever lays out the weights.
 */
#include "backends/arm/math/conv/conv_gemm_int8.h"

#include <vector>

#include "backends/arm/math/conv/im2col.h"
#include "backends/arm/math/int8/gemm_prepack_int8.h"
#include "backends/arm/math/int8/gemv_arm_int8.h"
#include "backends/arm/math/int8/prepack_a_int8.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace {

// The group's single scale and bias repeated for the n rows of the
// transposed GEMV.
struct RepeatedRow {
  std::vector<float> scale, bias;
};

template <typename T>
void GroupProduct(const int8_t* weights, const int8_t* R, T* out, int m, int n, int k,
                  const float* scale, const float* bias, const ConvGeometry& a,
                  RepeatedRow* row, Context<TargetType::kARM>* ctx) {
  // Tested before m == 1, so when both are 1 the raw weights act as the matrix and no repeated
  // scale is needed.
  if (n == 1) {
    gemv_int8(weights, R, out, false, m, k, scale, a.flag_bias, bias, a.act, ctx);
  } else if (m == 1) {
    // The transposed product has n output rows that all belong to one output channel, while the
    // GEMV takes a scale and bias per row. With n = 4 and scale 0.5 the row becomes {0.5, 0.5,
    // 0.5, 0.5}. The caller keeps the vectors across groups, so assign can reuse their storage.
    row->scale.assign(n, scale[0]);
    if (a.flag_bias) row->bias.assign(n, bias[0]);
    gemv_int8(R, weights, out, true, n, k, row->scale.data(), a.flag_bias, row->bias.data(),
              a.act, ctx);
  } else {
    gemm_prepack_int8(weights, R, bias, out, m, n, k, a.flag_bias, false, scale, a.act, ctx);
  }
}

// Mirrors the branches of GroupProduct: packed blocks are rounded up to 16 bytes, raw ones are
// not. With m = 3, k = 9 and n = 1 the next group starts 27 bytes on.
int64_t GroupWeightStride(int m, int n, int k) {
  return n > 1 && m > 1 ? conv_int8_packed_group_bytes(m, k) : static_cast<int64_t>(m) * k;
}

template <typename T, typename Rhs>
void RunGroups(const int8_t* din, T* dout, int num, int oc, int ic, int64_t in_plane, int m,
               int n, int k, const int8_t* weights, const float* bias, const float* scale,
               const ConvGeometry& a, Context<TargetType::kARM>* ctx, const Rhs& rhs) {
  const int g = a.groups;
  const int chin = ic / g;
  const int64_t w_stride = GroupWeightStride(m, n, k);
  RepeatedRow row;
  for (int b = 0; b < num; ++b) {
    for (int i = 0; i < g; ++i) {
      // With ic = 4, oc = 6, two groups and 16 values per plane on both sides, image 1, group 1
      // reads from (4 + 2) * 16 = 96 and writes from (6 + 3) * 16 = 144.
      const int8_t* in =
          din + (static_cast<int64_t>(b) * ic + static_cast<int64_t>(i) * chin) * in_plane;
      T* out = dout + (static_cast<int64_t>(b) * oc + static_cast<int64_t>(i) * m) * n;
      GroupProduct(weights + i * w_stride, rhs(in), out, m, n, k, scale + i * m,
                   a.flag_bias ? bias + i * m : nullptr, a, &row, ctx);
    }
  }
}

}  // namespace

int64_t conv_int8_packed_group_bytes(int m, int k) {
  const int row_block = int8_row_block(DeviceInfo::Global().has_int8_dot_support());
  // Rounds up to a multiple of 16: 216 bytes give 231 / 16 * 16 = 224. The row block follows the
  // device, so the size must be taken on the device the weights were packed for.
  return (int8_packed_a_size(m, k, row_block) + 15) / 16 * 16;
}

int64_t conv_im2col_int8_workspace_bytes(int64_t n, int64_t k) { return n * k; }

template <typename T>
void conv1x1s1_gemm_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                         int ih, int iw, const int8_t* weights, const float* bias,
                         const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                         const float* scale) {
  RunGroups(din, dout, num, oc, ic, static_cast<int64_t>(ih) * iw, oc / geom.groups, oh * ow,
            ic / geom.groups, weights, bias, scale, geom, ctx,
            [](const int8_t* in) { return in; });
}

template <typename T>
void conv_im2col_gemm_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                           int ih, int iw, const int8_t* weights, const float* bias,
                           const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                           const float* scale) {
  const ConvGeometry& a = geom;
  const int chin = ic / a.groups;
  // One buffer serves every group: each expansion overwrites the previous one, which works because
  // a group's product is done before the next group is expanded.
  int8_t* col = ctx->WorkspaceData<int8_t>() + DeviceInfo::Global().llc_size();
  RunGroups(din, dout, num, oc, ic, static_cast<int64_t>(ih) * iw, oc / a.groups, oh * ow,
            chin * a.kernel_h * a.kernel_w, weights, bias, scale, a, ctx,
            [&](const int8_t* in) {
              im2col(in, chin, ih, iw, a.kernel_h, a.kernel_w, a.pad_top, a.pad_bottom,
                     a.pad_left, a.pad_right, a.stride_h, a.stride_w, a.dilation_h,
                     a.dilation_w, col);
              return static_cast<const int8_t*>(col);
            });
}

#define MORVIK_CONV_GEMM_INT8(T)                                                              \
  template void conv1x1s1_gemm_int8<T>(const int8_t*, T*, int, int, int, int, int, int, int,  \
                                       const int8_t*, const float*, const ConvGeometry&,      \
                                       Context<TargetType::kARM>*, const float*);             \
  template void conv_im2col_gemm_int8<T>(const int8_t*, T*, int, int, int, int, int, int, int, \
                                         const int8_t*, const float*, const ConvGeometry&,    \
                                         Context<TargetType::kARM>*, const float*);
MORVIK_CONV_GEMM_INT8(int8_t)
MORVIK_CONV_GEMM_INT8(float)
#undef MORVIK_CONV_GEMM_INT8

}  // namespace zent
}  // namespace morvik
