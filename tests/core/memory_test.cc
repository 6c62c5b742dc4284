#include "core/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "backends/host/target_wrapper.h"
#include "core/target_wrapper.h"
#include "utils/data_storage.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace morvik {
namespace zent {
namespace {

bool Aligned64(const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; }

#if defined(MORVIK_EXACT_ALLOCATION)
// Whether the byte at p may be read: under AddressSanitizer, the block's
// redzone is poisoned; elsewhere every byte is taken as readable.
bool Readable(const void* p) {
#if defined(__SANITIZE_ADDRESS__)
  return !__asan_address_is_poisoned(p);
#else
  (void)p;
  return true;
#endif
}
#endif

TEST(HostMemory, AlignmentAndRelease) {
  for (size_t size : {1, 7, 63, 64, 65, 4096, 100001}) {
    char* p = static_cast<char*>(TargetMalloc(TARGET(kHost), size));
    char* q = static_cast<char*>(host::malloc(size));
    EXPECT_TRUE(Aligned64(p)) << size;
    EXPECT_TRUE(Aligned64(q)) << size;
#if defined(MORVIK_EXACT_ALLOCATION)
    // The sanitizer builds allocate exactly: the byte after the last one is
    // the redzone, so an overread is reported.
    std::memset(p, 0xab, size);
    for (const char* block : {p, q}) {
      EXPECT_TRUE(Readable(block + size - 1)) << size;
#if defined(__SANITIZE_ADDRESS__)
      EXPECT_FALSE(Readable(block + size)) << size;
#endif
    }
#else
    std::memset(p, 0xab, size + 64);  // 64 spare bytes follow the block
#endif
    std::memset(q, 0xcd, size);
    TargetFree(TARGET(kHost), p);
    host::free(q);
  }
  TargetFree(TARGET(kARM), nullptr);
  host::free(nullptr);
  TargetWrapperHost::MemcpySync(nullptr, nullptr, 0, IoDirection::kHtoH);
  host::memcpy(nullptr, nullptr, 0);
}

TEST(HostMemoryDeathTest, Failures) {
  EXPECT_DEATH(TargetMalloc(TARGET(kOpenCL), 16), "Unknown supported target opencl\n");
  EXPECT_DEATH(TargetMalloc(TARGET(kOpenCL), 0), "Unknown supported target opencl\n");
  EXPECT_DEATH(TargetFree(TARGET(kCUDA), nullptr), "Unknown type\n");
  char c = 0;
  EXPECT_DEATH(TargetCopy(TARGET(kMetal), &c, &c, 1), "unsupported type\n");
  EXPECT_DEATH(TargetWrapperHost::Malloc(0), "Check failed: size: \n");
  EXPECT_DEATH(TargetWrapperHost::Malloc(SIZE_MAX - 10),
               "Check failed: \\(offset \\+ size > size\\): ");
  EXPECT_DEATH(TargetWrapperHost::Malloc(SIZE_MAX - 100),
               "Check failed: \\(sum_size \\+ extra_size > sum_size\\): ");
  EXPECT_DEATH(TargetWrapperHost::MemcpySync(nullptr, &c, 1, IoDirection::kHtoH),
               "Check failed: dst: Error: the destination of MemcpySync can not be nullptr.");
  EXPECT_DEATH(TargetWrapperHost::MemcpySync(&c, nullptr, 1, IoDirection::kHtoH),
               "Check failed: src: Error: the source of MemcpySync can not be nullptr.");
  EXPECT_DEATH(host::memcpy(nullptr, &c, 1),
               "Check failed: dst: Error: the destination of memcpy can not be nullptr.");
  EXPECT_DEATH(host::memcpy(&c, nullptr, 1),
               "Check failed: src: Error: the source of memcpy can not be nullptr.");
}

// Tensor sizes come from models and data: one the device's memory cannot
// hold is refused before any allocator sees it, so the same line ends the
// process under AddressSanitizer too.
TEST(HostMemoryDeathTest, TensorMemoryBeyondThePhysicalMemory) {
  const std::string limit = std::to_string(DataBytesLimit());
  for (size_t size : {static_cast<size_t>(DataBytesLimit()) + 1, SIZE_MAX / 4, SIZE_MAX - 10}) {
    EXPECT_DEATH(TargetMalloc(TARGET(kHost), size),
                 "Check failed: fits_memory: tensor memory: " + std::to_string(size) +
                     " bytes are more than the memory \\(" + limit + " bytes\\)");
  }
  Buffer b;
  EXPECT_DEATH(b.ResetLazy(TARGET(kARM), SIZE_MAX / 2), "tensor memory: ");
}

// AddressSanitizer's allocator stops on a request this large before malloc
// can return null, so the refusal is only observable without it.
#if !defined(__SANITIZE_ADDRESS__)
TEST(HostMemoryDeathTest, AllocationFailure) {
  const size_t huge = SIZE_MAX / 4;  // passes the overflow checks, no heap holds it
  EXPECT_DEATH(TargetWrapperHost::Malloc(huge),
               "Check failed: p: Error occurred in TargetWrapper::Malloc period: no enough for "
               "mallocing " + std::to_string(huge) + " bytes\\.");
  EXPECT_DEATH(host::malloc(huge),
               "Check failed: p: Error occurred in malloc period: available space is not enough "
               "for mallocing " + std::to_string(huge) + " bytes\\.");
}
#endif

TEST(Buffer, GrowOnlyAndTargetChange) {
  Buffer b;
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.target(), TARGET(kHost));
  EXPECT_TRUE(b.own_data());
  b.ResetLazy(TARGET(kHost), 0);  // space 0 is not below 0
  EXPECT_EQ(b.data(), nullptr);
  b.ResetLazy(TARGET(kHost), 100);
  void* first = b.data();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Aligned64(first));
  EXPECT_EQ(b.space(), 100u);
  b.ResetLazy(TARGET(kHost), 50);
  EXPECT_EQ(b.data(), first);
  EXPECT_EQ(b.space(), 100u);
  b.ResetLazy(TARGET(kARM), 50);
  EXPECT_EQ(b.target(), TARGET(kARM));
  EXPECT_EQ(b.space(), 50u);
  b.Free();
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.space(), 0u);
  EXPECT_EQ(b.target(), TARGET(kHost));
}

