// Parameter records of the operators: what an operator binds at attach time
// and every candidate kernel receives a copy of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "core/variable.h"

namespace morvik {
namespace zent {
namespace operators {

// Base of every parameter record.
struct ParamBase {};

// ===========================================================================
// Shared pieces: the int8 block and helpers used by several families.
// (end of section shared)



// ===========================================================================
// Activations, convolution, transposed convolution, pooling.
// (end of section conv)



// ===========================================================================
// Fully connected, matrix products, scale, softmax, batch norm, element-wise,
// concat and split, transpose.
// (end of section dense)



// ===========================================================================
// Reshape and shape utilities: reshape, argmax, pad2d, calibration, expand,
// squeeze and unsqueeze, stack, cast, range, reduce.
// (end of section shape)



// ===========================================================================
// Detection, vision and constants: box coder, multiclass NMS, fill constant,
// shuffle channel, YOLO box, interpolation, prior box, fake quantisation,
// affine channel and affine grid.
// (end of section detection)



// ===========================================================================
// Feed and fetch.
// (end of section io)



// ===========================================================================
// Operators of later families.
// (end of section later)



}  // namespace operators
}  // namespace zent
}  // namespace morvik
