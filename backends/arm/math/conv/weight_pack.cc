/*
 * Rearranges convolution filters into the layouts the compute routines read.
 * repack_filter_oc_blocks interleaves output channels in fixed-width lanes, while
 * trans_gemm_weights derives each group's matrix size from the filter dims and leaves the packing
 * to the float or int8 prepack routine.
 */
#include "backends/arm/math/conv/weight_pack.h"

#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/int8/prepack_a_int8.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

// Declared without a body, so an element type that has no specialization fails to compile.
template <typename T>
constexpr int OcLanes();
template <>
constexpr int OcLanes<float>() {
  return 4;
}
template <>
constexpr int OcLanes<int8_t>() {
  return 8;
}

}  // namespace

template <typename T>
void repack_filter_oc_blocks(const T* src, T* dst, int oc, int ic, int kk) {
  constexpr int lanes = OcLanes<T>();
  // Rounded up, so dst needs room for whole blocks. Ten int8 channels take 17 / 8 = 2 blocks;
  // block 1 holds channels 8 and 9 in lanes 0 and 1, and zeros in lanes 2 to 7.
  const int blocks = (oc + lanes - 1) / lanes;
  for (int b = 0; b < blocks; ++b) {
    for (int c = 0; c < ic; ++c) {
      for (int t = 0; t < kk; ++t) {
        T* out = dst + ((static_cast<int64_t>(b) * ic + c) * kk + t) * lanes;
        for (int j = 0; j < lanes; ++j) {
          const int o = b * lanes + j;
          out[j] = o < oc ? src[(static_cast<int64_t>(o) * ic + c) * kk + t] : T(0);
        }
      }
    }
  }
}

template void repack_filter_oc_blocks<float>(const float*, float*, int, int, int);
template void repack_filter_oc_blocks<int8_t>(const int8_t*, int8_t*, int, int, int);

template <>
void trans_gemm_weights<float>(const TensorZent& tin, TensorZent* tout, int groups,
                               Context<TargetType::kARM>* ctx) {
  CHECK_EQ(tin.dims().size(), 4) << "conv weights dims size must = 4";
  // A {32, 4, 3, 3} filter in 2 groups gives m = 16 and k = 4 * 3 * 3 = 36; dims[1] already counts
  // the input channels of one group.
  const int m = static_cast<int>(tin.dims()[0] / groups);
  const int k = static_cast<int>(tin.dims()[1] * tin.dims()[2] * tin.dims()[3]);
  tout->Resize({groups * sgemm_packed_group_size(m, k)});
  prepack_a_tensor(tout, tin, 1.f, m, k, groups, false, ctx);
}

template <>
void trans_gemm_weights<int8_t>(const TensorZent& tin, TensorZent* tout, int groups,
                                Context<TargetType::kARM>* ctx) {
  CHECK_EQ(tin.dims().size(), 4) << "conv weights dims size must = 4";
  const int m = static_cast<int>(tin.dims()[0] / groups);
  const int k = static_cast<int>(tin.dims()[1] * tin.dims()[2] * tin.dims()[3]);
  // Unlike the float form, this one does not resize tout before handing it over.
  prepack_a_int8_tensor(tout, tin, m, k, groups, false, ctx);
}

}  // namespace zent
}  // namespace morvik
