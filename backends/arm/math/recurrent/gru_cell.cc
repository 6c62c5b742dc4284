/*
 * Computes a GRU step as alternating matrix products and element-wise stages over shared gate
 * rows. The float and int8 steps follow the same order: the hidden product for u and r,
 * gru_gates_activate, the candidate product, then gru_output_blend. That order is binding, because
 * the candidate product reads the reset_output written by the gate stage, and the blend reads the
 * activated u left in the gate rows. The caller fills the gate rows with the input part
 * beforehand, since the products add to them. ActivateRow and its vector and scalar forms serve
 * both stages.
 */
#include "backends/arm/math/recurrent/gru_cell.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/arm/math/common/vector_math.h"
#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/neon.h"
#include "backends/arm/math/recurrent/cell_helpers.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// Guards both element-wise stages, so that VectorAct and ScalarAct, which pass an unknown code
// through as identity, are not reached with one.
bool BlendsWith(ActivationType code) {
  return code == ActivationType::kIdentity || code == ActivationType::kRelu ||
         code == ActivationType::kSigmoid || code == ActivationType::kTanh;
}

// Has to stay the same function as ScalarAct, which finishes the rows this one starts.
float32x4_t VectorAct(float32x4_t x, ActivationType code) {
  switch (code) {
    case ActivationType::kRelu:
      return vmaxq_f32(x, vdupq_n_f32(0.f));
    case ActivationType::kSigmoid: {
      const float32x4_t e = exp_f32x4(vnegq_f32(x));
      return recip_f32x4<1>(vaddq_f32(vdupq_n_f32(1.f), e));
    }
    case ActivationType::kTanh: {
      const float32x4_t e = exp_f32x4(vmulq_f32(x, vdupq_n_f32(-2.f)));
      // Uses tanh(x) = 2 / (1 + exp(-2x)) - 1, which needs one exponential and one reciprocal. For
      // x = 0, e is 1, r is 0.5 and the result is 0.
      const float32x4_t r = recip_f32x4<1>(vaddq_f32(vdupq_n_f32(1.f), e));
      return vsubq_f32(vmulq_f32(vdupq_n_f32(2.f), r), vdupq_n_f32(1.f));
    }
    default:
      return x;
  }
}

float ScalarAct(float x, ActivationType code) {
  switch (code) {
    case ActivationType::kRelu:
      return std::max(x, 0.f);
    case ActivationType::kSigmoid:
      return 1.f / (1.f + expf(-x));
    case ActivationType::kTanh:
      return 2.f / (1.f + expf(-2.f * x)) - 1.f;
    default:
      return x;
  }
}

// data[0, n) = act(data[0, n)) in place.
void ActivateRow(float* data, int n, ActivationType code) {
  if (code == ActivationType::kIdentity) return;
  int j = 0;
  // With n = 13, elements 0 to 7 take the vector form and 8 to 12 the scalar one, so the last bits
  // of a result can depend on its position in the row.
  for (; j + 8 <= n; j += 8) {
    vst1q_f32(data + j, VectorAct(vld1q_f32(data + j), code));
    vst1q_f32(data + j + 4, VectorAct(vld1q_f32(data + j + 4), code));
  }
  for (; j < n; ++j) data[j] = ScalarAct(data[j], code);
}

// a * p + (1 - a) * q per lane.
float32x4_t Blend(float32x4_t a, float32x4_t p, float32x4_t q) {
  return vaddq_f32(vmulq_f32(a, p), vmulq_f32(vsubq_f32(vdupq_n_f32(1.f), a), q));
}

}  // namespace

void add_row_bias(const float* in, const float* bias, float* out, int rows, int width) {
#pragma omp parallel for schedule(static)
  // Row pointers are derived from i rather than advanced, so iterations are independent and can be
  // split among threads. The cast comes first to keep the product out of int range limits.
  for (int i = 0; i < rows; ++i) {
    const float* x = in + static_cast<int64_t>(i) * width;
    float* y = out + static_cast<int64_t>(i) * width;
    int j = 0;
    for (; j + 8 <= width; j += 8) {
      vst1q_f32(y + j, vaddq_f32(vld1q_f32(x + j), vld1q_f32(bias + j)));
      vst1q_f32(y + j + 4, vaddq_f32(vld1q_f32(x + j + 4), vld1q_f32(bias + j + 4)));
    }
    for (; j < width; ++j) y[j] = x[j] + bias[j];
  }
}

