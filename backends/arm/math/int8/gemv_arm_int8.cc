/*
 * Multiplies an int8 matrix by a vector and turns the int32 sums into float or int8 outputs.
 * gemv_int8 first reduces the activation to an ActCode, then takes the transposed, dot-product or
 * widening path. The transposed path adds scaled rows of A into one accumulator array and converts
 * it at the end through write_gemv_out. The widening path hands GemvRows a WideningStep, which
 * folds 16 bytes of a row and of x into four partial sums.
 */
#include "backends/arm/math/int8/gemv_arm_int8.h"

#include <vector>

#include "backends/arm/math/int8/gemv_int8_rows.h"
#include "core/device_info.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

// Products of bytes j and j + 8 summed in 16 bits, then adjacent lanes
// into the four int32 lanes.
struct WideningStep {
  int32x4_t operator()(int32x4_t acc, int8x16_t a, int8x16_t x) const {
    // With every a at 2 and every x at 3, each product is 6, each 16-bit lane holds 12 and each
    // int32 lane gains 24, which makes 96 = 16 * 6 in total.
    int16x8_t t = vmull_s8(vget_low_s8(a), vget_low_s8(x));
    t = vmlal_high_s8(t, a, x);
    // Widening after just two products per lane keeps the 16-bit range sufficient for all but one
    // case: 16384 + 16256 = 32640 fits, while 16384 + 16384 = 32768 wraps to -32768.
    return vpadalq_s16(acc, t);
  }
};

// acc[c] += sum over rows r of the group of A[r][c] * x[r], c < M.
void AddRows(int32_t* acc, const int8_t* A, const int8_t* x, int M, int r0, int rows) {
  // Works in strips of 16 columns, so the four sum vectors stay loaded over all rows of the group
  // and acc is read and written once per strip. Larger row groups therefore mean fewer passes over
  // acc.
  int c = 0;
  for (; c + 16 <= M; c += 16) {
    int32x4_t s[4] = {vld1q_s32(acc + c), vld1q_s32(acc + c + 4), vld1q_s32(acc + c + 8),
                      vld1q_s32(acc + c + 12)};
    for (int r = r0; r < r0 + rows; ++r) {
      // Rows of A are M bytes apart, and c + 16 <= M keeps this load inside row r.
      const int8x16_t a = vld1q_s8(A + static_cast<int64_t>(r) * M + c);
      const int16x8_t lo = vmovl_s8(vget_low_s8(a));
      const int16x8_t hi = vmovl_high_s8(a);
      const int16_t xr = x[r];
      s[0] = vmlal_n_s16(s[0], vget_low_s16(lo), xr);
      s[1] = vmlal_n_s16(s[1], vget_high_s16(lo), xr);
      s[2] = vmlal_n_s16(s[2], vget_low_s16(hi), xr);
      s[3] = vmlal_n_s16(s[3], vget_high_s16(hi), xr);
    }
    for (int i = 0; i < 4; ++i) vst1q_s32(acc + c + 4 * i, s[i]);
  }
  // Takes the columns left after the last full strip, such as 16 to 18 when M = 19, with the same
  // exact int32 sums.
  for (; c < M; ++c) {
    int32_t s = acc[c];
    for (int r = r0; r < r0 + rows; ++r) {
      s += static_cast<int32_t>(A[static_cast<int64_t>(r) * M + c]) * x[r];
    }
    acc[c] = s;
  }
}

// The activation code of an active_type with its constants; fatal for a
// type that cannot be fused.
ActCode GemvActCode(bool has_active, int act_type, float six, float alpha, float offset,
                    float threshold) {
  ActCode code;
  // Returning before the switch means an unsupported act_type is fatal only when an activation is
  // requested.
  if (!has_active) return code;
  switch (act_type) {
    case static_cast<int>(ActivationType::kRelu):
      code.flag_act = kActRelu;
      break;
    case static_cast<int>(ActivationType::kRelu6):
      code.flag_act = kActRelu6;
      code.clip = six;
      break;
    case static_cast<int>(ActivationType::kLeakyRelu):
      code.flag_act = kActLeakyRelu;
      code.alpha = alpha;
      break;
    case static_cast<int>(ActivationType::kHardSwish):
      code.flag_act = kActHardSwish;
      // For hard_swish the alpha argument carries the reciprocal of the scale, not a slope.
      code.inv_scale = alpha;
      code.offset = offset;
      code.threshold = threshold;
      break;
    default:
      LOG(FATAL) << "it doesn't support act_type: " << act_type;
  }
  return code;
}

