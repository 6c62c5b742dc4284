/*
 * Implements the shape arithmetic of DDim: products over all or some extents, sub-shapes and text.
 * Product and count share one overflow-checked multiplication, and count and Slice clamp their
 * range the same way.
 */
#include "core/dim.h"

#include <algorithm>

namespace morvik {
namespace zent {

namespace {

// Shapes may come from a model file: an overflowing product is fatal rather
// than undefined.
int64_t MultiplyExtents(const int64_t* begin, const int64_t* end) {
  int64_t p = 1;
  for (const int64_t* it = begin; it != end; ++it) {
    int64_t next;
    // Partial products count too: {2^40, 2^40, 0} fails at the second extent although the full
    // product is 0.
    CHECK(!__builtin_mul_overflow(p, *it, &next)) << "shape product overflows 64 bits";
    p = next;
  }
  return p;
}

}  // namespace

int64_t DDim::Product() const { return MultiplyExtents(data_.data(), data_.data() + data_.size()); }

int64_t DDim::count(int start, int end) const {
  start = std::max(start, 0);
  end = std::min(end, static_cast<int>(data_.size()));
  // An empty range inside the shape passes on and gives 1, so count(2, 2) is 1 while count(3, 1)
  // is 0.
  if (end < start) return 0;
  return MultiplyExtents(data_.data() + start, data_.data() + end);
}

DDim DDim::Slice(int start, int end) const {
  start = std::max(start, 0);
  end = std::min(end, static_cast<int>(data_.size()));
  if (end <= start) return DDim();
  return DDim(std::vector<int64_t>(data_.begin() + start, data_.begin() + end));
}

std::string DDim::ToString() const {
  std::string s = "{";
  for (size_t i = 0; i < data_.size(); ++i) {
    if (i > 0) s += ",";
    s += std::to_string(data_[i]);
  }
  s += "}";
  return s;
}

StringOutStream& operator<<(StringOutStream& os, const DDim& dims) {
  os << dims.ToString();
  return os;
}

}  // namespace zent
}  // namespace morvik
