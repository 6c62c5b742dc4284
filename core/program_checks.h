// Checks of a block's data flow when the runtime builds its program: what
// the model names must be computable without reading memory nobody wrote
// or writing what later runs read as weights.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "core/scope.h"
#include "model_parser/flatbuffers/op_desc.h"
#include "model_parser/flatbuffers/program_desc.h"

namespace morvik {
namespace zent {

// An operator of a block: the one running a sub-block whose program is
// being built.
struct BlockOp {
  int block_idx;
  size_t op_idx;
};

// Called once the block's operators have bound their variables (a variable
// holds a tensor or a tensor array by then). `enclosing` lists the
// operators that run the enclosing blocks of a sub-block, outermost first
// (empty for the main block). Fatal when an operator of the block
//  - reads a non-persistable tensor variable before anything writes it:
//    written are the outputs of the "feed" operators of block 0, then for
//    each enclosing block those of its operators before the one running
//    the next block of the chain, then those of the block's earlier
//    operators (an operator's own outputs count only after it has read its
//    inputs; an operator running a sub-block also writes what that block
//    writes). So a loop body reads what it writes later only when an
//    enclosing block wrote it before the loop. Exempt are tensor arrays, empty until written, and inputs
//    that may hold no data or that the operator does not read itself: the
//    "Input" of conditional_block and its "Cond" unless
//    "is_scalar_condition"; "InTrue" and "InFalse" of merge_lod_tensor;
//    the inputs of while but "Condition" (its body reads them, checked when
//    the body is built); "Dst_LoDTensor" of write_back, which it writes;
//  - reads a persistable tensor variable that holds no data in `scope` (a
//    weight the model's parameters do not supply);
//  - writes a persistable tensor variable (a weight, read again by the
//    next run).
void CheckBlockDataFlow(const fbs::ProgramDescView& program, int block_idx, const Scope& scope,
                        const std::vector<BlockOp>& enclosing);

// The variables that block `block_idx` writes when it runs: the outputs of
// its operators but "feed" and "fetch", the destination of write_back (and
// the source of its array form, which it fills back) and, for an operator
// running a sub-block, all that the block writes.
std::set<std::string> BlockWrites(const fbs::ProgramDescView& program, int block_idx);

// What a loop's condition depends on from pass to pass: the variables that
// block `block_idx`, the loop's body, writes among those reached from `cond`
// by adding, for every operator that writes one of them, every variable it
// names (inputs and outputs; for an operator running a sub-block, all that
// the blocks it runs name), until none is added. An operator that draws no
// random numbers computes what it writes from what it names, so the values
// these variables take in a pass follow from their values after the pass
// before; what the body only reads does not change while the loop runs.
std::set<std::string> LoopState(const fbs::ProgramDescView& program, int block_idx,
                                const std::string& cond);

// Fatal when the operator names one variable for two of its outputs (under
// two arguments or twice under one), or when an output is one of its
// inputs, unless the shared input is "X" and the kernel computes in place
// (KernelBase::ComputesInPlace). Operators that run sub-blocks are exempt.
void CheckInPlace(const fbs::OpDescView& op_desc, const KernelBase& kernel);

}  // namespace zent
}  // namespace morvik