TEST(Buffer, CopyDataFrom) {
  Buffer src;
  src.ResetLazy(TARGET(kARM), 16);
  for (int i = 0; i < 16; ++i) static_cast<uint8_t*>(src.data())[i] = static_cast<uint8_t>(i);
  Buffer dst;
  dst.CopyDataFrom(src, 12);
  EXPECT_EQ(dst.target(), TARGET(kARM));
  EXPECT_EQ(dst.space(), 12u);
  EXPECT_EQ(std::memcmp(dst.data(), src.data(), 12), 0);
  void* kept = dst.data();
  dst.CopyDataFrom(src, 8);  // large enough: no reallocation
  EXPECT_EQ(dst.data(), kept);
}

TEST(Buffer, Borrowed) {
  alignas(64) char storage[64];
  Buffer b(storage, sizeof(storage), TARGET(kHost));
  EXPECT_FALSE(b.own_data());
  b.ResetLazy(TARGET(kHost), 64);
  EXPECT_EQ(b.data(), storage);
  EXPECT_DEATH(b.ResetLazy(TARGET(kHost), 65),
               "Check failed: \\(own_data_ == true\\): 0!==1 Can not reset unowned buffer.");
  b.Free();  // forgets without releasing
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.target(), TARGET(kHost));
}

// 0 bytes are an empty block on any host-memory target, whatever the
// buffer held before.
TEST(Buffer, ZeroBytesGiveAnEmptyBufferOnAnyTarget) {
  for (TargetType target : {TARGET(kHost), TARGET(kX86), TARGET(kARM)}) {
    SCOPED_TRACE(TargetToStr(target));
    void* p = TargetMalloc(target, 0);
    EXPECT_EQ(p, nullptr);
    TargetFree(target, p);
  }
  Buffer b;
  b.ResetLazy(TARGET(kARM), 0);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.space(), 0u);
  EXPECT_EQ(b.target(), TARGET(kARM));
  b.ResetLazy(TARGET(kHost), 32);  // held memory is released for the empty block
  ASSERT_NE(b.data(), nullptr);
  b.ResetLazy(TARGET(kX86), 0);
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.target(), TARGET(kX86));
  b.ResetLazy(TARGET(kX86), 8);  // and it grows again from there
  EXPECT_NE(b.data(), nullptr);
  EXPECT_EQ(b.space(), 8u);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
