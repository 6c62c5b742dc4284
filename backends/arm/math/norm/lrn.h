// Local response normalisation of an NCHW tensor.
#pragma once

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// dout = din * (k + alpha * sum)^(-beta), sum the squares of din over the
// channels [max(c - t, 0), min(c + t + 1, channel)) at the same position,
// t = (local_size - 1) / 2. Positions in 4-lane blocks (the vector power),
// then one by one (powf). On the calling thread.
void lrn_across_channels(const float* din, float* dout, int num, int channel, int height, int width,
                         int local_size, float alpha, float beta, float k);

// Within-channel normalisation is not provided: logs "unsupported method!!"
// and writes nothing.
void compute_within_channels(const float* din, float* dout, int num, int channel, int height,
                             int width, int local_size, float alpha, float beta, float k);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
