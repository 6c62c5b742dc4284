// Channel-blocked layouts of the Winograd, direct and depthwise convolutions,
// and the routines that copy NCHW bands in and blocked results out.
//
// A band of an NCHW image (`channel` planes of `height` x `width`) is given
// by rows [hs, he) and columns [ws, we) in image coordinates; rows and
// columns outside the image are the convolution's zero padding.
//
//   c4 block (float)    channels cs..cs+3 of the band: position (y, x),
//                       lane k at ((y - hs) * (we - ws) + (x - ws)) * 4 + k.
//                       Channels at or beyond `channel` are zero lanes.
//   c8 block            the same with 8 lanes (int8 input, int16 transformed
//                       data, int32 accumulators).
//   row band            no channel blocking: element (c, y, x) at
//                       ((y - hs) * channel + c) * (we - ws) + (x - ws).
//
// The packers fill the whole destination band, padding included; the
// writers store only the image positions the block covers. All run on the
// calling thread; callers use them from their parallel regions, each thread
// on buffers of its own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "backends/arm/math/activation/fused_activation.h"

namespace morvik {
namespace zent {

// c4 block of channels cs..cs+3, rows [hs, he), columns [ws, we) of the
// image din. zero_ptr: at least `width` zero floats, read for the channels
// at or beyond `channel`. he <= hs is fatal.
void prepack_input_nxwc4_dw(const float* din, float* dout, int cs, int hs, int he, int ws, int we,
                            int channel, int width, int height, const float* zero_ptr);

// c8 int8 block of channels cs..cs+7; the missing channels read zeros.
// he <= hs is fatal.
void prepack_input_nxwc8_int8_dw(const int8_t* din, int8_t* dout, int cs, int hs, int he, int ws,
                                 int we, int channel, int width, int height);

// Row band of all `channel` channels. zero_ptr: at least min(we, width)
// zero elements, the source of rows outside the image. An empty band
// (he - hs < 1) logs an information line and writes nothing.
void prepack_input_nxw(const float* din, float* dout, int hs, int he, int ws, int we, int channel,
                       int width, int height, const float* zero_ptr);
void prepack_input_nxw(const int8_t* din, int8_t* dout, int hs, int he, int ws, int we,
                       int channel, int width, int height, const int8_t* zero_ptr);

// Whether the float writers below fuse the activation: none (null or
// has_active false), relu, relu6, leaky_relu or hard_swish.
bool float_writers_fuse(const FusedActivation* act);

// Writes the c4 block din (channels cs..cs+3, rows [hs, he), columns
// [ws, we), row stride (we - ws) * 4) into the NCHW output dout as
// act(value + bias[k]) for the rows and columns inside the image. Lanes of
// channels at or beyond `channel` go to trash_ptr (at least
// min(we, width) - ws floats). bias: the bias of channel cs (up to 4 values,
// those of real channels) or null. act_param may be null; relu, relu6,
// leaky_relu and hard_swish fuse, any other active type is fatal. Returns
// false without writing when ce - cs is not 4.
bool write_to_output_c4_fp32(const float* din, float* dout, int cs, int ce, int hs, int he,
                             int ws, int we, int channel, int height, int width, float* trash_ptr,
                             const FusedActivation* act_param, const float* bias);

// Writes one channel: din rows of (we - ws) floats; channel cs, rows
// [hs, min(he, height)), columns [ws, width) of dout become
// act(value + bias[0]). Nothing when cs >= channel. Activations as above.
void write_to_output_c1_fp32(const float* din, float* dout, int cs, int hs, int he, int ws,
                             int we, int channel, int height, int width,
                             const FusedActivation* act_param, const float* bias);

// Writes a c8 int32 block (ce = cs + 8, row stride (we - ws) * 8) as
// act(fma(float(acc), scale[k], bias[k])), the int8 form then by the int8
// output rule. bias is read only when flag_bias; bias and scale only for
// channels below `channel`. flag_act and the 12 constants alpha as in
// MakeActConstants12 (alpha is read only for codes 2 to 4); other codes
// apply nothing. Lanes of missing channels go to trash_ptr (at least
// min(we, width) - ws elements).
void write_int32_nchwc8_to_nchw(const int32_t* din, int8_t* dout, int cs, int ce, int hs, int he,
                                int ws, int we, int channel, int height, int width, int flag_act,
                                const float* alpha, const float* bias, bool flag_bias,
                                int8_t* trash_ptr, const float* scale);
void write_int32_nchwc8_to_nchw(const int32_t* din, float* dout, int cs, int ce, int hs, int he,
                                int ws, int we, int channel, int height, int width, int flag_act,
                                const float* alpha, const float* bias, bool flag_bias,
                                float* trash_ptr, const float* scale);

// The float writers for any parameter record with the fused-activation
// fields (the operators' ActivationParam).
template <typename P, typename = typename std::enable_if<
                          !std::is_same<P, FusedActivation>::value>::type>
inline bool write_to_output_c4_fp32(const float* din, float* dout, int cs, int ce, int hs, int he,
                                    int ws, int we, int channel, int height, int width,
                                    float* trash_ptr, const P* act_param, const float* bias) {
  FusedActivation a;
  if (act_param != nullptr) a = FusedActivation(*act_param);
  return write_to_output_c4_fp32(din, dout, cs, ce, hs, he, ws, we, channel, height, width,
                                 trash_ptr, act_param != nullptr ? &a : nullptr, bias);
}
template <typename P, typename = typename std::enable_if<
                          !std::is_same<P, FusedActivation>::value>::type>
inline void write_to_output_c1_fp32(const float* din, float* dout, int cs, int hs, int he, int ws,
                                    int we, int channel, int height, int width,
                                    const P* act_param, const float* bias) {
  FusedActivation a;
  if (act_param != nullptr) a = FusedActivation(*act_param);
  write_to_output_c1_fp32(din, dout, cs, hs, he, ws, we, channel, height, width,
                          act_param != nullptr ? &a : nullptr, bias);
}

}  // namespace zent
}  // namespace morvik