void gru_gates_activate(ActivationType gate_act, const GruCellBuffers& buf, int frame, int rows) {
  if (!BlendsWith(gate_act)) return;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < rows; ++i) {
    float* gate = buf.gate + static_cast<int64_t>(i) * 3 * frame;
    float* reset_out = buf.reset_output + static_cast<int64_t>(i) * frame;
    // Covers u and r only. The candidate chunk must stay a raw sum here, since its hidden product
    // has not been added yet.
    ActivateRow(gate, 2 * frame, gate_act);
    if (buf.prev_output == nullptr) {
      // The step functions skip the candidate product without a previous state, so these zeros
      // serve only readers of reset_output.
      std::memset(reset_out, 0, sizeof(float) * static_cast<size_t>(frame));
      continue;
    }
    const float* prev = buf.prev_output + static_cast<int64_t>(i) * frame;
    // The reset gate is the second chunk of the row, after the update gate.
    const float* r = gate + frame;
    int j = 0;
    for (; j + 8 <= frame; j += 8) {
      vst1q_f32(reset_out + j, vmulq_f32(vld1q_f32(prev + j), vld1q_f32(r + j)));
      vst1q_f32(reset_out + j + 4, vmulq_f32(vld1q_f32(prev + j + 4), vld1q_f32(r + j + 4)));
    }
    for (; j < frame; ++j) reset_out[j] = prev[j] * r[j];
  }
}

void gru_output_blend(ActivationType node_act, bool origin_mode, const GruCellBuffers& buf,
                      int frame, int rows) {
  if (!BlendsWith(node_act)) return;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < rows; ++i) {
    float* gate = buf.gate + static_cast<int64_t>(i) * 3 * frame;
    float* out = buf.output + static_cast<int64_t>(i) * frame;
    const float* prev =
        buf.prev_output == nullptr ? nullptr : buf.prev_output + static_cast<int64_t>(i) * frame;
    const float* u = gate;
    float* c = gate + 2 * frame;
    // Must run after the candidate product has been added, and overwrites the raw sums.
    ActivateRow(c, frame, node_act);
    int j = 0;
    for (; j + 4 <= frame; j += 4) {
      const float32x4_t vu = vld1q_f32(u + j);
      // A missing previous state is replaced by zeros, so the output becomes c scaled by 1 - u in
      // origin mode and by u otherwise.
      const float32x4_t vp = prev == nullptr ? vdupq_n_f32(0.f) : vld1q_f32(prev + j);
      const float32x4_t vc = vld1q_f32(c + j);
      // The modes differ only in which operand u weights. With u = 0.25, h = 4 and c = 8, origin
      // mode gives 0.25 * 4 + 0.75 * 8 = 7, the other 0.25 * 8 + 0.75 * 4 = 5.
      vst1q_f32(out + j, origin_mode ? Blend(vu, vp, vc) : Blend(vu, vc, vp));
    }
    for (; j < frame; ++j) {
      const float p = prev == nullptr ? 0.f : prev[j];
      out[j] = origin_mode ? u[j] * p + (1.f - u[j]) * c[j] : u[j] * c[j] + (1.f - u[j]) * p;
    }
  }
}

void gru_cell_step(const GruCellBuffers& buf, int frame, int rows, ActivationType node_act,
                   ActivationType gate_act, bool origin_mode, Context<TargetType::kARM>* ctx) {
  const bool has_prev = buf.prev_output != nullptr;
  if (has_prev && rows > 0 && frame > 0) {
    // The second 1.f keeps the input part already in the gate rows and adds the product to it.
    // Writing 2F columns at a row stride of 3F leaves the candidate chunk untouched.
    sgemm(false, false, rows, 2 * frame, frame, 1.f, buf.prev_output, frame, buf.gate_weight,
          2 * frame, 1.f, buf.gate, 3 * frame, nullptr, false, FusedActivation(), ctx);
  }
  gru_gates_activate(gate_act, buf, frame, rows);
  if (has_prev && rows > 0 && frame > 0) {
    // Reads r * h from reset_output, so it cannot be merged with the first product or moved ahead
    // of the gate activation.
    sgemm(false, false, rows, frame, frame, 1.f, buf.reset_output, frame, buf.state_weight, frame,
          1.f, buf.gate + 2 * frame, 3 * frame, nullptr, false, FusedActivation(), ctx);
  }
  gru_output_blend(node_act, origin_mode, buf, frame, rows);
}

void gru_cell_step_int8(const GruCellBuffers& buf, int frame, int rows, ActivationType node_act,
                        ActivationType gate_act, bool origin_mode, const float* weight_scale,
                        int bit_length, Context<TargetType::kARM>* ctx) {
  const bool has_prev = buf.prev_output != nullptr;
  if (has_prev) {
    // Needs no test for empty sizes, as the helper returns by itself on them.
    add_int8_hidden_product(buf.prev_output, rows, frame, buf.gate_weight_int8, 2 * frame,
                            weight_scale, bit_length, false, buf.gate, 3 * frame, ctx);
  }
  gru_gates_activate(gate_act, buf, frame, rows);
  if (has_prev) {
    // The reset states get a quantisation scale of their own, separate from that of the previous
    // output. With F = 4 the first product uses weight scales 0 to 7 and this one 8 to 11.
    add_int8_hidden_product(buf.reset_output, rows, frame, buf.state_weight_int8, frame,
                            weight_scale + 2 * frame, bit_length, false, buf.gate + 2 * frame,
                            3 * frame, ctx);
  }
  gru_output_blend(node_act, origin_mode, buf, frame, rows);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
