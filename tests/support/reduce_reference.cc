/*
 * Counts the outputs first, then walks the flat inputs upwards and files each under its output, so
 * the groups come out sorted without a sort.
 */
#include "tests/support/reduce_reference.h"

#include <cstddef>

namespace morvik {
namespace zent {
namespace test {

std::vector<std::vector<int64_t>> ReducedGroups(const std::vector<int64_t>& dims,
                                                const std::set<int>& axes) {
  int64_t total = 1, outs = 1;
  for (size_t a = 0; a < dims.size(); ++a) {
    total *= dims[a];
    if (axes.count(static_cast<int>(a)) == 0) outs *= dims[a];
  }
  std::vector<std::vector<int64_t>> groups(static_cast<size_t>(outs));
  for (int64_t i = 0; i < total; ++i) {
    int64_t rest = i, o = 0, scale = 1;
    // Peels indices off from the innermost axis: with dims {2, 3} and axes {1}, input 4 is (1, 1)
    // and joins group 1.
    for (int a = static_cast<int>(dims.size()) - 1; a >= 0; --a) {
      const int64_t idx = rest % dims[a];
      rest /= dims[a];
      if (axes.count(a) == 0) {
        o += idx * scale;
        scale *= dims[a];
      }
    }
    groups[static_cast<size_t>(o)].push_back(i);
  }
  return groups;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
