/*
 * Dispatches int8 depthwise convolutions, with float or int8 output, through one table whose rows
 * hold both instantiations of a routine. The four public entries funnel into RunEntry, which
 * chooses a row, turns the geometry's activation into a code with constants, and calls the row
 * with the output type of dout. The weight-form query makes the same choice, so the filter must be
 * prepared with the same kernel, geometry and iw as the run. A separate 3x3 stride 2 template
 * reaches the table from bare paddings instead of a full geometry.
 */
#include "backends/arm/math/depthwise/dw_int8.h"

#include "backends/arm/math/activation/fused_activation.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

enum DepthwiseInt8Fit { kFastS1, kFastS2, kAnyPads };

// The macro expands to a whole parameter list, names included, which is why bodies declared with
// it can use dout, din or pad_left directly.
template <typename T>
using RoutineFn = void (*)(MORVIK_DW_INT8_ARGS(T));

// The two Run overloads differ in the type of dout, so templated callers reach the right function
// pointer by overload resolution, without a branch on the type.
struct DepthwiseInt8Row {
  DepthwiseInt8Routine routine;
  const char* name;
  RoutineFn<float> to_float;
  RoutineFn<int8_t> to_int8;
  int kernel, stride;
  DepthwiseInt8Fit fit;

  void Run(MORVIK_DW_INT8_ARGS(float)) const {
    to_float(dout, din, weights, scale, bias, flag_bias, flag_act, alpha, num, ic, ih, iw, oh, ow,
             pad_left, pad_top, ctx);
  }
  void Run(MORVIK_DW_INT8_ARGS(int8_t)) const {
    to_int8(dout, din, weights, scale, bias, flag_bias, flag_act, alpha, num, ic, ih, iw, oh, ow,
            pad_left, pad_top, ctx);
  }
};

// Rows stand in enum order, so an enum value indexes its own row, and the first match wins, so the
// fast rows must stay above the kAnyPads row of their kernel and stride.
const DepthwiseInt8Row kRows[] = {
#define MORVIK_DEPTHWISE_INT8_ROW(routine, fn, kernel, stride, fit) \
  {DepthwiseInt8Routine::routine, #fn, fn<float>, fn<int8_t>, kernel, stride, fit},
    MORVIK_DEPTHWISE_INT8_ROUTINES(MORVIK_DEPTHWISE_INT8_ROW)
#undef MORVIK_DEPTHWISE_INT8_ROW
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kDepthwiseInt8RoutineCount,
              "one row per routine");

// kFastS1 wants all four paddings equal, so 1, 1, 1, 0 is turned down, and it also limits stride_h
// and the activation. kFastS2 looks at just the left and top paddings and the width: iw 19 passes,
// 18 does not.
bool Fits(DepthwiseInt8Fit fit, const ConvGeometry& g, int iw, int flag_act) {
  switch (fit) {
    case kFastS1:
      return g.stride_h == 1 && iw >= 10 && flag_act <= kActRelu6 && g.pad_top == g.pad_bottom &&
             g.pad_top == g.pad_left && g.pad_top == g.pad_right &&
             (g.pad_top == 0 || g.pad_top == 1);
    case kFastS2:
      return g.pad_left == 1 && g.pad_top == 1 && iw >= 19;
    default:
      return true;
  }
}

const DepthwiseInt8Row* Choose(int kernel, int stride, const ConvGeometry& geom, int iw) {
  // Derived once from the geometry, so the choice sees the same activation code that RunEntry
  // later hands to the routine.
  const int flag_act = MakeActCode(geom.act).flag_act;
  for (const DepthwiseInt8Row& row : kRows) {
    if (row.kernel == kernel && row.stride == stride && Fits(row.fit, geom, iw, flag_act)) {
      return &row;
    }
  }
  return nullptr;
}

// T is deduced from dout and selects the Run overload. The routines take dout before din, the
// reverse of the entries, so keep the order in the call when changing either side.
template <typename T>
void RunEntry(int kernel, const char* refusal, const int8_t* din, T* dout, int num, int oh, int ow,
              int ic, int ih, int iw, const int8_t* weights, const float* bias,
              const ConvGeometry& geom, ARMContext* ctx, const float* scale) {
  const DepthwiseInt8Row* row = Choose(kernel, geom.stride_w, geom, iw);
  if (row == nullptr) LOG(FATAL) << refusal;
  const ActCode code = MakeActCode(geom.act);
  // The constants live on this stack frame, so the pointer passed to the routine is valid just
  // until Run returns.
  float alpha[12];
  MakeActConstants12(code, alpha);
  row->Run(dout, din, weights, scale, bias, geom.flag_bias, code.flag_act, alpha, num, ic, ih, iw,
           oh, ow, geom.pad_left, geom.pad_top, ctx);
}

constexpr char k3x3Refusal[] = "unsupport this type 3x3 dw conv int8";
constexpr char k5x5Refusal[] = "unsupport this type 5x5 dw conv int8";

}  // namespace

