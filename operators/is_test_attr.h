// The attribute "is_test" of the operators that behave differently in
// training, stored as a bool or as an int (a truth value); any other type is
// fatal, naming the operator class.
#pragma once

#include <string>

#include "model_parser/flatbuffers/op_desc.h"

namespace morvik {
namespace zent {
namespace operators {

bool ReadIsTest(const fbs::OpDescView& op_desc, const std::string& op_class);

}  // namespace operators
}  // namespace zent
}  // namespace morvik
