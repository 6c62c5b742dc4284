// Content mutations of a decoded model for the fuzz target: a dim, an
// element type, an attribute value or list, an argument name, the operator
// order, a parameter's bytes.
#pragma once

#include <random>

#include "tests/fuzz/model_decoder.h"

namespace morvik {
namespace zent {
namespace fuzz {

// Applies one mutation; false when the model offers nothing to change.
bool MutateModel(std::mt19937* rng, ModelDef* model);

}  // namespace fuzz
}  // namespace zent
}  // namespace morvik
