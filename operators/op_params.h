// Parameter records of the operators: what an operator binds at attach time
// and every candidate kernel receives a copy of.
#pragma once

namespace morvik {
namespace zent {
namespace operators {

// Base of every parameter record.
struct ParamBase {};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
