// The int8 convolution routines and their choice, one row each. The
// convolution kernel's 8-bit implementation choice (after its depthwise
// rule) and the routine an implementation runs both come from this list. A
// row is X(enum, function, kernel, stride, window, pads, device, tiles):
//   kernel, stride  square values the run must have; 0: any
//   window  kSingleGroup: one group and no dilation; kAnyWindow
//   pads    kZeroPads: all four 0; kSymmetricPads: top = bottom and
//           left = right; kAnyPads
//   device  kPlainDevice: neither the int8 dot product on every core nor
//           SVE2; kAnyDevice
//   tiles   kManyTiles / kFewTiles: winograd_int8_tile_size gives 6 / 4;
//           kAnyTiles
// The first row that holds wins; the last row holds for every run.
#pragma once

namespace morvik {
namespace zent {

#define MORVIK_CONV_INT8_ROUTINES(X)                                                               \
  X(kWinogradF4x3, winograd_conv_f4x3_int8, 3, 1, kSingleGroup, kSymmetricPads, kPlainDevice,      \
    kManyTiles)                                                                                    \
  X(kWinogradF2x3, winograd_conv_f2x3_int8, 3, 1, kSingleGroup, kSymmetricPads, kPlainDevice,      \
    kFewTiles)                                                                                     \
  X(kDirect3x3s2, conv_3x3s2_direct_int8, 3, 2, kSingleGroup, kSymmetricPads, kPlainDevice,        \
    kAnyTiles)                                                                                     \
  X(kGemm1x1s1, conv1x1s1_gemm_int8, 1, 1, kAnyWindow, kZeroPads, kAnyDevice, kAnyTiles)           \
  X(kGemmIm2col, conv_im2col_gemm_int8, 0, 0, kAnyWindow, kAnyPads, kAnyDevice, kAnyTiles)

enum class ConvInt8Routine {
#define MORVIK_CONV_INT8_ENUM(routine, ...) routine,
  MORVIK_CONV_INT8_ROUTINES(MORVIK_CONV_INT8_ENUM)
#undef MORVIK_CONV_INT8_ENUM
};

// What the rows read of a run: the filter's extents, strides, dilations,
// groups, paddings {top, bottom, left, right}, the output extents and the
// thread count; of the device the int8 dot product (every core) and SVE2.
struct ConvInt8Run {
  int kh{0}, kw{0};
  int stride_h{1}, stride_w{1};
  int dilation_h{1}, dilation_w{1};
  int groups{1};
  int pad_top{0}, pad_bottom{0}, pad_left{0}, pad_right{0};
  int oh{0}, ow{0};
  int threads{1};
  bool int8_dot{false};
  bool has_sve2{false};
};

// The routine's function name, e.g. "conv_3x3s2_direct_int8".
const char* conv_int8_routine_name(ConvInt8Routine routine);
// Whether the routine's row holds for the run.
bool conv_int8_routine_admits(ConvInt8Routine routine, const ConvInt8Run& run);
// The first row that holds.
ConvInt8Routine choose_conv_int8_routine(const ConvInt8Run& run);

}  // namespace zent
}  // namespace morvik
