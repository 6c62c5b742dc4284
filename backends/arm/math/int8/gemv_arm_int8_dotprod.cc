// The dot-product row path of gemv_int8 (built with the dot-product
// instructions; every helper here is internal to this unit).
#include "backends/arm/math/int8/gemv_arm_int8.h"
#include "backends/arm/math/int8/gemv_int8_rows.h"

namespace morvik {
namespace zent {
namespace {

struct DotStep {
  int32x4_t operator()(int32x4_t acc, int8x16_t a, int8x16_t x) const {
    return vdotq_s32(acc, a, x);
  }
};

}  // namespace

void gemv_int8_dot(const int8_t* A, const int8_t* x, int8_t* y, int M, int N, const float* scale,
                   bool is_bias, const float* bias, const ActCode& act,
                   Context<TargetType::kARM>* ctx) {
  GemvRows(A, x, y, M, N, scale, is_bias, bias, act, ctx, DotStep());
}

void gemv_int8_dot(const int8_t* A, const int8_t* x, float* y, int M, int N, const float* scale,
                   bool is_bias, const float* bias, const ActCode& act,
                   Context<TargetType::kARM>* ctx) {
  GemvRows(A, x, y, M, N, scale, is_bias, bias, act, ctx, DotStep());
}

}  // namespace zent
}  // namespace morvik
