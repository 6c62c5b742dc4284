/*
 * Settles the axis a gather works along: a bound Axis tensor overrides the attribute, and the
 * result is checked against X's rank.
 */
#include "operators/gather_axis.h"

#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

int32_t GatherAxis(const GatherParam& param) {
  const int64_t rank = static_cast<int64_t>(param.X->dims().size());
  int64_t axis = param.axis;
  if (param.Axis != nullptr) {
    const PrecisionType p = param.Axis->precision();
    if (p != PrecisionType::kInt32 && p != PrecisionType::kInt64) {
      LOG(FATAL) << "Axis unsupport data type: " << PrecisionToStr(p);
    }
    axis = ReadFirstInt64(param.Axis, "gather Axis");
  } else if (axis == -1) {
    // An attribute of -1 is returned as it is, not wrapped to the last axis, so callers must
    // expect it.
    CHECK_GE(rank, 1) << "gather needs an X of rank 1 or more";
    return -1;
  }
  // A -1 read from the Axis tensor gets no such treatment and is fatal here. For rank 3, 0 to 2
  // pass.
  CHECK(axis >= 0 && axis < rank) << "gather axis " << axis << " is outside [0, " << rank
                                  << ") for X " << param.X->dims();
  return static_cast<int32_t>(axis);
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