// Handles one output at a time for the rows that do not fill a vector. Only the two
// specializations below have a body, so T must be float or int8_t.
template <typename T>
T OutScalar(int32_t acc, float scale, float bias, const ActCode& code);
template <>
float OutScalar<float>(int32_t acc, float scale, float bias, const ActCode& code) {
  return ActScalar(RequantValue(acc, scale, bias), code);
}
template <>
int8_t OutScalar<int8_t>(int32_t acc, float scale, float bias, const ActCode& code) {
  // The activation is applied to the float value first, and the conversion to int8 comes last.
  return Int8FromFloat(ActScalar(RequantValue(acc, scale, bias), code));
}

}  // namespace

ActCode gemv_int8_act(const FusedActivation& act) {
  // c0: the relu6 clip, the leaky_relu slope or 1 / hard_swish_scale.
  float c0 = 0.f;
  switch (act.active_type) {
    case ActivationType::kRelu6:
      c0 = act.relu_clipped_coef;
      break;
    case ActivationType::kLeakyRelu:
      c0 = act.leaky_relu_alpha;
      break;
    case ActivationType::kHardSwish:
      c0 = 1.f / act.hard_swish_scale;
      break;
    // Relu needs no constant. Unsupported types also pass through here and are rejected in
    // GemvActCode when has_active is set.
    default:
      break;
  }
  // c0 can stand for both six and alpha because GemvActCode reads at most one of them for a given
  // type.
  return GemvActCode(act.has_active, static_cast<int>(act.active_type), c0, c0,
                     act.hard_swish_offset, act.hard_swish_threshold);
}

template <typename T>
void write_gemv_out(const int32_t* in, T* out, const float* scale, const float* bias, int M,
                    bool flag_act, int act_type, float six, float alpha, float offset,
                    float threshold) {
  // The same code feeds the vector constants and the scalar tail, so every output gets the same
  // activation whatever its position.
  const ActCode code = GemvActCode(flag_act, act_type, six, alpha, offset, threshold);
  const ActVectors act = MakeActVectors(code);
  int i = 0;
  // M = 13 runs outputs 0 to 7 here, 8 to 11 in the four-wide step and 12 in the scalar loop. bias
  // is read for every output, so callers without one must pass zeros.
  for (; i + 8 <= M; i += 8) {
    const int32x4_t s[2] = {vld1q_s32(in + i), vld1q_s32(in + i + 4)};
    StoreGemv8(out + i, 8, s, scale + i, bias + i, act);
  }
  if (i + 4 <= M) {
    const int32x4_t s = vld1q_s32(in + i);
    StoreOut(out + i, &s, 1, RowFactors{vld1q_f32(scale + i), vld1q_f32(bias + i)}, act);
    i += 4;
  }
  for (; i < M; ++i) out[i] = OutScalar<T>(in[i], scale[i], bias[i], code);
}

