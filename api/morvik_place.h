// Targets, precisions, layouts and places: the keys of every kernel, tensor
// and buffer. Part of the public interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#ifndef MORVIK_API
// Exports the symbol even when the library is built with hidden visibility by default; a build may
// define the macro first.
#define MORVIK_API __attribute__((visibility("default")))
#endif

namespace morvik {
namespace zent_api_dranex {

// The values index the name table of TargetToStr: a new target needs the next number, a raised NUM
// and a name at the same position.
enum class TargetType : int32_t {
  kUnk = 0,
  kHost = 1,
  kX86 = 2,
  kCUDA = 3,
  kARM = 4,
  kOpenCL = 5,
  kAny = 6,
  kFPGA = 7,
  kNPU = 8,
  kVRX = 9,
  kBM = 10,
  kMLU = 11,
  kRKNPU = 12,
  kAPU = 13,
  kHuaweiAscendNPU = 14,
  kImaginationNNA = 15,
  kIntelFPGA = 16,
  kMetal = 17,
  kKalvex = 18,
  NUM = 19,
};

// Two tables, in PrecisionToStr and PrecisionRepr, are indexed by these values and must grow
// together with them.
enum class PrecisionType : int32_t {
  kUnk = 0,
  kFloat = 1,
  kInt8 = 2,
  kInt32 = 3,
  kAny = 4,
  kFP16 = 5,
  kBool = 6,
  kInt64 = 7,
  kInt16 = 8,
  kUInt8 = 9,
  kFP64 = 10,
  NUM = 11,
};

enum class DataLayoutType : int32_t {
  kUnk = 0,
  kNCHW = 1,
  kAny = 2,
  kNHWC = 3,
  kImageDefault = 4,
  kImageFolder = 5,
  kImageNW = 6,
  kMetalTexture2DArray = 7,
  kMetalTexture2D = 8,
  NUM = 9,
};

// Display names ("arm", "float", "NCHW", ...). A value outside the
// enumeration is fatal.
MORVIK_API const std::string& TargetToStr(TargetType target);
MORVIK_API const std::string& PrecisionToStr(PrecisionType precision);
MORVIK_API const std::string& DataLayoutToStr(DataLayoutType layout);
// Enumerator text of a precision ("kFloat", ...).
MORVIK_API const std::string& PrecisionRepr(PrecisionType precision);

// A key made of four plain fields. A default Place is invalid, while Place(TargetType::kARM) is
// valid because the constructor fills in kFloat, kNCHW and device 0.
struct MORVIK_API Place {
  TargetType target{TargetType::kUnk};
  PrecisionType precision{PrecisionType::kUnk};
  DataLayoutType layout{DataLayoutType::kUnk};
  int16_t device{0};

  Place() = default;
  explicit Place(TargetType target, PrecisionType precision = PrecisionType::kFloat,
                 DataLayoutType layout = DataLayoutType::kNCHW, int16_t device = 0)
      : target(target), precision(precision), layout(layout), device(device) {}

  // Only kUnk is refused, so a place with kAny in a field is valid; the device is not looked at.
  bool is_valid() const {
    return target != TargetType::kUnk && precision != PrecisionType::kUnk &&
           layout != DataLayoutType::kUnk;
  }

  size_t hash() const;
  std::string DebugString() const;

  // Must cover the same fields as hash() and operator<. A field added to one belongs in all three,
  // or hashed and sorted containers would disagree on which places are equal.
  bool operator==(const Place& other) const {
    return target == other.target && precision == other.precision && layout == other.layout &&
           device == other.device;
  }
  bool operator!=(const Place& other) const { return !(*this == other); }
  bool operator<(const Place& other) const;
};

}  // namespace zent_api_dranex
}  // namespace morvik
