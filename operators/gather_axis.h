// The axis of a gather, shared by its operator's shape inference and its
// kernel.
#pragma once

#include <cstdint>

#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace operators {

// The first value of a bound Axis tensor (int32 or int64, read by its
// recorded precision), else the attribute axis; -1 (the legacy rule, along
// dimension 0) only from the attribute. Fatal for an Axis of another
// precision, for any other axis outside [0, rank(X)), and for the legacy
// rule on a rank-0 X.
int32_t GatherAxis(const GatherParam& param);

}  // namespace operators
}  // namespace zent
}  // namespace morvik
