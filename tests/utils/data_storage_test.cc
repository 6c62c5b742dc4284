/*
 * Tests the size checks that stand in front of container growth and raw allocation. Accepted sizes
 * are checked through the returned byte counts and the resulting contents, refused ones through
 * death tests that compare the fatal message. The limit is the machine's physical memory, so
 * expected messages are built at run time from DataBytesLimit.
 */
#include "utils/data_storage.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::LiteralPattern;

// Times 16 this is 2^66, which wraps to 0 in 64 bits, so a check that simply multiplied would let
// it through.
constexpr uint64_t kHuge = uint64_t{1} << 62;
// Small enough for a vector's max_size with the element types used here, so the memory check is
// the one that refuses it.
constexpr uint64_t kTera = uint64_t{1} << 40;

std::string Limit() { return std::to_string(DataBytesLimit()); }

TEST(DataStorage, TheLimitIsThePhysicalMemory) {
  const uint64_t pages = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES));
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(DataBytesLimit(), pages * page);
}

// Covers the accepted side of each boundary: a count equal to the cap and a byte total equal to
// the limit both pass, and zero elements pass even with a cap of zero.
TEST(DataStorage, SizesWithinTheLimitGrowAsAsked) {
  EXPECT_EQ(CheckDataSize(3, 8, SIZE_MAX, "three"), 24u);
  EXPECT_EQ(CheckDataSize(0, 8, 0, "none"), 0u);
  EXPECT_EQ(CheckDataSize(10, 1, 10, "at the cap"), 10u);
  const uint64_t limit = DataBytesLimit();
  EXPECT_EQ(CheckDataSize(limit, 1, SIZE_MAX, "all of it"), limit);
  EXPECT_EQ(CheckDataSize(limit / 8, 8, SIZE_MAX, "all of it in words"), limit / 8 * 8);

  DataVector<int64_t> v = {7};
  // Growth keeps the existing elements and zeroes the new ones; the overload with a value fills
  // only the added tail.
  CheckedResize(&v, 4, "resize");
  EXPECT_EQ(v, (DataVector<int64_t>{7, 0, 0, 0}));
  CheckedResize(&v, 6, int64_t{5}, "resize with a value");
  EXPECT_EQ(v, (DataVector<int64_t>{7, 0, 0, 0, 5, 5}));
  CheckedAssign(&v, 2, int64_t{-1}, "assign");
  EXPECT_EQ(v, (DataVector<int64_t>{-1, -1}));
  CheckedReserve(&v, 100, "reserve");
  EXPECT_GE(v.capacity(), 100u);
  // The vector holds two elements here, so 98 more bring it exactly to the 100 reserved. An
  // unchanged data pointer shows that no reallocation took place.
  const int64_t* kept = v.data();
  for (int64_t i = 0; i < 98; ++i) v.push_back(i);
  EXPECT_EQ(v.data(), kept) << "growth within the reservation does not reallocate";
  EXPECT_EQ(v.back(), 97);

  std::vector<uint64_t> plain;
  CheckedReserve(&plain, 3, "plain");
  CheckedResize(&plain, 2, uint64_t{9}, "plain");
  EXPECT_EQ(plain, (std::vector<uint64_t>{9, 9}));
  // A zero count yields null rather than a block of no bytes.
  EXPECT_EQ(DataMalloc(0, 16, "nothing"), nullptr);
}

