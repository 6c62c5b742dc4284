// Packers of the fp32 GEMM: A into the packed-A format, B into the panels of
// the tile kernels.
#include <cmath>
#include <cstring>

#include "backends/arm/math/common/neon_transpose.h"
#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/gemm/sgemm_tiles.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// rows[r] = row first + r of `in` (row stride ldin) from column k0, for
// r < n; null for the rows from `end` on.
inline void RowPointers(const float* in, int ldin, int k0, int first, int end, int n,
                        const float** rows) {
  for (int r = 0; r < n; ++r) {
    const int row = first + r;
    // The null entry is what later turns a missing row into zeros, so no address past the last row
    // is formed. The row index is widened before the multiply, which keeps large strides from
    // overflowing int.
    rows[r] = row < end ? in + static_cast<int64_t>(row) * ldin + k0 : nullptr;
  }
}

// Interleaves n source rows (n <= 12) of K floats: out[k * n + r] = rows[r][k]
// for k in [0, K). Values are multiplied by alpha when scale is set; a null
// row gives +0.
void InterleaveRows(const float* const* rows, int n, int K, float* out, bool scale, float alpha) {
  const float32x4_t zero = vdupq_n_f32(0.f);
  const float32x4_t valpha = vdupq_n_f32(alpha);
  // Rows go through the 4x4 transpose in fours, and whatever is left goes one by one. With n = 6
  // there is one group, and rows 4 and 5 take the scalar loop; n = 4, 8 or 12 leaves none.
  const int groups = n / 4;
  int k = 0;
  for (; k + 4 <= K; k += 4) {
    float* o = out + static_cast<int64_t>(k) * n;
    for (int g = 0; g < groups; ++g) {
      float32x4_t v[4];
      for (int i = 0; i < 4; ++i) {
        const float* p = rows[4 * g + i];
        // The null test comes first, so a padding row is never loaded and alpha never touches its
        // zeros.
        v[i] = p == nullptr ? zero : scale ? vmulq_f32(vld1q_f32(p + k), valpha) : vld1q_f32(p + k);
      }
      Transpose4x4(v);
      // After the transpose v[i] holds column k + i of the group's four rows, so it lands in the
      // i-th run of n floats, at the group's slot 4 * g.
      for (int i = 0; i < 4; ++i) vst1q_f32(o + i * n + 4 * g, v[i]);
    }
    for (int r = 4 * groups; r < n; ++r) {
      const float* p = rows[r];
      for (int i = 0; i < 4; ++i) {
        o[i * n + r] = p == nullptr ? 0.f : scale ? alpha * p[k + i] : p[k + i];
      }
    }
  }
  // Columns left when K is not a multiple of 4: K = 10 handles 0 to 7 above, then 8 and 9 here.
  for (; k < K; ++k) {
    float* o = out + static_cast<int64_t>(k) * n;
    for (int r = 0; r < n; ++r) {
      const float* p = rows[r];
      o[r] = p == nullptr ? 0.f : scale ? alpha * p[k] : p[k];
    }
  }
}

// n consecutive floats of src (times alpha when scale), then zeros up to
// width, into dst.
inline void CopyPadded(float* dst, const float* src, int n, int width, bool scale, float alpha) {
  // One index runs through the loops, each resuming where the last stopped. For n = 6 and width =
  // 8: one vector copy, two single floats, then two zeros. Nothing is read from src beyond n.
  int i = 0;
  if (scale) {
    const float32x4_t valpha = vdupq_n_f32(alpha);
    for (; i + 4 <= n; i += 4) vst1q_f32(dst + i, vmulq_f32(vld1q_f32(src + i), valpha));
    for (; i < n; ++i) dst[i] = alpha * src[i];
  } else {
    for (; i + 4 <= n; i += 4) vst1q_f32(dst + i, vld1q_f32(src + i));
    for (; i < n; ++i) dst[i] = src[i];
  }
  for (; i < width; ++i) dst[i] = 0.f;
}