template <typename T>
void gemv_int8_trans(const int8_t* A, const int8_t* x, T* y, int M, int N, const float* scale,
                     bool is_bias, const float* bias, const ActCode& act) {
  // Only M is tested: with N = 0 the sums stay zero and y still receives the activated bias.
  if (M <= 0) return;
  std::vector<int32_t> acc(static_cast<size_t>(M) + 16, 0);
  std::vector<float> zero_bias(static_cast<size_t>(M) + 16, 0.f);
  int r = 0;
  // N = 13 is split into rows 0 to 7, 8 to 11 and 12. AddRows adds onto acc, so the groups
  // together give the full sum, and acc must start at zero.
  for (; r + 8 <= N; r += 8) AddRows(acc.data(), A, x, M, r, 8);
  if (r + 4 <= N) {
    AddRows(acc.data(), A, x, M, r, 4);
    r += 4;
  }
  for (; r < N; ++r) AddRows(acc.data(), A, x, M, r, 1);
  // The code carries its own constants: pass them back as write_gemv_out
  // takes them.
  const float c0 = act.flag_act == kActRelu6       ? act.clip
                   : act.flag_act == kActLeakyRelu ? act.alpha
                                                   : act.inv_scale;
  // Indexed by flag_act, so the order must match the numeric values of the kAct codes, and a new
  // code needs an entry here. Entry 0 is a placeholder: for kActNone the flag passed below is
  // false and the type is ignored.
  const int types[] = {0, static_cast<int>(ActivationType::kRelu),
                       static_cast<int>(ActivationType::kRelu6),
                       static_cast<int>(ActivationType::kLeakyRelu),
                       static_cast<int>(ActivationType::kHardSwish)};
  write_gemv_out(acc.data(), y, scale, is_bias ? bias : zero_bias.data(), M,
                 act.flag_act != kActNone, types[act.flag_act], c0, c0, act.offset,
                 act.threshold);
}

void gemv_int8_plain(const int8_t* A, const int8_t* x, int8_t* y, int M, int N,
                     const float* scale, bool is_bias, const float* bias, const ActCode& act,
                     Context<TargetType::kARM>* ctx) {
  // Both overloads differ only in the type of y. GemvRows does the row blocking and output, and
  // the step object supplies the arithmetic for each 16-byte chunk.
  GemvRows(A, x, y, M, N, scale, is_bias, bias, act, ctx, WideningStep());
}

void gemv_int8_plain(const int8_t* A, const int8_t* x, float* y, int M, int N,
                     const float* scale, bool is_bias, const float* bias, const ActCode& act,
                     Context<TargetType::kARM>* ctx) {
  GemvRows(A, x, y, M, N, scale, is_bias, bias, act, ctx, WideningStep());
}

template <typename T>
bool gemv_int8(const int8_t* A, const int8_t* x, T* y, bool transA, int M, int N,
               const float* scale, bool is_bias, const float* bias, const FusedActivation& act,
               Context<TargetType::kARM>* ctx) {
  // Runs before a path is chosen, so an activation that cannot be fused is fatal before y is
  // written.
  const ActCode code = gemv_int8_act(act);
  // The transposed path takes no ctx, as it keeps its sums in vectors of its own and uses no
  // workspace.
  if (transA) {
    gemv_int8_trans(A, x, y, M, N, scale, is_bias, bias, code);
  } else if (DeviceInfo::Global().has_int8_dot_support()) {
    gemv_int8_dot(A, x, y, M, N, scale, is_bias, bias, code, ctx);
  } else {
    gemv_int8_plain(A, x, y, M, N, scale, is_bias, bias, code, ctx);
  }
  // No path reports failure through the result, so callers such as gemm_s8 can ignore it.
  return true;
}

// Only int8_t and float are instantiated; there is no form that returns raw int32 sums.
template bool gemv_int8<int8_t>(const int8_t*, const int8_t*, int8_t*, bool, int, int,
                                const float*, bool, const float*, const FusedActivation&,
                                Context<TargetType::kARM>*);
template bool gemv_int8<float>(const int8_t*, const int8_t*, float*, bool, int, int, const float*,
                               bool, const float*, const FusedActivation&,
                               Context<TargetType::kARM>*);
template void gemv_int8_trans<int8_t>(const int8_t*, const int8_t*, int8_t*, int, int,
                                      const float*, bool, const float*, const ActCode&);
template void gemv_int8_trans<float>(const int8_t*, const int8_t*, float*, int, int, const float*,
                                     bool, const float*, const ActCode&);
template void write_gemv_out<int8_t>(const int32_t*, int8_t*, const float*, const float*, int,
                                     bool, int, float, float, float, float);
template void write_gemv_out<float>(const int32_t*, float*, const float*, const float*, int, bool,
                                    int, float, float, float, float);

}  // namespace zent
}  // namespace morvik
