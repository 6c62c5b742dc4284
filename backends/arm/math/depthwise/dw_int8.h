// The int8 depthwise convolution entries: the common convolution arguments
// in their int8 form (din int8 num x ic x ih x iw, dout num x oc x oh x ow
// of float or int8, NCHW; oc = ic), the stride by geom.stride_w, the
// paddings {top, bottom, left, right}, the bias when geom.flag_bias is set,
// and `scale`, oc floats turning the int32 sums into output units. The
// activation geom.act becomes flag_act and its 12 constants
// (MakeActCode, MakeActConstants12); a type without a code is none. Each
// entry runs the routine of the list below that fits.
//
// Weights are in the form the chosen routine reads: as stored (9 bytes per
// channel) exactly when conv_depthwise_int8_raw_weights holds, otherwise
// in blocks of 8 channels, [block][tap][lane], lanes past oc 0
// (repack_filter_oc_blocks with one input channel).
#pragma once

#include <cstdint>

#include "backends/arm/math/conv/conv_geometry.h"
#include "backends/arm/math/depthwise/depthwise_int8.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// The routines, one row each: X(enum, function, kernel, stride, fit); the
// first row whose kernel, stride (stride_w) and fit match a run takes it:
//   kFastS1  stride_h 1, iw >= 10, flag_act at most 2 and the four
//            paddings equal, 0 or 1;
//   kFastS2  top and left padding 1 and iw >= 19 (its leaves refuse
//            hard_swish: "this act_type: 4 fuse not support");
//   kAnyPads every run.
// kAnyPads routines read the filter in blocks of 8 channels, the others as
// stored.
#define MORVIK_DEPTHWISE_INT8_ROUTINES(X)                              \
  X(k3x3s1Fast, conv_depthwise_3x3s1_int8_fast, 3, 1, kFastS1)         \
  X(k3x3s1AnyPads, conv_depthwise_3x3s1_int8, 3, 1, kAnyPads)          \
  X(k3x3s2Pad1Wide, conv_depthwise_3x3s2p1_int8, 3, 2, kFastS2)        \
  X(k3x3s2AnyPads, conv_depthwise_3x3s2_int8_c8, 3, 2, kAnyPads)       \
  X(k5x5s1AnyPads, conv_depthwise_5x5s1_int8, 5, 1, kAnyPads)          \
  X(k5x5s2AnyPads, conv_depthwise_5x5s2_int8, 5, 2, kAnyPads)

enum class DepthwiseInt8Routine {
#define MORVIK_DEPTHWISE_INT8_ENUM(routine, ...) routine,
  MORVIK_DEPTHWISE_INT8_ROUTINES(MORVIK_DEPTHWISE_INT8_ENUM)
#undef MORVIK_DEPTHWISE_INT8_ENUM
};

constexpr DepthwiseInt8Routine kDepthwiseInt8Routines[] = {
#define MORVIK_DEPTHWISE_INT8_VALUE(routine, ...) DepthwiseInt8Routine::routine,
    MORVIK_DEPTHWISE_INT8_ROUTINES(MORVIK_DEPTHWISE_INT8_VALUE)
#undef MORVIK_DEPTHWISE_INT8_VALUE
};
constexpr int kDepthwiseInt8RoutineCount =
    sizeof(kDepthwiseInt8Routines) / sizeof(kDepthwiseInt8Routines[0]);

// The routine's function name, e.g. "conv_depthwise_3x3s1_int8_fast".
const char* depthwise_int8_routine_name(DepthwiseInt8Routine routine);

// Whether a kernel of `kernel` x `kernel` with this geometry and input
// width has a routine in the list; if so, *routine (when not null) gets
// the first row that fits.
bool choose_depthwise_int8_routine(int kernel, const ConvGeometry& geom, int iw,
                                   DepthwiseInt8Routine* routine);

// Whether the entry for a kernel of `kernel` x `kernel` takes a routine
// that reads the filter as stored; a stride without rows answers as
// stride 1 (the entry then refuses the stride). The depthwise kernel packs
// the filter exactly when this is false.
bool conv_depthwise_int8_raw_weights(int kernel, const ConvGeometry& geom, int iw);

// Stride 1 or 2; any other stride_w is fatal "unsupport this type 3x3 dw
// conv int8".
void conv_depthwise_3x3_int8_fp32(const int8_t* din, float* dout, int num, int oc, int oh, int ow,
                                  int ic, int ih, int iw, const int8_t* weights, const float* bias,
                                  const ConvGeometry& geom, ARMContext* ctx, const float* scale);
void conv_depthwise_3x3_int8_int8(const int8_t* din, int8_t* dout, int num, int oc, int oh,
                                  int ow, int ic, int ih, int iw, const int8_t* weights,
                                  const float* bias, const ConvGeometry& geom, ARMContext* ctx,
                                  const float* scale);
// Stride 1 or 2; any other stride_w is fatal "unsupport this type 5x5 dw
// conv int8".
void conv_depthwise_5x5_int8_fp32(const int8_t* din, float* dout, int num, int oc, int oh, int ow,
                                  int ic, int ih, int iw, const int8_t* weights, const float* bias,
                                  const ConvGeometry& geom, ARMContext* ctx, const float* scale);
void conv_depthwise_5x5_int8_int8(const int8_t* din, int8_t* dout, int num, int oc, int oh,
                                  int ow, int ic, int ih, int iw, const int8_t* weights,
                                  const float* bias, const ConvGeometry& geom, ARMContext* ctx,
                                  const float* scale);

}  // namespace zent
}  // namespace morvik
