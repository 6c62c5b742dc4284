#include "kernels/arm/recurrent_operands.h"

#include <limits>

#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void CheckFloatMatrix(const TensorZent* t, int64_t rows, int64_t cols, const std::string& name) {
  CheckHolds<float>(t, name.c_str());
  const DDim& d = t->dims();
  CHECK(d.size() == 2 && d[0] == rows && d[1] == cols)
      << name << " is " << d << " where [" << rows << ", " << cols << "] is needed";
}

void CheckFrameSize(int64_t frame, int gates, const std::string& op) {
  constexpr int64_t kIntMax = std::numeric_limits<int>::max();
  CHECK(frame >= 0 && frame <= kIntMax / gates && frame * gates * frame <= kIntMax)
      << op << ": frame size " << frame << " out of range";
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
