#include "operators/is_test_attr.h"

#include <cstdint>

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ReadIsTest(const fbs::OpDescView& op_desc, const std::string& op_class) {
  switch (op_desc.GetAttrType("is_test")) {
    case OpAttrType::BOOL:
      return Attr<bool>(op_desc, "is_test");
    case OpAttrType::INT32:
      return Attr<int32_t>(op_desc, "is_test") != 0;
    default:
      LOG(FATAL) << "Unsupported attribute type: the type of attribute `is_test` in " << op_class
                 << " should be int or bool.";
  }
  return false;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
