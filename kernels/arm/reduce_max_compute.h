// "reduce_max" on ARM: the maximum of X (rank 1 to 4) over one axis, an
// adjacent pair of axes of a rank-4 input, or all elements, in float
// ("def") or int64 ("i64"). The axis sets each rank accepts, their messages
// and which path replaces the running value on ties and NaN are those of
// ReduceExtreme below, which reduce_min shares.
//
// With "reduce_all" the result is the whole-tensor one, whatever "dim"
// holds. A whole-tensor result goes to the first element of Out and the
// rest of Out (which keeps X's shape for an empty "dim") is set to 0. A value
// that would have to come from no elements is fatal; an empty Out is left
// alone.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// The dispatch of reduce_max (is_max) and reduce_min over T (float, int64_t):
//   rank 1: the whole tensor, "dim" not read;
//   rank 2: one entry, 0 or 1 (else "error!!!"); any other count "dim's
//     size over than 1, which is not supported now!!";
//   rank 3: 0 or 3 entries the whole tensor; one entry 0 to 2 (else
//     "error!!!"); 2 entries "Will support later!!"; more "dim size should
//     not larger than 3!!!";
//   rank 4: no entry the whole tensor; one entry 0 to 3 (else "error!!!");
//     exactly (0, 1), (1, 2) or (2, 3) (else "invalid dim!!"); more "dim's
//     size over than 2, which is not supported now!!";
//   other ranks: "only support input with 1 to 4 dimensions now!!".
// Ties and NaN: the 2-D and rank-3 paths keep the first maximum (next >
// running), the rank-4 paths the last (next >= running); the minimum takes
// next <= running (2-D, rank 4) or next < running (rank 3), and a NaN
// replaces the running value and is replaced by the next element. The whole
// tensor uses maxNum / minNum (a NaN loses against a number).
template <typename T>
void ReduceExtreme(operators::ReduceParam* param, bool is_max);

template <typename T>
class ReduceMaxCompute : public ArmKernel<operators::ReduceParam> {
 public:
  void Run() override { ReduceExtreme<T>(&Param(), true); }
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
