// Whether the int8 code paths may use the signed dot-product instructions:
// only when every core of the device, active or not, has them, so that
// data packed for one family stays valid on any core.
#pragma once

#include <vector>


namespace morvik {
namespace zent {

// Architecture codes of the cores with the int8 dot-product instructions.
constexpr int int8_dot_arch_list[] = {1, 2, 55, 76, 77, 78, 79, 80, 81, 82, 60};

// Every code is in int8_dot_arch_list (true for an empty list).
bool int8_dot_archs(const std::vector<int>& archs);

}  // namespace zent
}  // namespace morvik
