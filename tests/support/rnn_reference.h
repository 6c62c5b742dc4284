// A plain double-precision reference of the stacked rnn layer: every
// sequence, direction and step on its own, no masks. Sequence n runs over
// its first min(len_n, T) time steps (all T without lengths), forwards from
// time 0 or backwards from its last valid time; its other outputs are 0 and
// its final state is the one after its last valid step. Gate rows: LSTM
// [i, f, c~, o], GRU [r, u, c~] with b_hn inside r * (h W_hn^T + b_hn).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace test {

struct RefRnnArgs {
  bool lstm = true;
  int layers = 1, directions = 1;
  int64_t steps = 0, batch = 0, input = 0, hidden = 0;
};

// The model's WeightList as vectors: all weights (W_ih, W_hh per layer and
// direction), then all biases (b_ih, b_hh), as the operator receives them.
struct RefRnnResult {
  std::vector<double> out;     // [T, N, D * H]
  std::vector<double> last_h;  // [L * D, N, H]
  std::vector<double> last_c;  // LSTM only
};

inline double RefSigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

inline RefRnnResult RefRnn(const RefRnnArgs& a, const std::vector<float>& x,
                           const std::vector<std::vector<float>>& weights,
                           const std::vector<float>& h0, const std::vector<float>& c0,
                           const std::vector<int32_t>& lengths) {
  const int64_t T = a.steps, N = a.batch, H = a.hidden, D = a.directions;
  const int64_t G = (a.lstm ? 4 : 3) * H, blocks = a.layers * D;
  std::vector<double> in(x.begin(), x.end());
  int64_t width = a.input;
  RefRnnResult r;
  r.last_h.assign(blocks * N * H, 0.0);
  if (a.lstm) r.last_c.assign(blocks * N * H, 0.0);
  for (int l = 0; l < a.layers; ++l) {
    std::vector<double> out(T * N * D * H, 0.0);
    for (int64_t d = 0; d < D; ++d) {
      const int64_t k = l * D + d;
      const std::vector<float>& w_ih = weights[2 * k];
      const std::vector<float>& w_hh = weights[2 * k + 1];
      const std::vector<float>& b_ih = weights[2 * blocks + 2 * k];
      const std::vector<float>& b_hh = weights[2 * blocks + 2 * k + 1];
      for (int64_t n = 0; n < N; ++n) {
        std::vector<double> h(h0.begin() + (k * N + n) * H, h0.begin() + (k * N + n + 1) * H);
        std::vector<double> c(H, 0.0);
        if (a.lstm) c.assign(c0.begin() + (k * N + n) * H, c0.begin() + (k * N + n + 1) * H);
        const int64_t len = lengths.empty() ? T : std::min<int64_t>(lengths[n], T);
        for (int64_t s = 0; s < len; ++s) {
          const int64_t t = d == 0 ? s : len - 1 - s;
          const double* xt = in.data() + (t * N + n) * width;
          std::vector<double> gx(G), gh(G);
          for (int64_t g = 0; g < G; ++g) {
            double sx = b_ih[g], sh = b_hh[g];
            for (int64_t i = 0; i < width; ++i) sx += xt[i] * w_ih[g * width + i];
            for (int64_t i = 0; i < H; ++i) sh += h[i] * w_hh[g * H + i];
            gx[g] = sx;
            gh[g] = sh;
          }
          for (int64_t j = 0; j < H; ++j) {
            if (a.lstm) {
              const double ig = RefSigmoid(gx[j] + gh[j]);
              const double fg = RefSigmoid(gx[H + j] + gh[H + j]);
              const double cand = std::tanh(gx[2 * H + j] + gh[2 * H + j]);
              const double og = RefSigmoid(gx[3 * H + j] + gh[3 * H + j]);
              c[j] = fg * c[j] + ig * cand;
              gh[j] = og * std::tanh(c[j]);  // the new h, kept apart until the row is done
            } else {
              const double rg = RefSigmoid(gx[j] + gh[j]);
              const double ug = RefSigmoid(gx[H + j] + gh[H + j]);
              const double cand = std::tanh(gx[2 * H + j] + rg * gh[2 * H + j]);
              gh[j] = ug * h[j] + (1 - ug) * cand;
            }
          }
          for (int64_t j = 0; j < H; ++j) {
            h[j] = gh[j];
            out[(t * N + n) * D * H + d * H + j] = h[j];
          }
        }
        std::copy(h.begin(), h.end(), r.last_h.begin() + (k * N + n) * H);
        if (a.lstm) std::copy(c.begin(), c.end(), r.last_c.begin() + (k * N + n) * H);
      }
    }
    in = out;
    width = D * H;
  }
  r.out = in;
  return r;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
