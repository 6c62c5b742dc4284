// Whether the int8 code paths may use the signed dot-product instructions:
// only when every core of the device, active or not, has them, so that
// data packed for one family stays valid on any core.
#pragma once

#include <vector>

#include "core/context.h"

namespace morvik {
namespace zent {

// Architecture codes of the cores with the int8 dot-product instructions.
constexpr int int8_dot_arch_list[] = {1, 2, 55, 76, 77, 78, 79, 80, 81, 82, 60};

// Every code is in int8_dot_arch_list (true for an empty list).
bool int8_dot_archs(const std::vector<int>& archs);

// The instruction family of every int8 product: true selects the
// dot-product kernels and layouts (8-row blocks), false the widening ones
// (4-row blocks). Every core of the device must be in int8_dot_arch_list;
// on aarch64 the CPU must also report the instructions, so a mis-detected
// chip or a described device falls back to the widening family instead of
// meeting an illegal instruction. Elsewhere (NEON emulated) the list alone
// decides. The context is not consulted.
bool has_int8_dot_support(Context<TargetType::kARM>* ctx = nullptr);

// Rows per packed-A block of the family.
inline int int8_row_block(bool dot) { return dot ? 8 : 4; }

}  // namespace zent
}  // namespace morvik
