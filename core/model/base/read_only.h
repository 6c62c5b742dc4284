// The text with which every write operation of a description stops: a model
// cannot be changed after loading.
#pragma once

namespace morvik {
namespace zent {

constexpr char kReadOnlyDescMessage[] =
    "This additional interface is temporarily unavailable in flatbuffers read-only mode.";

}  // namespace zent
}  // namespace morvik
