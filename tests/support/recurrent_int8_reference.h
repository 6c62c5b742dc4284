// A plain reference of the int8 recurrent kernels, step by step from the
// kernel's own previous states (so that the quantisation sees exactly the
// floats the kernel quantised): each step's hidden product quantises the
// states of the sequences active at that step as one block, as
// quantize_rows_dynamic does in float, multiplies by the int8 weight and
// scales column j by weight scale j.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "tests/support/rnn_reference.h"

namespace morvik {
namespace zent {
namespace test {

// The block quantisation of the kernels, in float as they do it.
struct Quantised {
  std::vector<int> q;
  float scale = 0.f;
};
inline Quantised QuantiseBlock(const std::vector<float>& v, int bits, bool reciprocal) {
  float absmax = 0.f;
  for (float x : v) absmax = std::max(absmax, std::fabs(x));
  const float m = static_cast<float>((1 << (bits - 1)) - 1);
  Quantised r;
  r.q.assign(v.size(), 0);
  r.scale = reciprocal ? absmax * (1.f / m) : absmax / m;
  if (absmax == 0.f) return r;
  const float inv = 1.f / r.scale;
  for (size_t i = 0; i < v.size(); ++i) r.q[i] = static_cast<int>(std::round(v[i] * inv));
  return r;
}

// sum_k q[row k] * w[k][j] * scale * ws[j] for the block's `row`.
inline double BlockProduct(const Quantised& b, size_t row, int f, const std::vector<int8_t>& w,
                           int64_t w_offset, int w_cols, int col, const std::vector<float>& ws,
                           int ws_col) {
  double sum = 0;
  for (int k = 0; k < f; ++k) sum += b.q[row * f + k] * w[w_offset + k * w_cols + col];
  return sum * b.scale * ws[ws_col];
}

struct RefSequences {
  std::vector<uint64_t> lod;
  bool reverse;
  int64_t Len(size_t s) const { return static_cast<int64_t>(lod[s + 1] - lod[s]); }
  // The row of sequence s at its step t.
  int64_t Row(size_t s, int64_t t) const {
    return static_cast<int64_t>(lod[s]) + (reverse ? Len(s) - 1 - t : t);
  }
  int64_t MaxLen() const {
    int64_t m = 0;
    for (size_t s = 0; s + 1 < lod.size(); ++s) m = std::max(m, Len(s));
    return m;
  }
};

inline std::vector<float> RowOf(const std::vector<float>& m, int64_t row, int width) {
  return std::vector<float>(m.begin() + row * width, m.begin() + (row + 1) * width);
}

struct RefLstmInt8Args {
  int frame;
  bool reverse, peepholes, initial;
  int bits;
};

// The LSTM (gates [candidate, input, forget, output], sigmoid gates, tanh
// candidate and cell; peepholes after the 4F biases) over the projected
// rows `in` with one LoD level; got_h and got_c are the kernel's Hidden and
// Cell, from which every step after the first starts.
inline void RefLstmInt8Steps(const std::vector<float>& in, const std::vector<uint64_t>& lod,
                             const std::vector<int8_t>& w, const std::vector<float>& ws,
                             const std::vector<float>& bias, const std::vector<float>& h0,
                             const std::vector<float>& c0, const std::vector<float>& got_h,
                             const std::vector<float>& got_c, const RefLstmInt8Args& a,
                             std::vector<double>* want_h, std::vector<double>* want_c) {
  want_h->assign(got_h.size(), 0.0);
  want_c->assign(got_c.size(), 0.0);
  const RefSequences seq{lod, a.reverse};
  const size_t seqs = lod.size() - 1;
  const int f = a.frame;
  const bool peepholes = a.peepholes;
  for (int64_t t = 0; t < seq.MaxLen(); ++t) {
    std::vector<size_t> active;
    std::vector<float> prev_h, prev_c;
    for (size_t s = 0; s < seqs; ++s) {
      if (seq.Len(s) <= t) continue;
      active.push_back(s);
      const bool first = t == 0;
      const std::vector<float> zero(f, 0.f);
      const std::vector<float> h =
          first ? (a.initial ? RowOf(h0, s, f) : zero) : RowOf(got_h, seq.Row(s, t - 1), f);
      const std::vector<float> cc =
          first ? (a.initial ? RowOf(c0, s, f) : zero) : RowOf(got_c, seq.Row(s, t - 1), f);
      prev_h.insert(prev_h.end(), h.begin(), h.end());
      prev_c.insert(prev_c.end(), cc.begin(), cc.end());
    }
    const bool has_prev = t > 0 || a.initial;
    const Quantised qh = QuantiseBlock(prev_h, a.bits, true);
    for (size_t a = 0; a < active.size(); ++a) {
      const int64_t row = seq.Row(active[a], t);
      double g[4][16];
      for (int chunk = 0; chunk < 4; ++chunk) {
        for (int j = 0; j < f; ++j) {
          const int col = chunk * f + j;
          g[chunk][j] = in[row * 4 * f + col] + bias[col];
          if (has_prev) g[chunk][j] += BlockProduct(qh, a, f, w, 0, 4 * f, col, ws, col);
        }
      }
      for (int j = 0; j < f; ++j) {
        const double cp = prev_c[a * f + j];
        const double pi = peepholes ? bias[4 * f + j] : 0, pf = peepholes ? bias[5 * f + j] : 0;
        const double po = peepholes ? bias[6 * f + j] : 0;
        const double cand = std::tanh(g[0][j]);
        const double i = RefSigmoid(g[1][j] + cp * pi), fg = RefSigmoid(g[2][j] + cp * pf);
        const double cn = cand * i + cp * fg;
        const double o = RefSigmoid(g[3][j] + cn * po);
        (*want_c)[row * f + j] = cn;
        (*want_h)[row * f + j] = o * std::tanh(cn);
      }
    }
  }
}

struct RefGruInt8Args {
  int frame;
  bool reverse, initial;
  int bits;
};

// The GRU (gates [update, reset, candidate], sigmoid gates, tanh candidate,
// the 3F biases added to the projected rows `in`) with one LoD level.
// got_h is the kernel's Hidden, from which every step after the first
// starts; got_reset its BatchResetHiddenPrev, whose batch row r belongs to
// source row batch_index[r] (BatchGate's second LoD level), and whose block
// the candidate's product quantises. want_reset gets r * h in batch order.
inline void RefGruInt8Steps(const std::vector<float>& in, const std::vector<uint64_t>& lod,
                            const std::vector<int8_t>& w, const std::vector<float>& ws,
                            const std::vector<float>& bias, const std::vector<float>& h0,
                            const std::vector<float>& got_h, const std::vector<float>& got_reset,
                            const std::vector<uint64_t>& batch_index, const RefGruInt8Args& a,
                            std::vector<double>* want_h, std::vector<double>* want_reset) {
  const RefSequences seq{lod, a.reverse};
  const size_t seqs = lod.size() - 1;
  const int f = a.frame;
  std::map<int64_t, int64_t> batch_row;  // source row -> batch row
  for (size_t r = 0; r < batch_index.size(); ++r) {
    batch_row[static_cast<int64_t>(batch_index[r])] = static_cast<int64_t>(r);
  }
  want_h->assign(got_h.size(), 0.0);
  want_reset->assign(got_reset.size(), 0.0);
  for (int64_t t = 0; t < seq.MaxLen(); ++t) {
    std::vector<size_t> active;
    std::vector<float> prev, prev_reset;
    for (size_t s = 0; s < seqs; ++s) {
      if (seq.Len(s) <= t) continue;
      active.push_back(s);
      const std::vector<float> h = t == 0 ? (a.initial ? RowOf(h0, s, f) : std::vector<float>(f))
                                          : RowOf(got_h, seq.Row(s, t - 1), f);
      prev.insert(prev.end(), h.begin(), h.end());
      const std::vector<float> rh = RowOf(got_reset, batch_row[seq.Row(s, t)], f);
      prev_reset.insert(prev_reset.end(), rh.begin(), rh.end());
    }
    const bool has_prev = t > 0 || a.initial;
    const Quantised qh = QuantiseBlock(prev, a.bits, false);
    const Quantised qr = QuantiseBlock(prev_reset, a.bits, false);
    for (size_t k = 0; k < active.size(); ++k) {
      const int64_t row = seq.Row(active[k], t);
      for (int j = 0; j < f; ++j) {
        double xu = in[row * 3 * f + j] + bias[j];
        double xr = in[row * 3 * f + f + j] + bias[f + j];
        double xc = in[row * 3 * f + 2 * f + j] + bias[2 * f + j];
        if (has_prev) {
          xu += BlockProduct(qh, k, f, w, 0, 2 * f, j, ws, j);
          xr += BlockProduct(qh, k, f, w, 0, 2 * f, f + j, ws, f + j);
          xc += BlockProduct(qr, k, f, w, 2 * f * f, f, j, ws, 2 * f + j);
        }
        const double u = RefSigmoid(xu), r = RefSigmoid(xr), cand = std::tanh(xc);
        const double h = has_prev ? prev[k * f + j] : 0.0;
        (*want_reset)[batch_row[row] * f + j] = r * h;
        (*want_h)[row * f + j] = (1 - u) * h + u * cand;
      }
    }
  }
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
