#include "kernels/arm/recurrent_operands.h"

#include <limits>

#include "backends/arm/math/recurrent/sequence2batch.h"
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

void OrderInitialRows(const TensorZent* initial, const std::vector<uint64_t>& order,
                      int64_t frame, const std::string& name, TensorZent* ordered) {
  CheckFloatMatrix(initial, static_cast<int64_t>(order.size()), frame, name);
  ordered->Resize(initial->dims());
  zent::arm::math::copy_rows_indexed(*initial, order, ordered, true);
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
