// What a kernel may read of an operand, for host and ARM kernels alike. The
// model chooses the kernel and supplies the data, so a kernel checks that an
// operand holds its elements as the kernel's element type before it reads
// them: a model naming the kernel of a wider type would otherwise read past
// the data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {

// The bytes `t` may be read through: its recorded byte count, or, for a view
// made by TensorZent::Slice (which records none), what its buffer holds past
// the view's offset.
inline size_t ReadableBytes(const TensorZent* t) {
  if (t->memory_size() > 0) return t->memory_size();
  const size_t space = t->buffer()->space();
  return space > t->offset() ? space - t->offset() : 0;
}

// Fatal when `t` has negative extents or holds fewer bytes than its
// elements of `width` bytes take.
inline void CheckHoldsBytes(const TensorZent* t, size_t width, const char* name) {
  const int64_t numel = t->numel();
  CHECK_GE(numel, 0) << name << " " << t->dims() << " has negative extents";
  CHECK_GE(ReadableBytes(t) / width, static_cast<size_t>(numel))
      << name << " " << t->dims() << " holds fewer bytes than its elements of " << width
      << " bytes";
}

// Fatal when `t` holds fewer bytes than its elements of T take, or records
// an element type other than T (a tensor that records none, kUnk, is taken
// by its bytes). Kernels that read by an attribute or by the recorded
// precision (kAny kernels, cast) check the bytes of the type they chose.
template <typename T>
void CheckHolds(const TensorZent* t, const char* name) {
  CheckHoldsBytes(t, sizeof(T), name);
  CHECK(t->precision() == PrecisionType::kUnk || t->precision() == PrecisionTypeTrait<T>::Type())
      << name << " holds " << PrecisionToStr(t->precision()) << " elements where the kernel reads "
      << PrecisionToStr(PrecisionTypeTrait<T>::Type());
}

// For a kernel that moves elements as Width-byte words without reading
// their values: as CheckHolds, but any element type of Width bytes passes
// (kUnk is taken by its bytes).
template <size_t Width>
void CheckHoldsWidth(const TensorZent* t, const char* name) {
  CheckHoldsBytes(t, Width, name);
  CHECK(t->precision() == PrecisionType::kUnk || PrecisionSize(t->precision()) == Width)
      << name << " holds " << PrecisionToStr(t->precision())
      << " elements where the kernel moves elements of " << Width << " bytes";
}

// The data of an optional per-channel (or per-column) float operand: null
// when `t` is, else fatal unless it holds `count` floats, "<name> must hold
// one value per <per>".
inline const float* OptionalFloats(const TensorZent* t, int64_t count, const char* name,
                                   const char* per) {
  if (t == nullptr) return nullptr;
  CheckHolds<float>(t, name);
  CHECK_EQ(t->numel(), count) << name << " must hold one value per " << per;
  return t->data<float>();
}

}  // namespace kernels
}  // namespace zent
}  // namespace morvik
