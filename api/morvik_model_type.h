// The model-format selector of the two-buffer predictor build and of saving
// an optimised model. Part of the public interface.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent_api_dranex {

// Neither user interprets the value (both end fatally in this library); the
// predictor implementation passes kContainer.
enum class ZentModelType : int32_t {
  kUnspecified = 0,
  kContainer = 1,
};

}  // namespace zent_api_dranex
}  // namespace morvik
