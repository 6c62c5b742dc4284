// What the kernels that make a tensor from a value share: the element type
// a model's "dtype" code names, a one-element tensor read by its recorded
// precision and converted, and the fill itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "backends/host/math/scalar_convert.h"
#include "core/tensor.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// Calls fn(T{}) with T the element type of `dtype`: 0 bool, 2 int32,
// 3 int64, 5 float, 21 int8; any other code is fatal "not supported dtype
// <code>".
template <typename Fn>
void WithFillDtype(int32_t dtype, Fn&& fn) {
  switch (dtype) {
    case 0:
      return fn(bool{});
    case 2:
      return fn(int32_t{});
    case 3:
      return fn(int64_t{});
    case 5:
      return fn(float{});
    case 21:
      return fn(int8_t{});
    default:
      LOG(FATAL) << "not supported dtype " << dtype;
  }
}

// The first element's bytes as V, the tensor checked to hold S (a bool's
// byte is read as uint8_t: any byte but 0 is true).
template <typename S, typename V = S>
V FirstElement(const TensorZent* t, const char* what) {
  static_assert(sizeof(S) == sizeof(V), "same size");
  CheckHolds<S>(t, what);
  V v;
  std::memcpy(&v, t->raw_data(), sizeof(V));
  return v;
}

// The first element of `t` in its recorded precision (bool, int8, int32,
// int64 or float), converted to T; an unbound or empty tensor, or another
// precision, is fatal.
template <typename T>
T FirstValueAs(const TensorZent* t, const char* what) {
  CHECK(t != nullptr) << what << " is not bound";
  CHECK_GE(t->numel(), 1) << what << " holds no value";
  using morvik::zent::host::math::ConvertScalar;
  switch (t->precision()) {
    case PrecisionType::kBool:
      return ConvertScalar<T>(FirstElement<bool, uint8_t>(t, what) != 0);
    case PrecisionType::kInt8:
      return ConvertScalar<T>(FirstElement<int8_t>(t, what));
    case PrecisionType::kInt32:
      return ConvertScalar<T>(FirstElement<int32_t>(t, what));
    case PrecisionType::kInt64:
      return ConvertScalar<T>(FirstElement<int64_t>(t, what));
    case PrecisionType::kFloat:
      return ConvertScalar<T>(FirstElement<float>(t, what));
    default:
      LOG(FATAL) << what << " holds " << PrecisionToStr(t->precision())
                 << " elements, not a supported scalar";
  }
  return T{};
}

// Every element of `out`, stored as T (recording T's precision), set to v.
template <typename T>
void FillAll(TensorZent* out, T v) {
  T* data = out->mutable_data<T>();
  std::fill(data, data + out->numel(), v);
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
