// The slopes prelu reads, checked for the ARM and host kernels alike.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace operators {
struct ActivationParam;
}  // namespace operators
namespace kernels {

// Fatal unless X has rank 2 or more for the modes "all" and "channel" and
// Alpha is bound float data of at least the slopes the mode reads: 1 for
// "all", dims[1] for "channel", numel(X) for any other mode. Returns that
// count.
int64_t CheckPreluSlopes(const operators::ActivationParam& param);

}  // namespace kernels
}  // namespace zent
}  // namespace morvik
