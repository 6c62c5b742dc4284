/*
 * Turns location predictions into corner boxes under three codings, each in one form that applies
 * separate variances and one that does not. decode_bboxes finds the variances behind the priors,
 * picks a routine by code type and calls it. The routine instantiates DecodeBatches with a struct
 * whose Four and One hold the arithmetic, for four boxes on vectors and for a single box.
 * DecodeBatches walks the batches and hands both functions matching positions in the predictions,
 * priors, variances and output. No state outlives a call, and the parallel iterations write
 * disjoint boxes, so they need no locking.
 */
#include "backends/arm/math/detection/decode_bboxes.h"

#include <cmath>
#include <cstdint>

#include "backends/arm/math/common/vector_math.h"
#include "backends/arm/math/neon.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// The frame shared by the six routines: per batch, groups of four priors
// in one parallel loop, then the remaining priors (in a second parallel
// loop, or on the calling thread when `serial_tail`). Code::Four decodes
// four boxes (16 floats), Code::One one box.
// `base` + `offset`, or null for the routines that read no variances.
inline const float* At(const float* base, int64_t offset) {
  // Arithmetic on a null pointer with a non-zero offset is undefined in C++, so null is passed
  // through unchanged.
  return base == nullptr ? nullptr : base + offset;
}

// Code supplies two static functions with the parameter order (predictions, priors, variances,
// output). Four must touch exactly 16 output floats and One exactly four, because neighbouring
// boxes may be written by other threads at the same time.
template <typename Code>
void DecodeBatches(int batch_num, const float* loc_data, const float* prior_data,
                   const float* variance_data, int num_priors, bool share_location,
                   float* bbox_data, bool serial_tail = false) {
  CHECK_EQ(share_location, true) << "ERROR: decode boxes without share_location is unimplemented\n";
  // Six priors give one group and a tail of two, handled as priors 4 and 5. With fewer than four
  // priors there are no groups and the tail does all the work.
  const int groups = num_priors / 4;
  const int tail = num_priors - groups * 4;
  for (int b = 0; b < batch_num; ++b) {
    // Only predictions and output advance with the batch; priors and variances restart at zero
    // each time. With six priors, batch 1 starts at float 24. The cast comes first so that the
    // product is formed in 64 bits.
    const float* loc = loc_data + static_cast<int64_t>(b) * num_priors * 4;
    float* out = bbox_data + static_cast<int64_t>(b) * num_priors * 4;
#pragma omp parallel for schedule(static)
    // The loop ends with an implicit barrier, so all groups are finished before the tail starts.
    for (int g = 0; g < groups; ++g) {
      Code::Four(loc + g * 16, prior_data + g * 16, At(variance_data, g * 16), out + g * 16);
    }
    // Index of the first prior that no group covers, and also the number of priors already
    // decoded.
    const int first = groups * 4;
    if (serial_tail) {
      for (int i = first; i < num_priors; ++i) {
        Code::One(loc + i * 4, prior_data + i * 4, At(variance_data, i * 4), out + i * 4);
      }
    } else {
#pragma omp parallel for schedule(static)
      // The tail has at most three boxes, so no more than three threads get work here.
      for (int t = 0; t < tail; ++t) {
        const int i = first + t;
        Code::One(loc + i * 4, prior_data + i * 4, At(variance_data, i * 4), out + i * 4);
      }
    }
  }
}

// Offsets are added straight to the matching corner coordinate. All four coordinates get the same
// treatment, so the boxes stay interleaved and each vector holds one whole box. Prior (1, 1, 3, 5)
// with offsets (0.5, 0, -1, 0) gives (1.5, 1, 2, 5).
struct CornerEncoded {
  static void Four(const float* l, const float* p, const float*, float* o) {
    for (int k = 0; k < 16; k += 4) vst1q_f32(o + k, vaddq_f32(vld1q_f32(p + k), vld1q_f32(l + k)));
  }
  static void One(const float* l, const float* p, const float*, float* o) {
    for (int k = 0; k < 4; ++k) o[k] = p[k] + l[k];
  }
};

