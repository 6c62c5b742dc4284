/*
 * Looks each core code up in the fixed list by linear search; a single code not found there makes
 * the answer false.
 */
#include "backends/arm/math/int8/int8_dot_support.h"

#include <algorithm>
#include <iterator>

namespace morvik {
namespace zent {

bool int8_dot_archs(const std::vector<int>& archs) {
  return std::all_of(archs.begin(), archs.end(), [](int code) {
    return std::find(std::begin(int8_dot_arch_list), std::end(int8_dot_arch_list), code) !=
           std::end(int8_dot_arch_list);
  });
}

}  // namespace zent
}  // namespace morvik
