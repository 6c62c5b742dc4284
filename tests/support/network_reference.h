// The double-precision forward pass of the tooling (tools/networks/
// reference.h), under the test helpers' names.
#pragma once

#include "tools/networks/reference.h"

namespace morvik {
namespace zent {
namespace test {

using networks::RandomImage;
using networks::ReferenceForward;
using networks::RefTensor;

}  // namespace test
}  // namespace zent
}  // namespace morvik