// Computes prior + variance * offset per coordinate: prior 3, variance 0.5 and offset 2 give 4.
struct CornerWithVariance {
  static void Four(const float* l, const float* p, const float* v, float* o) {
    for (int k = 0; k < 16; k += 4) {
      // vfmaq_f32 takes the addend first, while std::fma takes it last, hence the different
      // argument order in One.
      vst1q_f32(o + k, vfmaq_f32(vld1q_f32(p + k), vld1q_f32(v + k), vld1q_f32(l + k)));
    }
  }
  static void One(const float* l, const float* p, const float* v, float* o) {
    // The fused form rounds once, as the vector path does, so a box decodes alike in a group or in
    // the tail.
    for (int k = 0; k < 4; ++k) o[k] = std::fma(v[k], l[k], p[k]);
  }
};

// Prior geometry of four de-interleaved boxes.
struct Priors4 {
  // Lane i of each vector belongs to prior i of the group. Sizes are plain differences with no
  // extra pixel added: prior (0, 0, 2, 4) gives w 2, h 4, cx 1 and cy 2.
  float32x4_t w, h, cx, cy;
  // Expects the result of vld4q_f32, where val[0] to val[3] hold xmin, ymin, xmax and ymax of the
  // four priors.
  explicit Priors4(const float32x4x4_t& p) {
    const float32x4_t half = vdupq_n_f32(0.5f);
    w = vsubq_f32(p.val[2], p.val[0]);
    h = vsubq_f32(p.val[3], p.val[1]);
    cx = vmulq_f32(half, vaddq_f32(p.val[0], p.val[2]));
    cy = vmulq_f32(half, vaddq_f32(p.val[1], p.val[3]));
  }
};

// (cx - hw, cy - hh, hw + cx, hh + cy), interleaved back.
inline void StoreCentre(float* o, float32x4_t cx, float32x4_t cy, float32x4_t hw, float32x4_t hh) {
  // hw and hh are half sizes, not full ones; callers halve before calling. Centre x 2 with hw 1
  // gives the edges 1 and 3.
  float32x4x4_t r;
  r.val[0] = vsubq_f32(cx, hw);
  r.val[1] = vsubq_f32(cy, hh);
  r.val[2] = vaddq_f32(hw, cx);
  r.val[3] = vaddq_f32(hh, cy);
  vst4q_f32(o, r);
}

// The centre moves by the first two deltas in units of the prior's size, and the size is scaled by
// the exponential of the last two. Prior (0, 0, 2, 4) with deltas (0.5, 0.25, 0, 0) gives centre
// (2, 3) and half sizes (1, 2), so the box is (1, 1, 3, 5).
struct CentreEncoded {
  static void Four(const float* l, const float* p, const float*, float* o) {
    const Priors4 pr(vld4q_f32(p));
    const float32x4x4_t d = vld4q_f32(l);
    const float32x4_t half = vdupq_n_f32(0.5f);
    const float32x4_t cx = vaddq_f32(vmulq_f32(pr.w, d.val[0]), pr.cx);
    const float32x4_t cy = vaddq_f32(vmulq_f32(pr.h, d.val[1]), pr.cy);
    // The exponential is positive, so a prior with xmin below xmax cannot decode to swapped edges;
    // a delta of 0 keeps the prior's width.
    const float32x4_t hw = vmulq_f32(half, vmulq_f32(pr.w, exp_f32x4(d.val[2])));
    const float32x4_t hh = vmulq_f32(half, vmulq_f32(pr.h, exp_f32x4(d.val[3])));
    StoreCentre(o, cx, cy, hw, hh);
  }
  static void One(const float* l, const float* p, const float*, float* o) {
    const float pw = p[2] - p[0], ph = p[3] - p[1];
    const float pcx = 0.5f * (p[0] + p[2]), pcy = 0.5f * (p[1] + p[3]);
    const float cx = std::fma(pw, l[0], pcx), cy = std::fma(ph, l[1], pcy);
    // Uses expf where Four uses exp_f32x4, so do not count on bit-identical results between group
    // and tail boxes.
    const float hw = pw * (0.5f * expf(l[2])), hh = ph * (0.5f * expf(l[3]));
    o[0] = cx - hw, o[1] = cy - hh, o[2] = hw + cx, o[3] = hh + cy;
  }
};

