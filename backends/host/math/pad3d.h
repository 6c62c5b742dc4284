// host::math::pad3d_ncdhw_func and pad3d_ndhwc_func: pad a batch of float
// volumes on all six sides.
//
// Input n x c x in_d x in_h x in_w (NCDHW) or n x in_d x in_h x in_w x c
// (NDHWC); the output has out_d = in_d + front + back and likewise for
// height and width, with its dims already set by the caller. pad_h is
// (top, bottom), pad_w (left, right), pad_d (front, back). mode: 0 constant
// (pad_value), 1 reflect (mirror at the border element, which is not
// repeated), 2 replicate (the nearest border element), 3 circular (the
// other side's data). Another mode logs "ERROR: unknown pad mode <mode>"
// and writes nothing. Each function takes float storage for the output
// first.
//
// The caller checks the request: constant pads not negative, reflect pads
// below their extents, a non-empty input for replicate and circular. The
// work is one OpenMP loop over the volumes (NCDHW) or batch items (NDHWC).
#pragma once

#include <vector>

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

void pad3d_ncdhw_func(const TensorZent& x, TensorZent* out, int n, int c, int in_d, int in_h,
                      int in_w, int out_d, int out_h, int out_w, int mode, std::vector<int> pad_h,
                      std::vector<int> pad_w, std::vector<int> pad_d, float pad_value);

void pad3d_ndhwc_func(const TensorZent& x, TensorZent* out, int n, int c, int in_d, int in_h,
                      int in_w, int out_d, int out_h, int out_w, int mode, std::vector<int> pad_h,
                      std::vector<int> pad_w, std::vector<int> pad_d, float pad_value);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
