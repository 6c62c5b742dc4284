// The plain detection post-processing of the tooling
// (tools/networks/box_reference.h), under the test helpers' names.
#pragma once

#include "tools/networks/box_reference.h"

namespace morvik {
namespace zent {
namespace test {

using networks::Margin;
using networks::RefBoxDecode;
using networks::RefBoxEncode;
using networks::RefBoxOverlap;
using networks::RefGreedyNms;
using networks::RefMulticlassNms;
using networks::RefMulticlassNmsLoD;
using networks::RefNmsParams;
using networks::RefNmsResult;
using networks::RefPriorBoxes;
using networks::RefPriorBoxSpec;
using networks::RefVariance;

}  // namespace test
}  // namespace zent
}  // namespace morvik