// Each row pairs a growing call with the message it must die with. EXPECT_DEATH runs the call in a
// child process, so one fatal row does not keep the next from running.
TEST(DataStorageDeathTest, SizesNoMemoryHoldsAreRefusedBeforeTheyAreTaken) {
  const std::string limit = Limit();
  // One more than the largest total accepted in the test above, which fixes the limit as
  // inclusive.
  const std::string past = std::to_string(DataBytesLimit() + 1);
  struct Case {
    const char* name;
    std::function<void()> grow;
    std::string message;
  };
  // The messages give bytes when the element size is 1 and a count with an element size otherwise.
  // A negative count reaches the check as a huge unsigned one: -1 becomes 18446744073709551615.
  const std::vector<Case> cases = {
      {"one byte past the memory",
       [] { CheckDataSize(DataBytesLimit() + 1, 1, SIZE_MAX, "block"); },
       "Check failed: fits_memory: block: " + past + " bytes are more than the memory (" + limit +
           " bytes)"},
      {"bytes beyond 64 bits", [] { CheckDataSize(kHuge, 16, SIZE_MAX, "pairs"); },
       "pairs: " + std::to_string(kHuge) + " elements of 16 bytes are more than the memory (" +
           limit + " bytes)"},
      {"a negative count",
       [] { CheckDataSize(static_cast<uint64_t>(int64_t{-1}), 4, SIZE_MAX, "n"); },
       "n: 18446744073709551615 elements of 4 bytes are more than the memory"},
      {"past the container's own cap", [] { CheckDataSize(11, 1, 10, "capped"); },
       "Check failed: fits_container: capped: 11 elements are more than the container holds (10)"},
      // 2^40 elements: within what a vector holds, beyond any memory.
      {"resize",
       [] {
         DataVector<double> v;
         CheckedResize(&v, kTera, "resized list");
       },
       "resized list: 1099511627776 elements of 8 bytes are more than the memory"},
      {"resize with a value",
       [] {
         std::vector<int32_t> v;
         CheckedResize(&v, kTera, 1, "filled list");
       },
       "filled list: 1099511627776 elements of 4 bytes are more than the memory"},
      {"assign",
       [] {
         DataVector<float> v;
         CheckedAssign(&v, kTera, 1.f, "assigned list");
       },
       "assigned list: 1099511627776 elements of 4 bytes are more"},
      {"reserve",
       [] {
         std::vector<int64_t> v;
         CheckedReserve(&v, kTera, "reserved list");
       },
       "reserved list: 1099511627776 elements of 8 bytes are more"},
      // Past the vector's own maximum, which would throw std::length_error.
      {"past the vector's maximum",
       [] {
         // 2^62 elements of 8 bytes exceed both the container and the memory; the expected message
         // shows that the container's cap is reported first.
         DataVector<int64_t> v;
         CheckedReserve(&v, kHuge, "long list");
       },
       "Check failed: fits_container: long list: " + std::to_string(kHuge) +
           " elements are more than the container holds (" +
           std::to_string(DataVector<int64_t>().max_size()) + ")"},
      {"the allocator itself", [] { DataAllocator<int64_t>().allocate(SIZE_MAX / 8); },
       "data storage: " + std::to_string(SIZE_MAX / 8) + " elements of 8 bytes are more than"},
      {"malloc of a count", [] { DataMalloc(kHuge, 2, "raw block"); },
       "raw block: " + std::to_string(kHuge) + " elements of 2 bytes are more than the memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT_DEATH takes a regular expression, while these messages contain parentheses that must
    // match as plain characters.
    EXPECT_DEATH(c.grow(), LiteralPattern(c.message));
  }
}

// AddressSanitizer's allocator reports a failed request instead of
// returning null, and under emulation the address-space limit applies to
// the emulator: the refusal of malloc itself is observed natively.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__aarch64__)
TEST(DataStorageDeathTest, AMallocThatFailsWithinTheLimitIsFatal) {
  // At most 4 GiB and never above the limit, so the size check accepts it and the failure has to
  // come from malloc.
  const uint64_t bytes = std::min<uint64_t>(DataBytesLimit(), uint64_t{1} << 32);
  // The address-space cap is set inside the death test's child process, so it does not restrict
  // the tests that follow. The first field of statm is the process's total size in pages;
  // multiplied by the page size it gives the bytes already mapped.
  EXPECT_DEATH(
      {
        // The address space held now, and 256 MiB more: the block does not fit.
        long size_pages = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &size_pages) != 1) std::abort();
        std::fclose(statm);
        const rlim_t held = static_cast<rlim_t>(size_pages) * sysconf(_SC_PAGESIZE);
        rlimit cap;
        cap.rlim_cur = held + (rlim_t{256} << 20);
        cap.rlim_max = cap.rlim_cur;
        if (setrlimit(RLIMIT_AS, &cap) != 0) std::abort();
        DataVector<char> v;
        CheckedResize(&v, bytes, "capped list");
      },
      LiteralPattern("Check failed: p: data storage: no memory for " + std::to_string(bytes) +
                     " bytes"));
}
#endif

}  // namespace
}  // namespace zent
}  // namespace morvik