const char* depthwise_int8_routine_name(DepthwiseInt8Routine routine) {
  const int i = static_cast<int>(routine);
  CHECK(i >= 0 && i < kDepthwiseInt8RoutineCount) << "unknown depthwise routine " << i;
  return kRows[i].name;
}

bool choose_depthwise_int8_routine(int kernel, const ConvGeometry& geom, int iw,
                                   DepthwiseInt8Routine* routine) {
  const DepthwiseInt8Row* row = Choose(kernel, geom.stride_w, geom, iw);
  if (row != nullptr && routine != nullptr) *routine = row->routine;
  return row != nullptr;
}

bool conv_depthwise_int8_raw_weights(int kernel, const ConvGeometry& geom, int iw) {
  const DepthwiseInt8Row* row = Choose(kernel, geom.stride_w, geom, iw);
  // Only the stride compared with the rows becomes 1; geom keeps its own stride_h. With both
  // strides 3, kFastS1 therefore still fails and the kAnyPads row answers false.
  if (row == nullptr) row = Choose(kernel, 1, geom, iw);
  return row != nullptr && row->fit != kAnyPads;
}

// Chooses between the two 3x3 stride 2 rows from the paddings and width alone: paddings 1 and iw
// 19 take k3x3s2Pad1Wide, iw 18 takes k3x3s2AnyPads. The weights must already be in the form that
// row reads.
template <typename T>
void conv_depthwise_3x3s2_int8(MORVIK_DW_INT8_ARGS(T)) {
  ConvGeometry g;
  g.stride_h = g.stride_w = 2;
  g.pad_left = pad_left;
  g.pad_top = pad_top;
  // No null check is needed, because the kAnyPads row for kernel 3 and stride 2 accepts every run.
  // The activation left at its default in g does not affect the choice, since neither row's fit
  // looks at it; the caller's flag_act and alpha go to the routine unchanged.
  Choose(3, 2, g, iw)->Run(dout, din, weights, scale, bias, flag_bias, flag_act, alpha, num, ic,
                           ih, iw, oh, ow, pad_left, pad_top, ctx);
}
// The template body is in this source file, so other translation units can link only to the
// instantiations named here.
template void conv_depthwise_3x3s2_int8<int8_t>(MORVIK_DW_INT8_ARGS(int8_t));
template void conv_depthwise_3x3s2_int8<float>(MORVIK_DW_INT8_ARGS(float));

void conv_depthwise_3x3_int8_fp32(const int8_t* din, float* dout, int num, int oc, int oh, int ow,
                                  int ic, int ih, int iw, const int8_t* weights, const float* bias,
                                  const ConvGeometry& geom, ARMContext* ctx, const float* scale) {
  (void)oc;
  RunEntry(3, k3x3Refusal, din, dout, num, oh, ow, ic, ih, iw, weights, bias, geom, ctx, scale);
}
void conv_depthwise_3x3_int8_int8(const int8_t* din, int8_t* dout, int num, int oc, int oh,
                                  int ow, int ic, int ih, int iw, const int8_t* weights,
                                  const float* bias, const ConvGeometry& geom, ARMContext* ctx,
                                  const float* scale) {
  (void)oc;
  RunEntry(3, k3x3Refusal, din, dout, num, oh, ow, ic, ih, iw, weights, bias, geom, ctx, scale);
}
void conv_depthwise_5x5_int8_fp32(const int8_t* din, float* dout, int num, int oc, int oh, int ow,
                                  int ic, int ih, int iw, const int8_t* weights, const float* bias,
                                  const ConvGeometry& geom, ARMContext* ctx, const float* scale) {
  (void)oc;
  // Both kernel 5 rows are kAnyPads, so the 5x5 entries take the filter in blocks of 8 channels
  // whatever the paddings or width.
  RunEntry(5, k5x5Refusal, din, dout, num, oh, ow, ic, ih, iw, weights, bias, geom, ctx, scale);
}
void conv_depthwise_5x5_int8_int8(const int8_t* din, int8_t* dout, int num, int oc, int oh,
                                  int ow, int ic, int ih, int iw, const int8_t* weights,
                                  const float* bias, const ConvGeometry& geom, ARMContext* ctx,
                                  const float* scale) {
  (void)oc;
  RunEntry(5, k5x5Refusal, din, dout, num, oh, ow, ic, ih, iw, weights, bias, geom, ctx, scale);
}

}  // namespace zent
}  // namespace morvik
