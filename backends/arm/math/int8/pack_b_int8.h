// B panels of the int8 GEMM: depth [k0, kmax) and columns [nstart, nmax)
// of B, where B(k, n) is in[k * ldin + n] (plain) or in[n * ldin + k]
// (_trans). K_round = (kmax - k0) rounded up to 4; len = nmax - nstart.
//
//   dot product: chunks of 12 columns, then one of 8 and one of 4 while the
//   rest allows, then one of 4 holding the last 1 to 3; a chunk of width w
//   holds K_round / 4 k-groups of 4 * w bytes, column j's four depth values
//   at 4j. round_up(len, 4) * K_round bytes.
//   widening: blocks of 16 columns, 16 * K_round bytes apart; per k-group
//   64 bytes, four sub-blocks of 4 columns at 16 * s: their (4g, 4g+1)
//   pairs, then their (4g+2, 4g+3) pairs. round_up(len, 16) * K_round bytes.
//
// Depth past kmax and columns past nmax are 0. The dot-product packers run
// on the calling thread, the widening ones fork OpenMP threads; `zero` is
// a row of at least max(16, len, round_up(kmax - k0, 16)) zero bytes.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {

// Panel bytes of `len` columns and depth K.
inline int64_t int8_panel_size(bool dot, int len, int K) {
  const int64_t cols = dot ? (len + 3) / 4 * 4 : (len + 15) / 16 * 16;
  return cols * ((static_cast<int64_t>(K) + 3) / 4 * 4);
}

void pack_b_int8_dot(int8_t* out, const int8_t* in, int ldin, int k0, int kmax, int nstart,
                     int nmax);
void pack_b_int8_dot_trans(int8_t* out, const int8_t* in, int ldin, int k0, int kmax, int nstart,
                           int nmax);
void pack_b_int8_plain(int8_t* out, const int8_t* in, int ldin, int k0, int kmax, int nstart,
                       int nmax, const int8_t* zero);
void pack_b_int8_plain_trans(int8_t* out, const int8_t* in, int ldin, int k0, int kmax,
                             int nstart, int nmax, const int8_t* zero);

}  // namespace zent
}  // namespace morvik
