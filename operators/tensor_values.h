// Checked reads of the small tensors that carry shapes, axes, sections,
// paddings, repeat counts and range bounds. A model, or the operator that
// computes such a tensor, controls it: every read first checks that the
// tensor is bound, has data and holds enough elements of a supported type,
// and a failed check is fatal with a message naming the tensor (`what`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace operators {

// The first `count` values as int32. Int32 tensors are read as int32, int64
// tensors as int64 and narrowed, a value outside the int32 range being
// fatal; any other element type is fatal.
std::vector<int32_t> ReadInt32Values(const TensorZent* tensor, size_t count,
                                     const std::string& what);
// All values (the tensor's element count), under the same rules.
std::vector<int32_t> ReadAllInt32Values(const TensorZent* tensor, const std::string& what);
// The first value, under the same rules.
int32_t ReadFirstInt32(const TensorZent* tensor, const std::string& what);

// The 64-bit forms: int64 values as they are, int32 values widened; any
// other element type is fatal.
std::vector<int64_t> ReadInt64Values(const TensorZent* tensor, size_t count,
                                     const std::string& what);
std::vector<int64_t> ReadAllInt64Values(const TensorZent* tensor, const std::string& what);
int64_t ReadFirstInt64(const TensorZent* tensor, const std::string& what);

// The saturating int32 forms: as the 64-bit forms, each value then clamped
// to the int32 range (an int64 bound of INT64_MAX still means "to the
// end").
std::vector<int32_t> ReadSaturatedInt32Values(const TensorZent* tensor, size_t count,
                                              const std::string& what);
std::vector<int32_t> ReadAllSaturatedInt32Values(const TensorZent* tensor, const std::string& what);
int32_t ReadFirstSaturatedInt32(const TensorZent* tensor, const std::string& what);

// The first value of a tensor whose element type is exactly T (int32_t,
// int64_t or float); another element type is fatal.
template <typename T>
T ReadFirstValue(const TensorZent* tensor, const std::string& what);

extern template int32_t ReadFirstValue<int32_t>(const TensorZent*, const std::string&);
extern template int64_t ReadFirstValue<int64_t>(const TensorZent*, const std::string&);
extern template float ReadFirstValue<float>(const TensorZent*, const std::string&);

// The first `count` values of a float tensor; another element type is fatal.
std::vector<float> ReadFloatValues(const TensorZent* tensor, size_t count, const std::string& what);

}  // namespace operators
}  // namespace zent
}  // namespace morvik
