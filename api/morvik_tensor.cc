// The public tensor handle over a predictor's TensorZent.
#include <cstdint>
#include <memory>

#include "api/morvik_api.h"
#include "core/memory.h"
#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent_api_dranex {

using zent::Buffer;
using zent::TensorZent;

namespace {

// The handle's tensor; fatal, naming the operation, when it holds none.
TensorZent* Held(void* raw_tensor, const char* operation) {
  CHECK(raw_tensor) << "Tensor::" << operation
                    << " on a handle that holds no tensor (no input or output of that name).";
  // The void* carries no type, so it must have been made from a TensorZent*; nothing here could
  // detect another type.
  return static_cast<TensorZent*>(raw_tensor);
}

}  // namespace

Tensor::Tensor(void* raw) : raw_tensor_(raw) {}
// Const is cast away so that one field serves both constructors; Held then yields a mutable
// TensorZent in either case.
Tensor::Tensor(const void* raw) : raw_tensor_(const_cast<void*>(raw)) {}

void Tensor::Resize(const shape_t& shape) {
  TensorZent* t = Held(raw_tensor_, "Resize");
  // Asking for the shape the tensor already has leaves it untouched.
  if (t->dims().data() != shape) t->Resize(shape);
}

shape_t Tensor::shape() const { return Held(raw_tensor_, "shape")->dims().Vectorize(); }

template <typename T>
const T* Tensor::data() const {
  return Held(raw_tensor_, "data")->data<T>();
}

template <typename T>
T* Tensor::mutable_data(TargetType target) const {
  return Held(raw_tensor_, "mutable_data")->mutable_data<T>(target);
}

template <typename T>
void Tensor::CopyToCpu(T* out) const {
  const TensorZent* t = Held(raw_tensor_, "CopyToCpu");
  const int64_t numel = t->numel();
  // Tested before the switch, so an empty tensor only warns, whatever its target is.
  if (numel == 0) {
    LOG(WARNING) << "Tensor does not hold data.";
    return;
  }
  switch (t->target()) {
    case TargetType::kHost:
    case TargetType::kARM: {
      // The copy is sized by T, not by the tensor's precision: it must stay
      // inside the storage the tensor's view starts in.
      const size_t space = t->buffer()->space();
      const size_t offset = t->offset();
      // The offset is compared first so that the subtraction cannot wrap, and the room is divided
      // instead of multiplying numel, which could overflow. With space 64, offset 16 and float
      // elements, at most (64 - 16) / 4 = 12 elements pass. A negative numel is refused before the
      // cast could turn it into a huge count.
      const bool within_storage = numel > 0 && offset <= space &&
                                  static_cast<uint64_t>(numel) <= (space - offset) / sizeof(T);
      CHECK(within_storage) << "CopyToCpu of " << numel << " elements of " << sizeof(T)
                            << " bytes from offset " << offset << " exceeds the "
                            << space << " bytes of the tensor's storage.";
      // By the check above this byte count is at most space - offset, so the product cannot wrap.
      zent::TargetCopy(TargetType::kHost, out, t->raw_data(),
                       static_cast<size_t>(numel) * sizeof(T));
      return;
    }
    case TargetType::kMetal:
      LOG(FATAL) << "Please compile the lib with METAL.";
      return;
    // A target of kUnk also ends here, since it has no case of its own.
    default:
      LOG(FATAL) << "The CopyToCpu interface just support kHost, kARM";
      return;
  }
}

void Tensor::ShareExternalMemory(void* data, size_t memory_size, TargetType target) {
  TensorZent* t = Held(raw_tensor_, "ShareExternalMemory");
  // Null is accepted only together with a size of zero.
  CHECK(data != nullptr || memory_size == 0)
      << "ShareExternalMemory: null memory of " << memory_size << " bytes";
  // A new Buffer around the caller's memory takes the place of the tensor's present one. The
  // caller keeps ownership and must keep the memory alive while the tensor uses it. Neither shape
  // nor precision is passed along, so they are set through other calls.
  t->ResetBuffer(std::make_shared<Buffer>(data, memory_size, target), memory_size);
}

