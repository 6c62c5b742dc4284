/*
 * Picks and calls the kernel routine for an fp32 depthwise convolution from one table, built from
 * the routine list in the header. An entry passes its kernel size, geometry and input width to the
 * choice, gets back an enum value, and the run turns that value into a row again and calls its
 * function pointer. The weight-form query goes through the same choice, so its answer holds for a
 * run only when both get the same kernel, geometry and iw.
 */
#include "backends/arm/math/depthwise/dw_fp32.h"

#include "backends/arm/math/depthwise/depthwise_3x3.h"
#include "backends/arm/math/depthwise/depthwise_5x5.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

enum DepthwiseFit { kSmallPads, kPad2Wide, kAnyPads };

struct DepthwiseRow {
  DepthwiseFp32Routine routine;
  const char* name;
  DepthwiseFp32Fn fn;
  int kernel, stride;
  DepthwiseFit fit;
};

// The enum and this table expand from the same list, so a routine's enum value is also its row
// index, which RowOf depends on. Row order also sets priority: a kAnyPads row placed above a
// narrower one of the same kernel and stride would hide it.
constexpr DepthwiseRow kRows[] = {
#define MORVIK_DEPTHWISE_FP32_ROW(routine, fn, kernel, stride, fit) \
  {DepthwiseFp32Routine::routine, #fn, fn, kernel, stride, fit},
    MORVIK_DEPTHWISE_FP32_ROUTINES(MORVIK_DEPTHWISE_FP32_ROW)
#undef MORVIK_DEPTHWISE_FP32_ROW
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kDepthwiseFp32RoutineCount,
              "one row per routine");

const DepthwiseRow& RowOf(DepthwiseFp32Routine routine) {
  const int i = static_cast<int>(routine);
  // Checked before indexing, since an enum class can hold a cast value outside the list.
  CHECK(i >= 0 && i < kDepthwiseFp32RoutineCount) << "unknown depthwise routine " << i;
  return kRows[i];
}

bool Fits(DepthwiseFit fit, const ConvGeometry& geom, int iw) {
  auto small = [](int v) { return v == 0 || v == 1; };
  switch (fit) {
    case kSmallPads:
      // Top and left must be equal, while bottom and right may each be 0 or 1 on their own: top 1,
      // left 1, bottom 0, right 1 fits, but top 0, left 1 does not.
      return geom.pad_top == geom.pad_left && small(geom.pad_top) && small(geom.pad_bottom) &&
             small(geom.pad_right);
    case kPad2Wide:
      return geom.pad_top == 2 && geom.pad_left == 2 && iw > 16 &&
             static_cast<int>(geom.act.active_type) <= 3;
    default:
      return true;
  }
}

// Returns the first matching row, or null when no row has this kernel and stride. For example,
// kernel 5, stride 2, top and left padding 2 and iw 16 fails kPad2Wide, which needs at least 17,
// and falls through to k5x5s2AnyPads.
const DepthwiseRow* Choose(int kernel, int stride, const ConvGeometry& geom, int iw) {
  for (const DepthwiseRow& row : kRows) {
    if (row.kernel == kernel && row.stride == stride && Fits(row.fit, geom, iw)) return &row;
  }
  return nullptr;
}

}  // namespace

const char* depthwise_fp32_routine_name(DepthwiseFp32Routine routine) {
  return RowOf(routine).name;
}

bool choose_depthwise_fp32_routine(int kernel, const ConvGeometry& geom, int iw,
                                   DepthwiseFp32Routine* routine) {
  const DepthwiseRow* row = Choose(kernel, geom.stride_w, geom, iw);
  if (row != nullptr && routine != nullptr) *routine = row->routine;
  return row != nullptr;
}

void run_depthwise_fp32_routine(DepthwiseFp32Routine routine, const float* din, float* dout,
                                int num, int oc, int oh, int ow, int ic, int ih, int iw,
                                const float* weights, const float* bias, const ConvGeometry& geom,
                                ARMContext* ctx) {
  RowOf(routine).fn(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom, ctx);
}

bool conv_depthwise_fp32_raw_weights(int kernel, const ConvGeometry& geom, int iw) {
  const DepthwiseRow* row = Choose(kernel, geom.stride_w, geom, iw);
  // With kernel 3, stride 3 and all paddings 1 this lands on k3x3s1SmallPads and gives true;
  // kernel 5 gives false, as its stride 1 row is kAnyPads. A kernel without rows stays null and
  // also gives false.
  if (row == nullptr) row = Choose(kernel, 1, geom, iw);
  return row != nullptr && row->fit != kAnyPads;
}

void conv_depthwise_3x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                             const float* /*scale*/) {
  // Left unset when no row fits, so the refusal has to come before the run.
  DepthwiseFp32Routine routine;
  if (!choose_depthwise_fp32_routine(3, geom, iw, &routine)) {
    LOG(FATAL) << "fp32 depthwise conv3x3 stride: " << geom.stride_w << " unsupported";
  }
  run_depthwise_fp32_routine(routine, din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom,
                             ctx);
}

void conv_depthwise_5x5_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                             const float* /*scale*/) {
  DepthwiseFp32Routine routine;
  if (!choose_depthwise_fp32_routine(5, geom, iw, &routine)) {
    LOG(FATAL) << "unsupport this type 5x5 dw conv";
  }
  run_depthwise_fp32_routine(routine, din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom,
                             ctx);
}

}  // namespace zent
}  // namespace morvik
