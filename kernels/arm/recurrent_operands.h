// Operand checks shared by the recurrent kernels (gru_unit, gru, lstm): the
// model supplies every shape they index by, so each is checked on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/int8_block.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// Fatal unless t holds floats and has exactly the dims {rows, cols}.
void CheckFloatMatrix(const TensorZent* t, int64_t rows, int64_t cols, const std::string& name);

// Fatal unless the frame size F of a recurrent layer with `gates` gate
// chunks keeps gates * F * F (a weight's elements) within int range.
void CheckFrameSize(int64_t frame, int gates, const std::string& op);

// The frame size F of a sequence layer (gru, lstm) with `gates` gate
// chunks, after the checks its kernel indexes by: Weight holds floats as
// [F, gates * F], F keeps the weight within int range, Input holds floats
// as [rows, gates * F]. With int8_weight Weight holds int8 values instead.
int64_t CheckSequenceOperands(const TensorZent* weight, const TensorZent* input, int gates,
                              const std::string& op, bool int8_weight = false);

// The int8 settings of a recurrent kernel with int8 weights, in this order:
// enable_int8 set, Weight of rank 2, one weight scale per Weight column, and
// Weight recorded as int8 ("Precision Error: ..." otherwise).
void CheckInt8Recurrence(const operators::Int8ParamBase& param, const TensorZent* weight,
                         const char* op);

// `initial` ([sequences, F], fatal otherwise) with its rows in the
// batches' sequence order (level 2 of the batch LoD) into `ordered`.
void OrderInitialRows(const TensorZent* initial, const std::vector<uint64_t>& order,
                      int64_t frame, const std::string& name, TensorZent* ordered);

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
