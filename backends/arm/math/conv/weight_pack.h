// Filter layouts the convolution kernels prepare once and keep: output
// channels interleaved in blocks for the direct routines, and the packed-A
// format of the GEMM-based ones. Filters are {oc, ic, kh, kw}.
#pragma once

#include <cstdint>

#include "core/context.h"
#include "core/tensor.h"

namespace morvik {
namespace zent {

// Output channels in blocks of 4 (float) or 8 (int8): dst is
// [ceil(oc / lanes)][ic][kk][lanes], lane j of block b holding channel
// lanes * b + j, zero for the channels past oc. src is oc x ic x kk.
template <typename T>
void repack_filter_oc_blocks(const T* src, T* dst, int oc, int ic, int kk);

// The filter of a GEMM-based convolution, group by group, in the packed-A
// format (packed_sgemm.h) with m = dims[0] / groups and k = dims[1] * dims[2]
// * dims[3]: group g at g * sgemm_packed_group_size(m, k). tout becomes
// {groups * sgemm_packed_group_size(m, k)} floats. The int8 form packs with
// prepack_a_int8_tensor (group g at g * conv_int8_packed_group_bytes(m, k)).
// A filter without 4 dims is fatal.
template <typename T>
void trans_gemm_weights(const TensorZent& tin, TensorZent* tout, int groups,
                        Context<TargetType::kARM>* ctx);

}  // namespace zent
}  // namespace morvik
