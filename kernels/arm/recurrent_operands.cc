/*
 * Checks the tensors that recurrent kernels index by and puts initial states into batch order. For
 * a sequence layer the frame size is read off the weight, bounded, and only then used to judge the
 * remaining dims. A failed check is fatal.
 */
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
  // Testing the rank first keeps d[1] from being read on a tensor of lower rank.
  CHECK(d.size() == 2 && d[0] == rows && d[1] == cols)
      << name << " is " << d << " where [" << rows << ", " << cols << "] is needed";
}

void CheckFrameSize(int64_t frame, int gates, const std::string& op) {
  constexpr int64_t kIntMax = std::numeric_limits<int>::max();
  // The division bounds frame before anything is multiplied, so the last product stays below 2^62
  // and cannot overflow int64_t. With 3 gates, frame 26754 gives 2147329548 and passes, while
  // 26755 gives 2147490075 and fails. gates must be positive.
  CHECK(frame >= 0 && frame <= kIntMax / gates && frame * gates * frame <= kIntMax)
      << op << ": frame size " << frame << " out of range";
}

int64_t CheckSequenceOperands(const TensorZent* weight, const TensorZent* input, int gates,
                              const std::string& op, bool int8_weight) {
  const std::string w_name = op + " Weight";
  if (int8_weight) {
    CheckHolds<int8_t>(weight, w_name.c_str());
  } else {
    CheckHolds<float>(weight, w_name.c_str());
  }
  const DDim& w_dims = weight->dims();
  CHECK_EQ(w_dims.size(), 2UL) << op << ": Weight must be [frame, " << gates
                               << " * frame], not " << w_dims;
  const int64_t frame = w_dims[0];
  // Has to precede the gates * frame products below, which rely on a bounded frame.
  CheckFrameSize(frame, gates, op);
  CHECK(w_dims[1] == gates * frame)
      << w_name << " is " << w_dims << " where [" << frame << ", " << gates * frame
      << "] is needed";
  CheckHolds<float>(input, (op + " Input").c_str());
  const DDim& in_dims = input->dims();
  CHECK(in_dims.size() == 2 && in_dims[1] == gates * frame)
      << op << ": Input is " << in_dims << " where rows of " << gates * frame << " are needed";
  return frame;
}

void CheckInt8Recurrence(const operators::Int8ParamBase& param, const TensorZent* weight, const char* op) {
  CHECK(param.enable_int8);
  // The rank check guards the read of dims()[1] that follows.
  CHECK_EQ(weight->dims().size(), 2);
  CHECK_EQ(param.weight_scale.size(), weight->dims()[1]);
  if (weight->precision() != PrecisionType::kInt8) {
    LOG(FATAL) << "Precision Error: The precision of quantized " << op << "'s "
               << "weights should be int8_t, but it is " << static_cast<int>(weight->precision());
  }
}

void OrderInitialRows(const TensorZent* initial, const std::vector<uint64_t>& order,
                      int64_t frame, const std::string& name, TensorZent* ordered) {
  // order has one entry per sequence, so its length is the row count required of initial.
  CheckFloatMatrix(initial, static_cast<int64_t>(order.size()), frame, name);
  ordered->Resize(initial->dims());
  // With order {2, 0, 1}, row 2 of initial becomes the first row of ordered.
  zent::arm::math::copy_rows_indexed(*initial, order, ordered, true);
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
