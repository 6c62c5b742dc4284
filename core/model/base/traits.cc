/*
 * Maps the element-type codes of variables to the runtime's precision values through one switch.
 */
#include "core/model/base/traits.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace fbs {

PrecisionType ConvertPrecisionType(VarDescAPI::Type type) {
  switch (type) {
    case VarDescAPI::Type::BOOL:
      return PRECISION(kBool);
    case VarDescAPI::Type::INT16:
      return PRECISION(kInt16);
    case VarDescAPI::Type::INT32:
      return PRECISION(kInt32);
    case VarDescAPI::Type::INT64:
      return PRECISION(kInt64);
    case VarDescAPI::Type::FP16:
      return PRECISION(kFP16);
    case VarDescAPI::Type::FP32:
      return PRECISION(kFloat);
    case VarDescAPI::Type::UINT8:
      return PRECISION(kUInt8);
    case VarDescAPI::Type::INT8:
      return PRECISION(kInt8);
    // Codes without a tensor element type end here: LOD_TENSOR (10) as well as codes that have no
    // enumerator, such as 6.
    default:
      LOG(FATAL) << "Illegal flatbuffer VarType: " << static_cast<int>(type);
  }
  // Follows the fatal branch only to give every path a return value.
  return PRECISION(kUnk);
}

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
