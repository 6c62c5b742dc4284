// Loop models written with the model writer, for the end-to-end tests and
// the loop benchmark, and the operator rows they are made of.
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

}  // namespace networks
}  // namespace zent
}  // namespace morvik
