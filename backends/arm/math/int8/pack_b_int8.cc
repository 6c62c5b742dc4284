/*
 * Rearranges a range of B into panels that keep the four depth values of a k-group close together,
 * from either storage order. The dot-product packers walk one chunk list and move a single output
 * pointer along it, so a chunk's place depends on the widths before it. The widening packers work
 * out each destination from block and group indices, which lets threads write separate bytes in
 * any order. Missing depths and columns come out as zeros.
 */
#include "backends/arm/math/int8/pack_b_int8.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "backends/arm/math/int8/int8_pack_steps.h"

namespace morvik {
namespace zent {
namespace {

using int8_pack::RoundUp;

// The dot-product chunks of `len` columns: {first column, width, real}.
struct Chunk {
  int c0;
  int w;
  int real;
};
std::vector<Chunk> DotChunks(int len) {
  std::vector<Chunk> chunks;
  int c = 0;
  for (; c + 12 <= len; c += 12) chunks.push_back({c, 12, 12});
  int rem = len - c;
  // At most 11 columns are left here, and at most 3 once a chunk of 8 is taken, so a chunk of 8 is
  // never followed by a full chunk of 4. For len = 23 the chunks are {0, 12, 12}, {12, 8, 8} and
  // {20, 4, 3}.
  if (rem >= 8) {
    chunks.push_back({c, 8, 8});
    c += 8;
    rem -= 8;
  }
  if (rem >= 4) {
    chunks.push_back({c, 4, 4});
    c += 4;
    rem -= 4;
  }
  if (rem > 0) chunks.push_back({c, 4, rem});
  return chunks;
}

}  // namespace

void pack_b_int8_dot(int8_t* out, const int8_t* in, int ldin, int k0, int kmax, int nstart,
                     int nmax) {
  const int len = nmax - nstart;
  const int k_len = kmax - k0;
  const int groups = RoundUp(std::max(k_len, 0), 4) / 4;
  static const int8_t kZero[16] = {0};
  int8_t* dst = out;
  for (const Chunk& ch : DotChunks(len)) {
    for (int g = 0; g < groups; ++g) {
      const int8_t* rows[4];
      for (int t = 0; t < 4; ++t) {
        const int d = 4 * g + t;
        // The column offset goes into real rows only; kZero is used from its start, and its 16
        // bytes cover the widest chunk, 12 columns.
        rows[t] = d < k_len ? in + static_cast<int64_t>(k0 + d) * ldin + nstart + ch.c0 : kZero;
      }
      int8_pack::WordsGroupFromDepth(dst + 4 * ch.w * g, rows, ch.real, ch.w);
    }
    dst += static_cast<int64_t>(4) * ch.w * groups;
  }
}

void pack_b_int8_dot_trans(int8_t* out, const int8_t* in, int ldin, int k0, int kmax, int nstart,
                           int nmax) {
  const int len = nmax - nstart;
  const int k_len = std::max(kmax - k0, 0);
  const int k_round = RoundUp(k_len, 4);
  const std::vector<int8_t> zero(static_cast<size_t>(k_round) + 16, 0);
  int8_t* dst = out;
  for (const Chunk& ch : DotChunks(len)) {
    const int8_t* items[12];
    for (int j = 0; j < ch.w; ++j) {
      items[j] = j < ch.real ? in + static_cast<int64_t>(nstart + ch.c0 + j) * ldin + k0
                             : zero.data();
    }
    int8_pack::PackWordsFromItems(dst, items, ch.w, k_len);
    dst += static_cast<int64_t>(ch.w) * k_round;
  }
}

void pack_b_int8_plain(int8_t* out, const int8_t* in, int ldin, int k0, int kmax, int nstart,
                       int nmax, const int8_t* zero) {
  const int len = nmax - nstart;
  const int k_len = std::max(kmax - k0, 0);
  const int k_round = RoundUp(k_len, 4);
  const int groups = k_round / 4;
  const int blocks = (len + 15) / 16;
  const int64_t block_bytes = 16 * static_cast<int64_t>(k_round);
#pragma omp parallel for schedule(static)
  // Threads split the k-groups, each group owning 64 bytes in every block: with k_round = 8, group
  // 1 writes at bytes 64 and 192.
  for (int g = 0; g < groups; ++g) {
    const int8_t* rows[4];
    bool real_row[4];
    for (int t = 0; t < 4; ++t) {
      const int d = 4 * g + t;
      real_row[t] = d < k_len;
      rows[t] = real_row[t] ? in + static_cast<int64_t>(k0 + d) * ldin + nstart : zero;
    }
    for (int b = 0; b < blocks; ++b) {
      int8_t* dst = out + b * block_bytes + 64 * g;
      const int real = std::min(16, len - 16 * b);
      const int8_t* at[4];
      for (int t = 0; t < 4; ++t) at[t] = real_row[t] ? rows[t] + 16 * b : zero;
      if (real == 16) {
        int8_pack::PairsGroup16FromDepth(dst, at, 16);
        continue;
      }
      for (int s = 0; s < 4; ++s) {
        // With real = 6 the sub-blocks get 4, 2, 0 and 0 real columns; a count of 0 writes zeros
        // without reading B.
        const int sub_real = std::max(0, std::min(4, real - 4 * s));
        const int8_t* sub[4];
        for (int t = 0; t < 4; ++t) sub[t] = real_row[t] ? at[t] + 4 * s : zero;
        int8_pack::PairsGroupFromDepth(dst + 16 * s, sub, sub_real);
      }
    }
  }
}

void pack_b_int8_plain_trans(int8_t* out, const int8_t* in, int ldin, int k0, int kmax,
                             int nstart, int nmax, const int8_t* zero) {
  const int len = nmax - nstart;
  const int k_len = std::max(kmax - k0, 0);
  const int k_round = RoundUp(k_len, 4);
  const int subs = 4 * ((len + 15) / 16);
  const int64_t block_bytes = 16 * static_cast<int64_t>(k_round);
#pragma omp parallel for schedule(static)
  for (int i = 0; i < subs; ++i) {
    const int b = i / 4;
    const int s = i % 4;
    const int8_t* items[4];
    for (int j = 0; j < 4; ++j) {
      const int col = 16 * b + 4 * s + j;
      items[j] = col < len ? in + static_cast<int64_t>(nstart + col) * ldin + k0 : zero;
    }
    // The stride of 64 steps over the other three sub-blocks of the k-group. Sub-block i = 5 holds
    // columns 20 to 23 (b = 1, s = 1) and starts at block_bytes + 16.
    int8_pack::PackPairsFromItems(out + b * block_bytes + 16 * s, items, k_len, 64);
  }
}

}  // namespace zent
}  // namespace morvik
