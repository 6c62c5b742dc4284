// The library's version text, compared with the converter version a model
// container records.
#pragma once

namespace morvik {
namespace zent {

constexpr char kMorvikZentVersion[] = "v2.12";

}  // namespace zent
}  // namespace morvik