// Same geometry as CentreEncoded, with each delta first scaled by its variance. Prior (0, 0, 2,
// 4), deltas (1, 0.5, 0, 0) and variances of 0.5 give centre (2, 3) and again the box (1, 1, 3,
// 5).
struct CentreWithVariance {
  static void Four(const float* l, const float* p, const float* v, float* o) {
    const Priors4 pr(vld4q_f32(p));
    const float32x4x4_t d = vld4q_f32(l);
    const float32x4x4_t s = vld4q_f32(v);
    const float32x4_t half = vdupq_n_f32(0.5f);
    // Size times delta is rounded first, then multiplied by the variance and added in one fused
    // step; One keeps the same grouping.
    const float32x4_t cx = vfmaq_f32(pr.cx, vmulq_f32(pr.w, d.val[0]), s.val[0]);
    const float32x4_t cy = vfmaq_f32(pr.cy, vmulq_f32(pr.h, d.val[1]), s.val[1]);
    // The variance belongs inside the exponential: it scales the logarithm of the size ratio, not
    // the size.
    const float32x4_t hw =
        vmulq_f32(half, vmulq_f32(pr.w, exp_f32x4(vmulq_f32(s.val[2], d.val[2]))));
    const float32x4_t hh =
        vmulq_f32(half, vmulq_f32(pr.h, exp_f32x4(vmulq_f32(s.val[3], d.val[3]))));
    StoreCentre(o, cx, cy, hw, hh);
  }
  static void One(const float* l, const float* p, const float* v, float* o) {
    const float pw = p[2] - p[0], ph = p[3] - p[1];
    const float pcx = 0.5f * (p[0] + p[2]), pcy = 0.5f * (p[1] + p[3]);
    const float cx = std::fma(pw * l[0], v[0], pcx), cy = std::fma(ph * l[1], v[1], pcy);
    const float hw = pw * (0.5f * expf(v[2] * l[2])), hh = ph * (0.5f * expf(v[3] * l[3]));
    o[0] = cx - hw, o[1] = cy - hh, o[2] = hw + cx, o[3] = hh + cy;
  }
};

// Each corner moves from its own prior position by a fraction of the prior's size, x by width and
// y by height. Prior (1, 1, 3, 5) with deltas (0.5, 0, 0.5, 0.25) gives (2, 1, 4, 6).
struct CornerSizeEncoded {
  static void Four(const float* l, const float* p, const float*, float* o) {
    const float32x4x4_t pr = vld4q_f32(p);
    const float32x4x4_t d = vld4q_f32(l);
    // Width and height apply to different coordinates, which is why the boxes are de-interleaved
    // here, unlike in the plain corner codes.
    const float32x4_t w = vsubq_f32(pr.val[2], pr.val[0]);
    const float32x4_t h = vsubq_f32(pr.val[3], pr.val[1]);
    float32x4x4_t r;
    r.val[0] = vfmaq_f32(pr.val[0], d.val[0], w);
    r.val[1] = vfmaq_f32(pr.val[1], d.val[1], h);
    r.val[2] = vfmaq_f32(pr.val[2], d.val[2], w);
    r.val[3] = vfmaq_f32(pr.val[3], d.val[3], h);
    vst4q_f32(o, r);
  }
  static void One(const float* l, const float* p, const float*, float* o) {
    const float pw = p[2] - p[0], ph = p[3] - p[1];
    o[0] = std::fma(l[0], pw, p[0]), o[1] = std::fma(l[1], ph, p[1]);
    o[2] = std::fma(l[2], pw, p[2]), o[3] = std::fma(l[3], ph, p[3]);
  }
};

// As CornerSizeEncoded, with the size-scaled delta also multiplied by the variance of that
// coordinate: xmin 1, width 2, delta 1 and variance 0.5 give 2.
struct CornerSizeWithVariance {
  static void Four(const float* l, const float* p, const float* v, float* o) {
    const float32x4x4_t pr = vld4q_f32(p);
    const float32x4x4_t d = vld4q_f32(l);
    const float32x4x4_t s = vld4q_f32(v);
    const float32x4_t w = vsubq_f32(pr.val[2], pr.val[0]);
    const float32x4_t h = vsubq_f32(pr.val[3], pr.val[1]);
    float32x4x4_t r;
    r.val[0] = vfmaq_f32(pr.val[0], vmulq_f32(d.val[0], w), s.val[0]);
    r.val[1] = vfmaq_f32(pr.val[1], vmulq_f32(d.val[1], h), s.val[1]);
    r.val[2] = vfmaq_f32(pr.val[2], vmulq_f32(d.val[2], w), s.val[2]);
    r.val[3] = vfmaq_f32(pr.val[3], vmulq_f32(d.val[3], h), s.val[3]);
    vst4q_f32(o, r);
  }
  static void One(const float* l, const float* p, const float* v, float* o) {
    const float pw = p[2] - p[0], ph = p[3] - p[1];
    // The product l * size is formed before the fused step, matching the order of operations in
    // Four.
    o[0] = std::fma(l[0] * pw, v[0], p[0]), o[1] = std::fma(l[1] * ph, v[1], p[1]);
    o[2] = std::fma(l[2] * pw, v[2], p[2]), o[3] = std::fma(l[3] * ph, v[3], p[3]);
  }
};

}  // namespace

