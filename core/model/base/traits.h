// Precision of an in-memory element-type code.
#pragma once

#include "core/model/base/var_desc.h"
#include "core/types.h"

namespace morvik {
namespace zent {
namespace fbs {

// Fatal for codes that name no tensor element type.
PrecisionType ConvertPrecisionType(VarDescAPI::Type type);

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
