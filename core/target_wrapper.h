// Memory services per target, and the host allocation helpers used by kernels
// and math routines for their scratch memory.
#pragma once

#include <cstddef>

#include "core/types.h"

namespace morvik {
namespace zent {

// Direction codes of MemcpySync; the host ignores them.
enum class IoDirection : int { kHtoH = 0, kHtoD = 1, kDtoH = 2, kDtoD = 3 };

template <TargetType Target>
class TargetWrapper;

namespace host {

// 64-byte aligned host memory that cannot be null: a failed allocation is
// fatal. The block's own address is stored in the 8 bytes below the result.
void* malloc(size_t size);
// Releases a block from host::malloc; null is ignored.
void free(void* ptr);
// Copies `size` bytes; size 0 does nothing, null pointers are fatal otherwise.
void memcpy(void* dst, const void* src, size_t size);

}  // namespace host

namespace internal {
// Bytes taken from the system heap on top of the size to align a block.
constexpr size_t kAlignedBlockOverhead = sizeof(void*) + 64 - 1;
// The 64-byte aligned address inside a heap block of at least
// size + kAlignedBlockOverhead bytes; records the block below it.
void* AlignHeapBlock(void* block);
// Releases a block aligned by AlignHeapBlock; null is ignored.
void FreeAlignedHeapBlock(void* aligned);
}  // namespace internal
}  // namespace zent
}  // namespace morvik
