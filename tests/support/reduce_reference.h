// The inputs of each output of a reduction, for naive references: with X
// of `dims` reduced over `axes`, one group per output in row-major order of
// the kept axes, each the flat indices of its inputs in increasing order.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace morvik {
namespace zent {
namespace test {

std::vector<std::vector<int64_t>> ReducedGroups(const std::vector<int64_t>& dims,
                                                const std::set<int>& axes);

}  // namespace test
}  // namespace zent
}  // namespace morvik
