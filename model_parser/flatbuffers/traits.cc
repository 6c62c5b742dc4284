#include "model_parser/flatbuffers/traits.h"

namespace morvik {
namespace zent {
namespace fbs {

VarDescAPI::Type ConvertVarType(int32_t type) {
  // Stored codes 0 to 21; -1 marks the one invalid code inside the range.
  static const int32_t kInMemory[22] = {0,  1,  2,  3,  4,  5,  6,  10, 11, 12, 13,
                                        14, 15, 16, 17, 18, -1, 19, 20, 7,  8,  9};
  if (type < 0 || type > 21 || kInMemory[type] < 0) {
    LOG(FATAL) << "Illegal flatbuffer VarType.";
  }
  return static_cast<VarDescAPI::Type>(kInMemory[type]);
}

OpDescAPI::AttrType ConvertAttrType(int32_t type) {
  if (type < 0 || type > 11) {
    LOG(FATAL) << "Illegal flatbuffer AttrType.";
  }
  return static_cast<OpDescAPI::AttrType>(type);
}

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