// variance_data may be null here, because CornerEncoded leaves that parameter unread.
void decode_bbox_corner_variance_kernel(int batch_num, const float* loc_data,
                                        const float* prior_data, const float* variance_data,
                                        int num_priors, bool share_location, int, int,
                                        float* bbox_data) {
  DecodeBatches<CornerEncoded>(batch_num, loc_data, prior_data, variance_data, num_priors,
                               share_location, bbox_data);
}

// Despite the name, this routine applies the variances, so variance_data must hold four floats per
// prior. It is the one routine that keeps its tail on the calling thread.
void decode_bbox_corner_no_variance_kernel(int batch_num, const float* loc_data,
                                           const float* prior_data, const float* variance_data,
                                           int num_priors, bool share_location, int, int,
                                           float* bbox_data) {
  DecodeBatches<CornerWithVariance>(batch_num, loc_data, prior_data, variance_data, num_priors,
                                    share_location, bbox_data, /*serial_tail=*/true);
}

void decode_bbox_center_variance_kernel(int batch_num, const float* loc_data,
                                        const float* prior_data, const float* variance_data,
                                        int num_priors, bool share_location, int, int,
                                        float* bbox_data) {
  DecodeBatches<CentreEncoded>(batch_num, loc_data, prior_data, variance_data, num_priors,
                               share_location, bbox_data);
}

// Reads the variances four rows at a time through vld4q_f32, in the same order as the priors.
void decode_bbox_center_no_variance_kernel(int batch_num, const float* loc_data,
                                           const float* prior_data, const float* variance_data,
                                           int num_priors, bool share_location, int, int,
                                           float* bbox_data) {
  DecodeBatches<CentreWithVariance>(batch_num, loc_data, prior_data, variance_data, num_priors,
                                    share_location, bbox_data);
}

void decode_bbox_corner_size_variance_kernel(int batch_num, const float* loc_data,
                                             const float* prior_data, const float* variance_data,
                                             int num_priors, bool share_location, int, int,
                                             float* bbox_data) {
  DecodeBatches<CornerSizeEncoded>(batch_num, loc_data, prior_data, variance_data, num_priors,
                                   share_location, bbox_data);
}

void decode_bbox_corner_size_no_variance_kernel(int batch_num, const float* loc_data,
                                                const float* prior_data, const float* variance_data,
                                                int num_priors, bool share_location, int, int,
                                                float* bbox_data) {
  DecodeBatches<CornerSizeWithVariance>(batch_num, loc_data, prior_data, variance_data, num_priors,
                                        share_location, bbox_data);
}

void decode_bboxes(int batch_num, const float* loc_data, const float* prior_data,
                   std::string code_type, bool variance_encoded_in_target, int num_priors,
                   bool share_location, int num_loc_classes, int background_label_id,
                   float* bbox_data) {
  // With six priors the variances begin at float 24. The pointer is formed for every code type,
  // even where the chosen routine ignores it.
  const float* variance_data = prior_data + static_cast<int64_t>(num_priors) * 4;
  using Routine =
      void (*)(int, const float*, const float*, const float*, int, bool, int, int, float*);
  Routine routine = nullptr;
  // The match is exact and case-sensitive. A true variance_encoded_in_target selects the routine
  // that leaves the variances alone, since applying them again would scale the deltas twice.
  if (code_type == "corner") {
    routine = variance_encoded_in_target ? decode_bbox_corner_variance_kernel
                                         : decode_bbox_corner_no_variance_kernel;
  } else if (code_type == "center_size") {
    routine = variance_encoded_in_target ? decode_bbox_center_variance_kernel
                                         : decode_bbox_center_no_variance_kernel;
  } else if (code_type == "corner_size") {
    routine = variance_encoded_in_target ? decode_bbox_corner_size_variance_kernel
                                         : decode_bbox_corner_size_no_variance_kernel;
  }
  // Leaves before DecodeBatches is reached, so an unknown code type returns quietly even when
  // share_location is false.
  if (routine == nullptr) return;
  routine(batch_num, loc_data, prior_data, variance_data, num_priors, share_location,
          num_loc_classes, background_label_id, bbox_data);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