// Runs row(k) for every k in [0, K) as work-sharing loops of the enclosing
// team: groups of four rows (claimed two at a time), then the remaining rows
// one per iteration. Ends with a barrier; outside a parallel region it runs
// on the calling thread.
template <typename Row>
void ForRowsInTeam(int K, Row row) {
  // For K = 10 this gives two groups (rows 0 to 7), then rows 8 and 9. The first loop needs no
  // barrier because the rows write to separate places; the barrier closing the second loop covers
  // both.
  const int groups = K / 4;
#pragma omp for schedule(dynamic, 2) nowait
  for (int g = 0; g < groups; ++g) {
    for (int i = 0; i < 4; ++i) row(4 * g + i);
  }
#pragma omp for schedule(static)
  for (int k = 4 * groups; k < K; ++k) row(k);
}

// Opens the team that the work-sharing loops of ForRowsInTeam bind to. Each thread works through
// its own copy of the callable, whose references still reach the caller's variables.
template <typename Row>
void ForRowsParallel(int K, Row row) {
#pragma omp parallel
  ForRowsInTeam(K, row);
}

// Runs row(k) for every k in [0, K) on the calling thread alone.
struct OnCallingThread {
  template <typename Row>
  void operator()(int K, Row row) const {
    // With no OpenMP construct here, one thread of a team can pack on its own while the others do
    // something else.
    for (int k = 0; k < K; ++k) row(k);
  }
};

// Shares the rows out over the enclosing team (ForRowsInTeam).
struct SharedByTeam {
  template <typename Row>
  void operator()(int K, Row row) const {
    // Every thread of the team has to make this call with the same K, as the loops inside are
    // work-sharing; on return all rows are done.
    ForRowsInTeam(K, row);
  }
};

// Zero-padded panel from plain B, its rows run by `rows`.
template <typename Rows>
void PackBPadded(float* out, const float* in, int ldin, int k0, int kmax, int nstart, int nmax,
                 int nb, Rows rows) {
  const int K = kmax - k0;
  const int W = nmax - nstart;
  // Rounded up, so a partial block gets a full slot: W = 20 with nb = 8 gives 3 blocks, the last
  // with 4 real columns and 4 zeros.
  const int blocks = (W + nb - 1) / nb;
  const int64_t block_stride = static_cast<int64_t>(nb) * K;
  // Row k fills its own nb floats in every block, so threads handling different rows never write
  // the same element.
  rows(K, [&](int k) {
    const float* src = in + static_cast<int64_t>(k0 + k) * ldin + nstart;
    float* dst = out + static_cast<int64_t>(nb) * k;
    for (int j = 0; j < blocks; ++j) {
      const int valid = W - j * nb < nb ? W - j * nb : nb;
      CopyPadded(dst + j * block_stride, src + j * nb, valid, nb, false, 1.f);
    }
  });
}

// Tail-split 12-column panel from plain B, its rows run by `rows`.
template <typename Rows>
void PackB12(float* out, const float* in, int ldin, int k0, int kmax, int nstart, int nmax,
             Rows rows) {
  const int K = kmax - k0;
  const int W = nmax - nstart;
  // W = 23 splits into one block of 12, two of 4 and 3 single columns. Since 12 is a multiple of
  // 4, W % 4 is exactly what the quads leave over. pack_b_12_trans must split the same way,
  // because both fill the same panel format.
  const int full = W / 12;
  const int quads = W % 12 / 4;
  const int singles = W % 4;
  // For W = 23 the quads start at 12 * K and the singles at 20 * K, so the parts adjoin and end at
  // 23 * K.
  float* quad_base = out + static_cast<int64_t>(full) * 12 * K;
  float* single_base = quad_base + static_cast<int64_t>(quads) * 4 * K;
  rows(K, [&](int k) {
    const float* src = in + static_cast<int64_t>(k0 + k) * ldin + nstart;
    for (int j = 0; j < full; ++j) {
      float* dst = out + static_cast<int64_t>(j) * 12 * K + 12 * k;
      vst1q_f32(dst, vld1q_f32(src));
      vst1q_f32(dst + 4, vld1q_f32(src + 4));
      vst1q_f32(dst + 8, vld1q_f32(src + 8));
      src += 12;
    }
    for (int q = 0; q < quads; ++q) {
      vst1q_f32(quad_base + static_cast<int64_t>(q) * 4 * K + 4 * k, vld1q_f32(src));
      src += 4;
    }
    // src now points at the first single column. Each one is a run of K floats, so row k adds one
    // float to each run.
    for (int s = 0; s < singles; ++s) single_base[static_cast<int64_t>(s) * K + k] = src[s];
  });
}

