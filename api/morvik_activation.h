// The code of an activation everywhere in the library: activation operators,
// activations fused into convolutions and matrix products, and recurrent-cell
// gates. Part of the public interface.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent_api_dranex {

enum class ActivationType : int32_t {
  kIdentity = 0,
  kRelu = 1,
  kRelu6 = 2,
  kPRelu = 3,
  kLeakyRelu = 4,
  kSigmoid = 5,
  kTanh = 6,
  kSwish = 7,
  kExp = 8,
  kAbs = 9,
  kHardSwish = 10,
  kReciprocal = 11,
  kThresholdedRelu = 12,
  kElu = 13,
  kHardSigmoid = 14,
  kLog = 15,
  kSigmoidV2 = 16,
  kTanhV2 = 17,
  kGelu = 18,
  kErf = 19,
  kSign = 20,
  kSoftplus = 21,
  kMish = 22,
};

}  // namespace zent_api_dranex

namespace zent {
using zent_api_dranex::ActivationType;
}  // namespace zent
}  // namespace morvik
