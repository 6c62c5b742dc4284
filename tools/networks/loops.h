// Loop, branch and tensor-array models written with the model writer, for
// the end-to-end tests, the loop benchmark and the fuzz seeds, and the
// operator rows they are made of.
//
//   std::string bytes = networks::CountingLoopModel();
//   // inputs n (int64 [1]), i0 (int64 [1]), acc0 (float [1]);
//   // outputs acc = acc0 + max(n - i0, 0) and i = max(i0, n)
#pragma once

#include <cstdint>
#include <string>

#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

// increment: out = x + step.
mw::OpDef& AddIncrement(mw::BlockDef& b, const std::string& x, const std::string& out, float step);
// A comparison of int64 operands (the host int64 kernel named; the float
// one is the default), axis -1.
mw::OpDef& AddInt64Compare(mw::BlockDef& b, const std::string& type, const std::string& x,
                           const std::string& y, const std::string& out);
// while over `block` on `cond`; the model's usual "X" and "Out" lists
// name acc.
mw::OpDef& AddWhile(mw::BlockDef& b, const std::string& cond, int32_t block);

// i = i0 + 0; acc = acc0 + 0; cond = i < n;
// while (cond) { acc += 1; i += 1; cond = i < n }
// Feeds n, i0, acc0 (columns 0 to 2); fetches acc, i.
std::string CountingLoopModel();

// The tensor arrays without a loop: x and 2x + 1 written at 0 and 1,
// entry 1 read back, assign of a tensor and of the array,
// tensor_array_to_tensor (stacked), lod_reset, select_input. Feeds x
// [N, 3].
std::string TensorArrayModel();
// i = 0; acc = x; cond = i < n;
// while (cond) { val = acc + 1; arr[i] = val; last = arr[i]; acc = val;
//                i += 1; cond = i < n }
// len = length(arr); out, index = join(arr); empty = is_empty(out);
// reset = lod_reset(out, [0, 1, n]); the join stacks or concatenates.
// Feeds x [N], n (int64 [1]).
std::string ArrayLoopModel(bool use_stack, int64_t n);
// cond = a < b; not = !cond; mask = int32(cond);
// if (cond) y1 = 2 x; if (not) y0 = -x; y = select({y0, y1}, mask).
// Feeds x, a, b.
std::string BranchMergeModel();

}  // namespace networks
}  // namespace zent
}  // namespace morvik