// Zero-padded panel from transposed B, on the calling thread.
void PackBPaddedTrans(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                      int nmax, int nb) {
  const int K = kmax - k0;
  const int W = nmax - nstart;
  const int blocks = (W + nb - 1) / nb;
  const float* rows[12];
  for (int j = 0; j < blocks; ++j) {
    // A column of op(B) is a row of the storage here, so a block is interleaved just like a block
    // of plain A. Columns from nmax on become null rows and therefore zeros.
    RowPointers(in, ldin, k0, nstart + j * nb, nmax, nb, rows);
    InterleaveRows(rows, nb, K, out + static_cast<int64_t>(j) * nb * K, false, 1.f);
  }
}

}  // namespace

void prepack_a(float* out, const float* in, float alpha, int ldin, int m0, int mmax, int k0,
               int kmax, bool is_trans, Context<TargetType::kARM>* ctx) {
  // The block height follows mmax, not the number of rows: m0 = 4 and mmax = 8 pack one block of 8
  // whose last 4 rows are zero.
  const int h = sgemm_hblock(mmax);
  const int K = kmax - k0;
  const int blocks = (mmax - m0 + h - 1) / h;
  const bool scale = std::fabs(alpha - 1.f) > 1e-8f;
  const int64_t block_size = static_cast<int64_t>(h) * K;
  // An empty range returns before any team is forked and leaves out untouched.
  if (blocks <= 0 || K <= 0) return;
  if (!is_trans) {
#pragma omp parallel for schedule(static)
    // Blocks occupy separate ranges of out, and the pointer array is local to the iteration, so
    // threads share nothing they write.
    for (int b = 0; b < blocks; ++b) {
      const float* rows[8];
      RowPointers(in, ldin, k0, m0 + b * h, mmax, h, rows);
      InterleaveRows(rows, h, K, out + b * block_size, scale, alpha);
    }
    return;
  }
  // Transposed: row k of the storage holds, for every block, its h values.
  auto pack_k = [&](int k) {
    const float* src = in + static_cast<int64_t>(k0 + k) * ldin + m0;
    for (int b = 0; b < blocks; ++b) {
      const int valid = mmax - m0 - b * h < h ? mmax - m0 - b * h : h;
      CopyPadded(out + b * block_size + static_cast<int64_t>(h) * k, src + b * h, valid, h,
                 scale, alpha);
    }
  };
  // The work is split over k rather than over blocks, so each storage row is read once, in
  // sequence, by one thread.
  ForRowsParallel(K, pack_k);
}

void prepack_a_tensor(TensorZent* tout, const TensorZent& tin, float alpha, int m, int k,
                      int group, bool is_trans, Context<TargetType::kARM>* ctx) {
  const int64_t group_size = sgemm_packed_group_size(m, k);
  // The tensor only grows; a larger one keeps its shape. With m = 6 and k = 5 a group packs 40
  // floats and the next starts at 48.
  if (tout->numel() < group * group_size) tout->Resize({group * group_size});
  const float* src = tin.data<float>();
  for (int g = 0; g < group; ++g) {
    float* dst = tout->mutable_data<float>();
    // Groups run one after another, each call forking its own team. The stride passed assumes
    // dense source matrices.
    prepack_a(dst + g * group_size, src + static_cast<int64_t>(g) * m * k, alpha,
              is_trans ? m : k, 0, m, 0, k, is_trans, ctx);
  }
}

