/*
 * Vets a block's size before memory is taken: the count against the container's maximum, then the
 * bytes against a limit read from the system, and only then does malloc run.
 */
#include "utils/data_storage.h"

#include <unistd.h>

#include "utils/logging.h"

namespace morvik {
namespace zent {

namespace {

uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  // Unknown: no limit beyond what a pointer difference can span.
  if (pages <= 0 || page_size <= 0) return static_cast<uint64_t>(PTRDIFF_MAX);
  const uint64_t p = static_cast<uint64_t>(pages);
  const uint64_t s = static_cast<uint64_t>(page_size);
  const uint64_t cap = static_cast<uint64_t>(PTRDIFF_MAX);
  // Dividing first keeps p * s from wrapping; s is positive after the check above.
  return p > cap / s ? cap : p * s;
}

}  // namespace

uint64_t DataBytesLimit() {
  // The static is initialised on the first call, so later calls reuse that figure.
  static const uint64_t limit = PhysicalMemoryBytes();
  return limit;
}

size_t CheckDataSize(uint64_t count, size_t element_size, uint64_t max_count, const char* what) {
  const bool fits_container = count <= max_count;
  CHECK(fits_container) << what << ": " << count << " elements are more than the container holds ("
                        << max_count << ")";
  const uint64_t limit = DataBytesLimit();
  // Avoids dividing by zero; the returned size still uses the real element size and is then 0.
  const uint64_t element = element_size == 0 ? 1 : element_size;
  // Compared by division: the byte count itself may not fit 64 bits.
  const bool fits_memory = count <= limit / element;
  if (element == 1) {
    CHECK(fits_memory) << what << ": " << count << " bytes are more than the memory (" << limit
                       << " bytes)";
  } else {
    CHECK(fits_memory) << what << ": " << count << " elements of " << element
                       << " bytes are more than the memory (" << limit << " bytes)";
  }
  // Cannot wrap, since the checks above bound the product by the limit.
  return static_cast<size_t>(count * element_size);
}

void* DataMalloc(uint64_t count, size_t element_size, const char* what) {
  const size_t bytes = CheckDataSize(count, element_size, SIZE_MAX, what);
  // Returns before malloc, which may give null for zero bytes and would then trip the check below.
  if (bytes == 0) return nullptr;
  void* p = std::malloc(bytes);
  CHECK(p) << what << ": no memory for " << bytes << " bytes";
  return p;
}

}  // namespace zent
}  // namespace morvik
