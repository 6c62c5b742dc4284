// Deterministic pseudo-random weights: every tensor draws from its own
// splitmix64 stream, seeded by the network seed and the tensor's name, so a
// tensor's values do not depend on what else the network holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace networks {

class WeightStream {
 public:
  WeightStream(uint64_t seed, const std::string& name);

  uint64_t Next();
  // Uniform in [lo, hi), 24 bits of resolution.
  float Uniform(float lo, float hi);
  std::vector<float> Uniform(size_t n, float lo, float hi);

 private:
  uint64_t state_;
};

}  // namespace networks
}  // namespace zent
}  // namespace morvik