void pack_b_8(float* out, const float* in, int ldin, int k0, int kmax, int nstart, int nmax) {
#pragma omp parallel
  PackBPadded(out, in, ldin, k0, kmax, nstart, nmax, 8, SharedByTeam());
}
void pack_b_6(float* out, const float* in, int ldin, int k0, int kmax, int nstart, int nmax) {
#pragma omp parallel
  PackBPadded(out, in, ldin, k0, kmax, nstart, nmax, 6, SharedByTeam());
}
void pack_b_8_trans(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                    int nmax) {
  PackBPaddedTrans(out, in, ldin, k0, kmax, nstart, nmax, 8);
}
void pack_b_6_trans(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                    int nmax) {
  PackBPaddedTrans(out, in, ldin, k0, kmax, nstart, nmax, 6);
}
void pack_b_12(float* out, const float* in, int ldin, int k0, int kmax, int nstart, int nmax) {
#pragma omp parallel
  pack_b_12_in_team(out, in, ldin, k0, kmax, nstart, nmax);
}

// To be called by all threads of a team; the closing barrier means any of them may read the whole
// panel on return.
void pack_b_8_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                      int nmax) {
  PackBPadded(out, in, ldin, k0, kmax, nstart, nmax, 8, SharedByTeam());
}
void pack_b_6_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                      int nmax) {
  PackBPadded(out, in, ldin, k0, kmax, nstart, nmax, 6, SharedByTeam());
}
void pack_b_8_trans_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                            int nmax) {
#pragma omp single
  // One thread packs while the rest wait at the barrier that ends the single construct. RunPath
  // counts on that barrier, both for the finished panel and for the shares reset just before.
  PackBPaddedTrans(out, in, ldin, k0, kmax, nstart, nmax, 8);
}
void pack_b_6_trans_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                            int nmax) {
#pragma omp single
  PackBPaddedTrans(out, in, ldin, k0, kmax, nstart, nmax, 6);
}
void pack_b_12_trans_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                             int nmax) {
#pragma omp single
  pack_b_12_trans(out, in, ldin, k0, kmax, nstart, nmax);
}

void pack_b_12_in_team(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                       int nmax) {
  PackB12(out, in, ldin, k0, kmax, nstart, nmax, SharedByTeam());
}

// Contains no barrier, so threads may call it with different column ranges and a different number
// of times, as RunPath does for chunks claimed by each thread.
void pack_b_8_alone(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                    int nmax) {
  PackBPadded(out, in, ldin, k0, kmax, nstart, nmax, 8, OnCallingThread());
}
void pack_b_6_alone(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                    int nmax) {
  PackBPadded(out, in, ldin, k0, kmax, nstart, nmax, 6, OnCallingThread());
}
void pack_b_12_alone(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                     int nmax) {
  PackB12(out, in, ldin, k0, kmax, nstart, nmax, OnCallingThread());
}

void pack_b_12_trans(float* out, const float* in, int ldin, int k0, int kmax, int nstart,
                     int nmax) {
  const int K = kmax - k0;
  const int W = nmax - nstart;
  const int full = W / 12;
  const int quads = W % 12 / 4;
  const int singles = W % 4;
  const float* rows[12];
  int n = nstart;
  for (int j = 0; j < full; ++j, n += 12) {
    // Full blocks end at or before nmax, so none of these pointers is null and the panel holds no
    // padding.
    RowPointers(in, ldin, k0, n, nmax, 12, rows);
    InterleaveRows(rows, 12, K, out, false, 1.f);
    out += static_cast<int64_t>(12) * K;
  }
  for (int q = 0; q < quads; ++q, n += 4) {
    RowPointers(in, ldin, k0, n, nmax, 4, rows);
    InterleaveRows(rows, 4, K, out, false, 1.f);
    out += static_cast<int64_t>(4) * K;
  }
  for (int s = 0; s < singles; ++s, ++n) {
    // A single column of op(B) already lies contiguous in the storage, so a plain copy of K floats
    // is enough.
    std::memcpy(out, in + static_cast<int64_t>(n) * ldin + k0, sizeof(float) * K);
    out += K;
  }
}

}  // namespace zent
}  // namespace morvik
