// One scalar conversion between tensor element types, shared by the kernels
// that make a tensor from a value (fills, ranges) and by casts:
//   to bool: true when the value is not 0 (a NaN counts as not 0);
//   to int32 and int64: truncation toward zero, saturating (NaN gives 0),
//     or saturating narrowing from a wider integer;
//   to int8: the low 8 bits of the value converted to int32;
//   to float: the nearest float.
#pragma once

#include <cstdint>
#include <type_traits>

#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

template <typename To, typename From>
To ConvertScalar(From v) {
  if constexpr (std::is_same<To, bool>::value) {
    return v != From(0);
  } else if constexpr (std::is_floating_point<To>::value) {
    return static_cast<To>(v);
  } else if constexpr (std::is_same<To, int8_t>::value) {
    // Two's-complement truncation, defined since the value fits in uint8_t.
    const uint8_t low = static_cast<uint8_t>(static_cast<uint32_t>(ConvertScalar<int32_t>(v)));
    return static_cast<int8_t>(low < 128 ? int32_t{low} : int32_t{low} - 256);
  } else if constexpr (std::is_same<From, bool>::value) {
    return v ? To(1) : To(0);
  } else if constexpr (std::is_floating_point<From>::value) {
    return arm_semantics::SaturatingCast<To>(v);
  } else if constexpr (sizeof(From) > sizeof(To)) {
    return arm_semantics::SaturateNarrow<To>(v);
  } else {
    return static_cast<To>(v);
  }
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
