/*
 * Pads float volumes by one of two routes. Both entry points reduce their layout to a Geometry,
 * after which Pad turns the runtime mode into a template argument and PadVolumes splits the work
 * into volumes that share no output. Constant mode walks the output front to back and fills or
 * copies as it goes; the other modes compute, for an output coordinate, the input coordinate it is
 * read from. Pads, input extents and output extents are not compared here, so they must agree
 * before the call.
 */
#include "backends/host/math/pad3d.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

namespace {

// The values are the mode numbers callers pass, so they cannot be renumbered freely.
enum Mode { kConstant = 0, kReflect = 1, kReplicate = 2, kCircular = 3 };

// The extents of one call; `c` is 1 for NCDHW, where every (n, c) pair is
// a volume of its own, and the channel count for NDHWC.
struct Geometry {
  int volumes;
  int c;
  int in_d, in_h, in_w;
  int out_d, out_h, out_w;
  int front, top, left;
  // The far-side pads are read by ConstantVolume alone; the mapped modes learn where an axis ends
  // from the out_ extents.
  int back, bottom, right;
  int64_t in_size() const { return int64_t{in_d} * in_h * in_w * c; }
  int64_t out_size() const { return int64_t{out_d} * out_h * out_w * c; }
};

// The input coordinate of output coordinate o on an axis of extent e with
// near-side pad p.
template <int kMode>
inline int64_t Source(int64_t o, int64_t p, int64_t e) {
  const int64_t v = o - p;
  if (kMode == kReflect) {
    // With e = 4 and p = 2, o = 0 gives v = -2 and reads 2, and o = 6 gives v = 4 and reads 6 - 4
    // = 2.
    const int64_t a = std::abs(v);
    return std::min(a, 2 * (e - 1) - a);
  }
  if (kMode == kReplicate) return std::min(std::max(v, int64_t{0}), e - 1);
  // % keeps the sign of its left operand, so e is added before the second %: v = -1 with e = 4
  // goes -1, 3, 3.
  return ((v % e) + e) % e;  // circular
}

template <int kMode>
void MapVolume(const float* in, float* out, const Geometry& g) {
  const int64_t c = g.c;
  // Columns [left, left + in_w) map to themselves in every mode: one copy.
  const int64_t mid_begin = std::max<int64_t>(g.left, 0);
  // Negative pads crop: left = -1, in_w = 5 and out_w = 4 give the range [0, 4), read from input
  // column 1 on.
  const int64_t mid_end = std::min<int64_t>(int64_t{g.left} + g.in_w, g.out_w);
  for (int64_t od = 0; od < g.out_d; ++od) {
    const int64_t id = Source<kMode>(od, g.front, g.in_d);
    for (int64_t oh = 0; oh < g.out_h; ++oh) {
      const int64_t ih = Source<kMode>(oh, g.top, g.in_h);
      const float* in_row = in + (id * g.in_h + ih) * g.in_w * c;
      float* out_row = out + (od * g.out_h + oh) * g.out_w * c;
      for (int64_t ow = 0; ow < g.out_w; ++ow) {
        // An empty range has to be excluded: stepping ow back to mid_end - 1 would then repeat
        // this column without end.
        if (ow == mid_begin && mid_begin < mid_end) {
          std::copy(in_row + (mid_begin - g.left) * c, in_row + (mid_end - g.left) * c,
                    out_row + mid_begin * c);
          // The loop's ++ow then lands on mid_end, the first column after the copy.
          ow = mid_end - 1;
          continue;
        }
        const float* src = in_row + Source<kMode>(ow, g.left, g.in_w) * c;
        std::copy(src, src + c, out_row + ow * c);
      }
    }
  }
}

void Fill(float* out, int64_t n, float value) { std::fill(out, out + n, value); }

// Runs z and y in input coordinates, where a negative value or one past the extent means padding,
// and moves `out` along with the writes. The pads must add up to the out_ extents, since `plane`
// and `row` come from out_h and out_w while the loops count the pads.
void ConstantVolume(const float* in, float* out, const Geometry& g, float value) {
  const int64_t row = int64_t{g.out_w} * g.c;
  const int64_t plane = int64_t{g.out_h} * row;
  for (int64_t z = -g.front; z < g.in_d + g.back; ++z) {
    if (z < 0 || z >= g.in_d) {
      Fill(out, plane, value);
      out += plane;
      continue;
    }
    for (int64_t y = -g.top; y < g.in_h + g.bottom; ++y) {
      if (y < 0 || y >= g.in_h) {
        Fill(out, row, value);
        out += row;
        continue;
      }
      Fill(out, int64_t{g.left} * g.c, value);
      out += int64_t{g.left} * g.c;
      const int64_t in_row = int64_t{g.in_w} * g.c;
      std::memcpy(out, in + (z * g.in_h + y) * in_row, static_cast<size_t>(in_row) * sizeof(float));
      out += in_row;
      Fill(out, int64_t{g.right} * g.c, value);
      out += int64_t{g.right} * g.c;
    }
  }
}

template <int kMode>
void PadVolumes(const float* in, float* out, const Geometry& g, float value) {
  const int64_t in_size = g.in_size();
  const int64_t out_size = g.out_size();
#pragma omp parallel for schedule(static)
  for (int s = 0; s < g.volumes; ++s) {
    // MapVolume is still compiled for kConstant because this is a plain if, but it is not called
    // for it.
    if (kMode == kConstant) {
      ConstantVolume(in + s * in_size, out + s * out_size, g, value);
    } else {
      MapVolume<kMode>(in + s * in_size, out + s * out_size, g);
    }
  }
}

void Pad(const TensorZent& x, TensorZent* out, const Geometry& g, int mode, float value) {
  float* dout = out->mutable_data<float>();
  const float* din = x.data<float>();
  switch (mode) {
    case kReflect:
      PadVolumes<kReflect>(din, dout, g, value);
      break;
    case kReplicate:
      PadVolumes<kReplicate>(din, dout, g, value);
      break;
    case kCircular:
      PadVolumes<kCircular>(din, dout, g, value);
      break;
    case kConstant:
      PadVolumes<kConstant>(din, dout, g, value);
      break;
    default:
      LOG(INFO) << "ERROR: unknown pad mode " << mode;
  }
}

Geometry MakeGeometry(int volumes, int c, int in_d, int in_h, int in_w, int out_d, int out_h,
                      int out_w, const std::vector<int>& pad_h, const std::vector<int>& pad_w,
                      const std::vector<int>& pad_d) {
  CHECK(pad_h.size() == 2 && pad_w.size() == 2 && pad_d.size() == 2)
      << "pad3d takes two pads per axis";
  // The list is positional: it must follow the field order of Geometry, near-side pads before
  // far-side ones. The fields are all int, so a swap would compile unnoticed.
  return {volumes, c,        in_d,     in_h,     in_w,     out_d,    out_h,
          out_w,   pad_d[0], pad_h[0], pad_w[0], pad_d[1], pad_h[1], pad_w[1]};
}

}  // namespace

void pad3d_ncdhw_func(const TensorZent& x, TensorZent* out, int n, int c, int in_d, int in_h,
                      int in_w, int out_d, int out_h, int out_w, int mode, std::vector<int> pad_h,
                      std::vector<int> pad_w, std::vector<int> pad_d, float pad_value) {
  // Two items of three channels become six single-channel volumes, so the threads share out
  // channels as well as items.
  Pad(x, out, MakeGeometry(n * c, 1, in_d, in_h, in_w, out_d, out_h, out_w, pad_h, pad_w, pad_d),
      mode, pad_value);
}

void pad3d_ndhwc_func(const TensorZent& x, TensorZent* out, int n, int c, int in_d, int in_h,
                      int in_w, int out_d, int out_h, int out_w, int mode, std::vector<int> pad_h,
                      std::vector<int> pad_w, std::vector<int> pad_d, float pad_value) {
  // Channels stay together as c adjacent floats that move as one element, so the parallel loop has
  // just n items to share out.
  Pad(x, out, MakeGeometry(n, c, in_d, in_h, in_w, out_d, out_h, out_w, pad_h, pad_w, pad_d), mode,
      pad_value);
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
