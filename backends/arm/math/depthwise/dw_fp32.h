// The fp32 depthwise convolution entries: the common convolution arguments
// (din num x ic x ih x iw, dout num x oc x oh x ow, NCHW; oc = ic), the
// stride by geom.stride_w, the paddings {top, bottom, left, right}, the
// bias when geom.flag_bias is set and geom.act. Each runs the routine of
// the list below that fits (choose_depthwise_fp32_routine); the routine
// reserves its workspace. `scale` is not read (it keeps the signature of
// the int8 entries).
//
// Weights are in the form the chosen routine reads: as stored (9 or 25
// floats per channel) exactly when conv_depthwise_fp32_raw_weights holds,
// otherwise in blocks of 4 channels, [block][tap][lane], lanes past oc 0
// (repack_filter_oc_blocks with one input channel).
#pragma once

#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// The routines, one row each; the enum, the names, the choice and the
// weight form all come from this list, so a new routine is one row (and its
// function, of the signature DepthwiseFp32Fn). A row is X(enum, function,
// kernel, stride, fit); the first row whose kernel, stride (stride_w) and
// fit match a run takes it:
//   kSmallPads  paddings top = left in {0, 1}, bottom and right in {0, 1};
//   kPad2Wide   top = left = 2, iw > 16 and an active_type of at most 3
//               (whether or not has_active is set);
//   kAnyPads    every run.
// kAnyPads routines read the filter in blocks of 4 channels, the others as
// stored.
#define MORVIK_DEPTHWISE_FP32_ROUTINES(X)                         \
  X(k3x3s1SmallPads, conv_depthwise_3x3s1_fp32, 3, 1, kSmallPads) \
  X(k3x3s1AnyPads, conv_3x3s1_depthwise_fp32, 3, 1, kAnyPads)     \
  X(k3x3s2SmallPads, conv_depthwise_3x3s2_fp32, 3, 2, kSmallPads) \
  X(k3x3s2AnyPads, conv_3x3s2_depthwise_fp32, 3, 2, kAnyPads)     \
  X(k5x5s1AnyPads, conv_depthwise_5x5s1_fp32, 5, 1, kAnyPads)     \
  X(k5x5s2Pad2Wide, conv_depthwise_5x5s2p2_fp32, 5, 2, kPad2Wide) \
  X(k5x5s2AnyPads, conv_depthwise_5x5s2_fp32, 5, 2, kAnyPads)

// The signature of every routine of the list: the entries' arguments
// without `scale`.
using DepthwiseFp32Fn = void (*)(const float* din, float* dout, int num, int oc, int oh, int ow,
                                 int ic, int ih, int iw, const float* weights, const float* bias,
                                 const ConvGeometry& geom, ARMContext* ctx);

// The routine an fp32 depthwise run goes to.
enum class DepthwiseFp32Routine {
#define MORVIK_DEPTHWISE_FP32_ENUM(routine, ...) routine,
  MORVIK_DEPTHWISE_FP32_ROUTINES(MORVIK_DEPTHWISE_FP32_ENUM)
#undef MORVIK_DEPTHWISE_FP32_ENUM
};

// Every routine, in the order of the list.
constexpr DepthwiseFp32Routine kDepthwiseFp32Routines[] = {
#define MORVIK_DEPTHWISE_FP32_VALUE(routine, ...) DepthwiseFp32Routine::routine,
    MORVIK_DEPTHWISE_FP32_ROUTINES(MORVIK_DEPTHWISE_FP32_VALUE)
#undef MORVIK_DEPTHWISE_FP32_VALUE
};
constexpr int kDepthwiseFp32RoutineCount =
    sizeof(kDepthwiseFp32Routines) / sizeof(kDepthwiseFp32Routines[0]);

// The routine's function name, e.g. "conv_depthwise_3x3s1_fp32".
const char* depthwise_fp32_routine_name(DepthwiseFp32Routine routine);

// Whether a kernel of `kernel` x `kernel` with this geometry and input
// width has a routine in the list (stride_w 1 or 2, kernel 3 or 5); if so,
// *routine (when not null) gets the first row that fits.
bool choose_depthwise_fp32_routine(int kernel, const ConvGeometry& geom, int iw,
                                   DepthwiseFp32Routine* routine);

// Calls `routine` on the run.
void run_depthwise_fp32_routine(DepthwiseFp32Routine routine, const float* din, float* dout,
                                int num, int oc, int oh, int ow, int ic, int ih, int iw,
                                const float* weights, const float* bias, const ConvGeometry& geom,
                                ARMContext* ctx);

// Whether the entry for a kernel of `kernel` x `kernel` takes a routine
// that reads the filter as stored (a row other than kAnyPads); a stride
// without rows answers as stride 1 (the entry then refuses the stride).
// The depthwise kernel packs the filter exactly when this is false.
bool conv_depthwise_fp32_raw_weights(int kernel, const ConvGeometry& geom, int iw);

// Stride 1 or 2; any other stride_w is fatal "fp32 depthwise conv3x3
// stride: " s " unsupported".
void conv_depthwise_3x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                             const float* scale = nullptr);

// Stride 1 or 2; any other stride_w is fatal "unsupport this type 5x5 dw
// conv".
void conv_depthwise_5x5_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                             const float* scale = nullptr);

}  // namespace zent
}  // namespace morvik
