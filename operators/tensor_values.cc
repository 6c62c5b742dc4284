/*
 * Copies values out of small tensors into plain vectors or scalars once the checks have passed.
 * ReadInt64Values does the reading for the integer vector forms: the int32 forms, strict or
 * saturating, go through it and narrow afterwards. The ReadAll forms supply the tensor's element
 * count and the ReadFirst integer forms a count of 1. ReadFirstValue and ReadFloatValues accept
 * one exact element type and share only the memory check.
 */
#include "operators/tensor_values.h"

#include <cstring>
#include <limits>

#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// Checks that the tensor is bound and that both its shape and its memory
// hold `count` elements of `element_size` bytes (data is needed only when
// `count` is not 0).
void CheckHolds(const TensorZent* tensor, size_t count, size_t element_size,
                const std::string& what) {
  CHECK(tensor) << "the tensor " << what << " is not bound";
  const int64_t numel = tensor->numel();
  // The comparison is signed, so a negative element count fails even when count is 0.
  CHECK_GE(numel, static_cast<int64_t>(count))
      << "the tensor " << what << " holds too few elements";
  // Reading nothing needs no memory: a tensor of shape [0] without data passes.
  if (count == 0) return;
  CHECK(tensor->IsInitialized()) << "the tensor " << what << " has no data";
  // The buffer's space past the view's offset bounds what may be read (a
  // slice records no byte count of its own).
  const size_t space = tensor->buffer()->space();
  // Both sizes are unsigned, so an offset past the space would wrap to a huge number without this
  // test. A space of 64 bytes seen from offset 48 leaves 16 bytes, enough for four int32 or two
  // int64 values.
  const size_t bytes = space > tensor->offset() ? space - tensor->offset() : 0;
  // Dividing the bytes avoids the product count * element_size, which could overflow for a large
  // count.
  CHECK_GE(bytes / element_size, count) << "the tensor " << what << " holds too few elements";
}

// Copies the bytes of element i, so the address need not be aligned for T. Nothing is checked
// here: CheckHolds must have passed for more than i elements of this size.
template <typename T>
T LoadValue(const TensorZent* tensor, size_t i) {
  T v;
  std::memcpy(&v, tensor->data<char>() + i * sizeof(T), sizeof(T));
  return v;
}

// The element count of a whole-tensor read.
size_t ElementCount(const TensorZent* tensor, const std::string& what) {
  CHECK(tensor) << "the tensor " << what << " is not bound";
  const int64_t numel = tensor->numel();
  // Must come before the cast, which would turn -1 into the largest size_t.
  CHECK_GE(numel, 0) << "the tensor " << what << " has negative extents";
  return static_cast<size_t>(numel);
}

}  // namespace

std::vector<int64_t> ReadInt64Values(const TensorZent* tensor, size_t count,
                                     const std::string& what) {
  CHECK(tensor) << "the tensor " << what << " is not bound";
  const PrecisionType precision = tensor->precision();
  std::vector<int64_t> values;
  // The element type is settled before CheckHolds because the byte check depends on the element
  // size. Widening int32 to int64 loses nothing.
  if (precision == PrecisionType::kInt32) {
    CheckHolds(tensor, count, sizeof(int32_t), what);
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) values.push_back(LoadValue<int32_t>(tensor, i));
    return values;
  }
  CHECK(precision == PrecisionType::kInt64)
      << "the tensor " << what << " must hold int32 or int64 values, not "
      << PrecisionToStr(precision);
  CheckHolds(tensor, count, sizeof(int64_t), what);
  values.reserve(count);
  for (size_t i = 0; i < count; ++i) values.push_back(LoadValue<int64_t>(tensor, i));
  return values;
}

std::vector<int64_t> ReadAllInt64Values(const TensorZent* tensor, const std::string& what) {
  return ReadInt64Values(tensor, ElementCount(tensor, what), what);
}

// The count of 1 makes an empty tensor fatal inside the read, so front() has an element to return.
int64_t ReadFirstInt64(const TensorZent* tensor, const std::string& what) {
  return ReadInt64Values(tensor, 1, what).front();
}

// The range is tested on the 64-bit value, before the cast: 2147483647 passes and 2147483648 is
// fatal.
std::vector<int32_t> ReadInt32Values(const TensorZent* tensor, size_t count,
                                     const std::string& what) {
  const std::vector<int64_t> wide = ReadInt64Values(tensor, count, what);
  std::vector<int32_t> values;
  values.reserve(count);
  for (const int64_t v : wide) {
    CHECK(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        << "the value " << v << " of the tensor " << what << " is outside the int32 range";
    values.push_back(static_cast<int32_t>(v));
  }
  return values;
}

// Differs from ReadInt32Values only in the narrowing: 2147483648 becomes 2147483647 here. A wrong
// element type or too few elements stay fatal.
std::vector<int32_t> ReadSaturatedInt32Values(const TensorZent* tensor, size_t count,
                                              const std::string& what) {
  const std::vector<int64_t> wide = ReadInt64Values(tensor, count, what);
  std::vector<int32_t> values;
  values.reserve(count);
  for (const int64_t v : wide) values.push_back(arm_semantics::SaturateNarrow<int32_t>(v));
  return values;
}

std::vector<int32_t> ReadAllSaturatedInt32Values(const TensorZent* tensor,
                                                 const std::string& what) {
  return ReadSaturatedInt32Values(tensor, ElementCount(tensor, what), what);
}

int32_t ReadFirstSaturatedInt32(const TensorZent* tensor, const std::string& what) {
  return ReadSaturatedInt32Values(tensor, 1, what).front();
}

std::vector<int32_t> ReadAllInt32Values(const TensorZent* tensor, const std::string& what) {
  return ReadInt32Values(tensor, ElementCount(tensor, what), what);
}

int32_t ReadFirstInt32(const TensorZent* tensor, const std::string& what) {
  return ReadInt32Values(tensor, 1, what).front();
}

// No conversion takes place, unlike in ReadFirstInt64: an int32 tensor read with T = int64_t is
// fatal.
template <typename T>
T ReadFirstValue(const TensorZent* tensor, const std::string& what) {
  CHECK(tensor) << "the tensor " << what << " is not bound";
  const PrecisionType expected = PrecisionTypeTrait<T>::Type();
  CHECK(tensor->precision() == expected)
      << "the tensor " << what << " must hold " << PrecisionToStr(expected) << " values, not "
      << PrecisionToStr(tensor->precision());
  CheckHolds(tensor, 1, sizeof(T), what);
  return LoadValue<T>(tensor, 0);
}

// The template body is visible only in this source file, so other sources can link just the types
// instantiated here. A further type needs a line here and an extern line in the header.
template int32_t ReadFirstValue<int32_t>(const TensorZent*, const std::string&);
template int64_t ReadFirstValue<int64_t>(const TensorZent*, const std::string&);
template float ReadFirstValue<float>(const TensorZent*, const std::string&);

std::vector<float> ReadFloatValues(const TensorZent* tensor, size_t count,
                                   const std::string& what) {
  CHECK(tensor) << "the tensor " << what << " is not bound";
  CHECK(tensor->precision() == PrecisionType::kFloat)
      << "the tensor " << what << " must hold float values, not "
      << PrecisionToStr(tensor->precision());
  CheckHolds(tensor, count, sizeof(float), what);
  std::vector<float> values(count);
  // With a count of 0 either pointer may be null, which memcpy does not allow even for zero bytes.
  if (count > 0) std::memcpy(values.data(), tensor->data<float>(), count * sizeof(float));
  return values;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
