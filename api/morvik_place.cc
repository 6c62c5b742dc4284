/*
 * Gives targets, precisions and layouts their printed names, and gives Place its hash, order and
 * debug text. Each name function indexes a static table by the enumerator's integer value, so a
 * table must list its names in the order of the numbers in the header. The hash and the order read
 * the same four fields as operator==, so equal places hash alike and neither sorts before the
 * other. The debug text is built from the display-name functions and leaves the device out.
 */
#include "api/morvik_place.h"

#include "utils/logging.h"

namespace morvik {
namespace zent_api_dranex {

const std::string& TargetToStr(TargetType target) {
  static const std::string kNames[] = {
      "unk", "host", "x86", "cuda", "arm", "opencl", "any", "fpga", "npu", "vrx",
      "bm", "mlu", "rknpu", "apu", "huawei_ascend_npu", "imagination_nna", "intel_fpga",
      "metal", "kalvex"};
  // Catches a table that is too short or too long, but not two swapped names: "arm" must stay at
  // index 4 because kARM is 4.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(TargetType::NUM),
                "one name per target");
  auto x = static_cast<int>(target);
  // The cast gives a signed number, so both ends need a check; NUM itself (19) is refused as well.
  CHECK_GE(x, 0);
  CHECK_LT(x, static_cast<int>(morvik::zent_api_dranex::TargetType::NUM));
  return kNames[x];
}

const std::string& PrecisionToStr(PrecisionType precision) {
  static const std::string kNames[] = {"unk",     "float",   "int8_t",  "int32_t",
                                       "any",     "float16", "bool",    "int64_t",
                                       "int16_t", "uint8_t", "double"};
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(PrecisionType::NUM),
                "one name per precision");
  auto x = static_cast<int>(precision);
  CHECK_GE(x, 0);
  CHECK_LT(x, static_cast<int>(morvik::zent_api_dranex::PrecisionType::NUM));
  return kNames[x];
}

const std::string& DataLayoutToStr(DataLayoutType layout) {
  static const std::string kNames[] = {"unk",          "NCHW",           "any",
                                       "NHWC",         "ImageDefault",   "ImageFolder",
                                       "ImageNW",      "MetalTexture2DArray", "MetalTexture2D"};
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(DataLayoutType::NUM),
                "one name per layout");
  auto x = static_cast<int>(layout);
  CHECK_GE(x, 0);
  CHECK_LT(x, static_cast<int>(morvik::zent_api_dranex::DataLayoutType::NUM));
  return kNames[x];
}

// Indexed like PrecisionToStr but with the enumerator's own spelling: value 10 gives "kFP64" here
// and "double" there.
const std::string& PrecisionRepr(PrecisionType precision) {
  static const std::string kNames[] = {"kUnk",  "kFloat", "kInt8",  "kInt32",
                                       "kAny",  "kFP16",  "kBool",  "kInt64",
                                       "kInt16", "kUInt8", "kFP64"};
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(PrecisionType::NUM),
                "one text per precision");
  auto x = static_cast<int>(precision);
  CHECK_GE(x, 0);
  CHECK_LT(x, static_cast<int>(morvik::zent_api_dranex::PrecisionType::NUM));
  return kNames[x];
}

size_t Place::hash() const {
  // Folds one field into the running hash; the shifts of h make the result depend on the order of
  // the fields.
  auto combine = [](uint64_t h, int64_t v) {
    return h ^ (static_cast<uint64_t>(v) + 0x9e3779b9ULL + (h << 6) + (h >> 2));
  };
  uint64_t h = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(target)));
  h = combine(h, static_cast<int32_t>(precision));
  h = combine(h, static_cast<int32_t>(layout));
  // A negative device is sign-extended to 64 bits and then wraps to a large unsigned value, which
  // is well defined.
  h = combine(h, device);
  return static_cast<size_t>(h);
}

// A later field decides only when those before it are equal, which gives the strict order that
// sorted containers need.
bool Place::operator<(const Place& other) const {
  if (target != other.target) return static_cast<int>(target) < static_cast<int>(other.target);
  if (precision != other.precision) {
    return static_cast<int>(precision) < static_cast<int>(other.precision);
  }
  if (layout != other.layout) return static_cast<int>(layout) < static_cast<int>(other.layout);
  return device < other.device;
}

std::string Place::DebugString() const {
  return TargetToStr(target) + "/" + PrecisionToStr(precision) + "/" + DataLayoutToStr(layout);
}

}  // namespace zent_api_dranex
}  // namespace morvik
