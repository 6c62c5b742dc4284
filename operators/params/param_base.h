// The base of every parameter record: what an operator binds at attach time
// and every candidate kernel receives a copy of.
#pragma once

namespace morvik {
namespace zent {
namespace operators {

struct ParamBase {};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
