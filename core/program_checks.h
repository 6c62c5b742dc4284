// Checks of a block's data flow when the runtime builds its program: what
// the model names must be computable without reading memory nobody wrote
// or writing what later runs read as weights.
#pragma once

#include "core/kernel.h"
#include "core/scope.h"
#include "model_parser/flatbuffers/op_desc.h"
#include "model_parser/flatbuffers/program_desc.h"

namespace morvik {
namespace zent {

// Called once the block's operators have bound their variables (a variable
// holds a tensor or a tensor array by then). Fatal when an operator of the
// block
//  - reads a non-persistable tensor variable that no feed and no operator
//    of any block writes (tensor arrays, empty until written, and the
//    "Input" of conditional_block, which may hold no data, are exempt);
//  - reads a persistable tensor variable that holds no data in `scope` (a
//    weight the model's parameters do not supply);
//  - writes a persistable tensor variable (a weight, read again by the
//    next run).
void CheckBlockDataFlow(const fbs::ProgramDescView& program, int block_idx, const Scope& scope);

// Fatal when an output of the operator is one of its inputs, unless the
// shared input is "X" and the kernel computes in place
// (KernelBase::ComputesInPlace). Operators that run sub-blocks are exempt.
void CheckInPlace(const fbs::OpDescView& op_desc, const KernelBase& kernel);

}  // namespace zent
}  // namespace morvik
