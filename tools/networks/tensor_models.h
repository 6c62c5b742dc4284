// Models of the operators that look up, order, cut, repeat and resample
// tensors, written with the model writer for the end-to-end tests and the
// fuzz seeds. Every operator names its kernel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace networks {

// unique_with_counts of fed int64 ids [N, 1]; gathers of the rows of a fed
// table [rows, cols] by them and by the distinct ids, then by fed int32
// columns along axis 1; scatter, scatter_nd_add, one_hot_v2, where_index,
// gather_nd and where under a fed mask. Feeds table, ids, cols, mask.
std::string GatherScatterModel(int64_t rows, int64_t cols);
// top_k_v2 with k fed, argsort, index_select, flip, top_k and reverse over
// fed scores [N, n]. Feeds scores, kk (int32 [1]), key [N].
std::string OrderingModel(int64_t n);
// slice, strided_slice, crop_tensor of a fed 4-D x, and an int64 slice of
// ids [N, cols] from a fed start. Feeds x, ids, start.
std::string SlicingModel(int64_t cols);
// expand_v2, tile, expand, expand_as, split, stack, unstack, pad2d of fed x
// [N, 1, 4]; pad3d of a fed 5-D y; expand_v2 and split of a fed int64 z.
std::string ExpandPadModel();

// bilinear_interp_v2, nearest_interp by an OutSize parameter, affine_grid
// into grid_sampler, affine_channel, dropout and axpy over x [1, C, H, W].
namespace resample_model {
constexpr int kC = 3, kH = 5, kW = 6;
inline const std::vector<float> kTheta = {0.8f, -0.2f, 0.1f, 0.3f, 0.9f, -0.05f};
inline const std::vector<float> kChannelScale = {0.5f, -1.f, 2.f};
inline const std::vector<float> kChannelBias = {1.f, 0.f, -0.5f};
inline const std::vector<float> kAxpyScale = {2.f, -0.5f, 1.f};
std::string ModelBytes();
}  // namespace resample_model

}  // namespace networks
}  // namespace zent
}  // namespace morvik
