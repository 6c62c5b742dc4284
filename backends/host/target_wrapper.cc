/*
 * Implements host allocation, release and copying on top of the internal aligned allocator,
 * stopping the program on a bad request.
 */
#include "backends/host/target_wrapper.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "utils/logging.h"

namespace morvik {
namespace zent {

void* TargetWrapper<TargetType::kHost>::Malloc(size_t size) {
  CHECK(size);
  const size_t offset = internal::kAlignedBlockOverhead;
  // An unsigned sum that overflows comes out smaller than its operand, which this comparison and
  // the next one catch. The sums serve only as checks; AllocateAligned receives size and
  // extra_size separately.
  CHECK_GT(offset + size, size);
  const size_t sum_size = size + offset;
  const size_t extra_size = 64;
  CHECK_GT(sum_size + extra_size, sum_size);
  void* p = internal::AllocateAligned(size, extra_size);
  CHECK(p) << "Error occurred in TargetWrapper::Malloc period: no enough for mallocing " << size
           << " bytes.";
  return p;
}

void TargetWrapper<TargetType::kHost>::Free(void* ptr) { internal::FreeAligned(ptr); }

// The direction has no effect. The two ranges must not overlap, as std::memcpy requires.
void TargetWrapper<TargetType::kHost>::MemcpySync(void* dst, const void* src, size_t size,
                                                  IoDirection /*dir*/) {
  if (size == 0) return;
  CHECK(dst) << "Error: the destination of MemcpySync can not be nullptr.";
  CHECK(src) << "Error: the source of MemcpySync can not be nullptr.";
  std::memcpy(dst, src, size);
}

}  // namespace zent
}  // namespace morvik