// Does not go through Held, so a handle without a tensor gets null here too instead of a fatal
// check.
void* Tensor::mutable_metal_data(void* ptr) const { return nullptr; }

bool Tensor::IsInitialized() const { return Held(raw_tensor_, "IsInitialized")->IsInitialized(); }

TargetType Tensor::target() const {
  const TargetType target = Held(raw_tensor_, "target")->target();
  // The tensor's own kUnk is turned into a fatal check, so a caller never receives it as an
  // answer.
  if (target == TargetType::kUnk) {
    CHECK(false) << "This tensor was not initialized.";
  }
  return target;
}

PrecisionType Tensor::precision() const {
  const PrecisionType precision = Held(raw_tensor_, "precision")->precision();
  // Having storage is not enough: after mutable_data<uint16_t>(), which records kUnk, this check
  // fails until SetPrecision names a precision.
  if (precision == PrecisionType::kUnk) {
    CHECK(false) << "This tensor was not initialized.";
  }
  return precision;
}

void Tensor::SetPrecision(PrecisionType precision) {
  Held(raw_tensor_, "SetPrecision")->set_precision(precision);
}

lod_t Tensor::lod() const { return Held(raw_tensor_, "lod")->lod(); }

void Tensor::SetLoD(const lod_t& lod) {
  TensorZent* t = Held(raw_tensor_, "SetLoD");
  // An equal LoD is not set again.
  if (t->lod() != lod) t->set_lod(lod);
}

// The member templates are defined in this source file, so code elsewhere can link only to the
// instances listed below. A new element type needs its own line for each method that should
// support it.
#define MORVIK_TENSOR_DATA(T) template MORVIK_API const T* Tensor::data<T>() const;
#define MORVIK_TENSOR_MUTABLE_DATA(T) \
  template MORVIK_API T* Tensor::mutable_data<T>(TargetType target) const;
#define MORVIK_TENSOR_COPY_TO_CPU(T) template MORVIK_API void Tensor::CopyToCpu<T>(T * out) const;

MORVIK_TENSOR_DATA(double)
MORVIK_TENSOR_DATA(float)
MORVIK_TENSOR_DATA(int64_t)
MORVIK_TENSOR_DATA(int32_t)
MORVIK_TENSOR_DATA(int16_t)
MORVIK_TENSOR_DATA(int8_t)
MORVIK_TENSOR_DATA(uint16_t)
MORVIK_TENSOR_DATA(uint8_t)
MORVIK_TENSOR_DATA(bool)
MORVIK_TENSOR_DATA(void)

MORVIK_TENSOR_MUTABLE_DATA(double)
MORVIK_TENSOR_MUTABLE_DATA(float)
MORVIK_TENSOR_MUTABLE_DATA(int64_t)
MORVIK_TENSOR_MUTABLE_DATA(int32_t)
MORVIK_TENSOR_MUTABLE_DATA(int16_t)
MORVIK_TENSOR_MUTABLE_DATA(int8_t)
MORVIK_TENSOR_MUTABLE_DATA(uint16_t)
MORVIK_TENSOR_MUTABLE_DATA(uint8_t)
MORVIK_TENSOR_MUTABLE_DATA(bool)

MORVIK_TENSOR_COPY_TO_CPU(float)
MORVIK_TENSOR_COPY_TO_CPU(int32_t)
MORVIK_TENSOR_COPY_TO_CPU(int64_t)
MORVIK_TENSOR_COPY_TO_CPU(int8_t)
MORVIK_TENSOR_COPY_TO_CPU(uint8_t)

#undef MORVIK_TENSOR_DATA
#undef MORVIK_TENSOR_MUTABLE_DATA
#undef MORVIK_TENSOR_COPY_TO_CPU

}  // namespace zent_api_dranex
}  // namespace morvik
