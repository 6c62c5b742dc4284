// Plain double-precision GRU and LSTM recurrences over LoD sequences, one
// sequence and one step at a time, for the recurrent kernel and model tests.
// Inputs are the projected rows; each sequence starts from its row of h0
// (c0), or from zeros when those are empty, and runs backwards with reverse.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "api/morvik_activation.h"

namespace morvik {
namespace zent {
namespace test {

inline double RefRecurrentAct(double x, ActivationType code) {
  switch (code) {
    case ActivationType::kRelu:
      return std::max(x, 0.0);
    case ActivationType::kSigmoid:
    case ActivationType::kSigmoidV2:
      return 1.0 / (1.0 + std::exp(-x));
    case ActivationType::kTanh:
    case ActivationType::kTanhV2:
      return std::tanh(x);
    default:
      return x;
  }
}

struct RefGruArgs {
  int frame;
  ActivationType node, gate;
  bool origin_mode, reverse;
};

// One GRU step: x the projected row (3F, bias included), w F x 3F, h the
// previous state (F), returns the new state.
inline std::vector<double> RefGruStep(const double* x, const std::vector<float>& w,
                                      const std::vector<double>& h, const RefGruArgs& a) {
  const int f = a.frame;
  std::vector<double> u(f), r(f), rh(f), out(f);
  for (int j = 0; j < f; ++j) {
    double xu = x[j], xr = x[f + j];
    for (int k = 0; k < f; ++k) {
      xu += h[k] * w[k * 2 * f + j];
      xr += h[k] * w[k * 2 * f + f + j];
    }
    u[j] = RefRecurrentAct(xu, a.gate);
    r[j] = RefRecurrentAct(xr, a.gate);
    rh[j] = r[j] * h[j];
  }
  for (int j = 0; j < f; ++j) {
    double xc = x[2 * f + j];
    for (int k = 0; k < f; ++k) xc += rh[k] * w[2 * f * f + k * f + j];
    const double c = RefRecurrentAct(xc, a.node);
    out[j] = a.origin_mode ? u[j] * h[j] + (1 - u[j]) * c : (1 - u[j]) * h[j] + u[j] * c;
  }
  return out;
}

// The GRU's hidden state of every input row, in the input's row order.
inline std::vector<double> RefGruSequences(const std::vector<float>& input,
                                           const std::vector<uint64_t>& offsets,
                                           const std::vector<float>& weight,
                                           const std::vector<float>& bias,
                                           const std::vector<float>& h0, const RefGruArgs& a) {
  const int f = a.frame;
  std::vector<double> hidden(input.size() / 3);
  for (size_t s = 0; s + 1 < offsets.size(); ++s) {
    std::vector<double> h(f, 0.0);
    if (!h0.empty()) h.assign(h0.begin() + s * f, h0.begin() + (s + 1) * f);
    const int64_t len = static_cast<int64_t>(offsets[s + 1] - offsets[s]);
    for (int64_t t = 0; t < len; ++t) {
      const int64_t row = static_cast<int64_t>(offsets[s]) + (a.reverse ? len - 1 - t : t);
      std::vector<double> x(3 * f);
      for (int j = 0; j < 3 * f; ++j) {
        x[j] = input[row * 3 * f + j] + (bias.empty() ? 0.0 : bias[j]);
      }
      h = RefGruStep(x.data(), weight, h, a);
      std::copy(h.begin(), h.end(), hidden.begin() + row * f);
    }
  }
  return hidden;
}

struct RefLstmArgs {
  int frame;
  ActivationType candidate, gate, cell;
  bool peepholes, reverse;
};

struct RefLstmResult {
  std::vector<double> hidden, cell;
};

// The LSTM's hidden and cell states of every input row [R, 4F] (chunks
// candidate, input, forget, output), in the input's row order; bias holds
// 4F values, then 3F peephole weights with peepholes.
inline RefLstmResult RefLstmSequences(const std::vector<float>& input,
                                      const std::vector<uint64_t>& offsets,
                                      const std::vector<float>& weight,
                                      const std::vector<float>& bias,
                                      const std::vector<float>& h0, const std::vector<float>& c0,
                                      const RefLstmArgs& a) {
  const int f = a.frame;
  RefLstmResult r{std::vector<double>(input.size() / 4), std::vector<double>(input.size() / 4)};
  const auto peep = [&](int k, int j) { return a.peepholes ? bias[(4 + k) * f + j] : 0.0; };
  for (size_t s = 0; s + 1 < offsets.size(); ++s) {
    std::vector<double> h(f, 0.0), c(f, 0.0);
    if (!h0.empty()) h.assign(h0.begin() + s * f, h0.begin() + (s + 1) * f);
    if (!c0.empty()) c.assign(c0.begin() + s * f, c0.begin() + (s + 1) * f);
    const int64_t len = static_cast<int64_t>(offsets[s + 1] - offsets[s]);
    for (int64_t t = 0; t < len; ++t) {
      const int64_t row = static_cast<int64_t>(offsets[s]) + (a.reverse ? len - 1 - t : t);
      std::vector<double> g(4 * f);
      for (int j = 0; j < 4 * f; ++j) {
        g[j] = input[row * 4 * f + j] + bias[j];
        for (int k = 0; k < f; ++k) g[j] += h[k] * weight[k * 4 * f + j];
      }
      for (int j = 0; j < f; ++j) {
        const double cand = RefRecurrentAct(g[j], a.candidate);
        const double in = RefRecurrentAct(g[f + j] + c[j] * peep(0, j), a.gate);
        const double fg = RefRecurrentAct(g[2 * f + j] + c[j] * peep(1, j), a.gate);
        const double cell = cand * in + c[j] * fg;
        const double o = RefRecurrentAct(g[3 * f + j] + cell * peep(2, j), a.gate);
        c[j] = cell;
        h[j] = o * RefRecurrentAct(cell, a.cell);
      }
      std::copy(h.begin(), h.end(), r.hidden.begin() + row * f);
      std::copy(c.begin(), c.end(), r.cell.begin() + row * f);
    }
  }
  return r;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
