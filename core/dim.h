// Tensor shapes (DDim) and level-of-detail offsets (LoD).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "utils/logging.h"
#include "utils/string_out_stream.h"

namespace morvik {
namespace zent {

// A shape: signed 64-bit extents, outermost first. Extents are not
// validated (-1 marks an unknown extent in shape attributes).
class DDim {
 public:
  using value_type = int64_t;

  DDim() = default;
  explicit DDim(const std::vector<int64_t>& dims) : data_(dims) {}
  explicit DDim(std::vector<int64_t>&& dims) : data_(std::move(dims)) {}
  DDim(std::initializer_list<int64_t> dims) : data_(dims) {}

  size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }

  // Bounds-checked element access: shape code indexes ranks a model controls.
  int64_t operator[](size_t i) const {
    CHECK_LT(i, data_.size()) << "DDim index out of range";
    return data_[i];
  }
  int64_t& operator[](size_t i) {
    CHECK_LT(i, data_.size()) << "DDim index out of range";
    return data_[i];
  }

  const std::vector<int64_t>& data() const { return data_; }
  std::vector<int64_t>& data() { return data_; }
  std::vector<int64_t> Vectorize() const { return data_; }

  // Product of all extents; 1 for an empty shape.
  int64_t Product() const;
  // Product of the extents in [max(start, 0), min(end, rank)); 0 when the
  // clamped end lies before the clamped start.
  int64_t count(int start, int end) const;
  // The extents in [max(start, 0), min(end, rank)); empty when that range is
  // empty or reversed.
  DDim Slice(int start, int end) const;
  // "{1,3,224,224}"; "{}" for an empty shape.
  std::string ToString() const;

  bool operator==(const DDim& other) const { return data_ == other.data_; }
  bool operator!=(const DDim& other) const { return data_ != other.data_; }

 private:
  std::vector<int64_t> data_;
};

// Equal ranks and equal extents.
inline bool DDimEquals(const DDim& a, const DDim& b) { return a == b; }

StringOutStream& operator<<(StringOutStream& os, const DDim& dims);

// Level-of-detail offsets: one vector of offsets per level.
using LoD = std::vector<std::vector<uint64_t>>;

}  // namespace zent
}  // namespace morvik
