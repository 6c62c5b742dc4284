// Two or more builds of the library on one network in one process, run in
// turn: each round runs every build once (the order rotating), so that
// every build sees the same moments of the machine. Reports each build's
// median, the median over rounds of its time over the first build's (the
// paired ratio), in how many rounds it was faster than the first, and the
// hash of its output.
//
//   morvik_compare_builds <network> <threads> <rounds> <shim.so> <shim.so> [...]
//
// Each shim is a morvik_bench_shim of one build (compare_revisions.sh builds
// them); networks by the names of tools/networks (float, one input).
// MORVIK_COMPARE_IDLE_MS=<ms> in the environment sleeps that long before
// each run, so that every run starts on CPUs that have idled.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "benchmarks/paired_builds/predictor_shim.h"
#include "tools/networks/networks.h"
#include "tools/networks/weights.h"

namespace {

namespace nw = morvik::zent::networks;

struct Build {
  const char* path = nullptr;
  void* predictor = nullptr;
  MorvikShimRun run = nullptr;
  MorvikShimOutputHash hash = nullptr;
  std::vector<double> ms;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Usage() {
  std::fprintf(stderr,
               "usage: morvik_compare_builds <network> <threads> <rounds> <shim.so> <shim.so> "
               "[...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return Usage();
  const nw::NetworkEntry* entry = nw::FindNetwork(argv[1]);
  const int threads = std::atoi(argv[2]);
  const int rounds = std::atoi(argv[3]);
  if (entry == nullptr || threads < 1 || rounds < 1) return Usage();
  const nw::Network net = entry->build(entry->options);
  if (net.inputs.size() != 1) {
    std::fprintf(stderr, "%s: only networks of one float input\n", argv[1]);
    return 2;
  }
  const std::string model = net.ToBytes();
  const std::vector<int64_t>& shape = net.shapes.at(net.inputs[0]);
  int64_t count = 1;
  for (int64_t d : shape) count *= d;
  const std::vector<float> input = nw::WeightStream(3, net.inputs[0]).Uniform(count, -1.f, 1.f);

  std::vector<Build> builds(static_cast<size_t>(argc - 4));
  for (size_t i = 0; i < builds.size(); ++i) {
    Build& b = builds[i];
    b.path = argv[4 + i];
    // RTLD_LOCAL: every shim keeps its own copy of the library.
    void* lib = dlopen(b.path, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      std::fprintf(stderr, "%s\n", dlerror());
      return 1;
    }
    const auto create = reinterpret_cast<MorvikShimCreate>(dlsym(lib, "morvik_shim_create"));
    b.run = reinterpret_cast<MorvikShimRun>(dlsym(lib, "morvik_shim_run"));
    b.hash = reinterpret_cast<MorvikShimOutputHash>(dlsym(lib, "morvik_shim_output_hash"));
    if (create == nullptr || b.run == nullptr || b.hash == nullptr) {
      std::fprintf(stderr, "%s: not a morvik_bench_shim\n", b.path);
      return 1;
    }
    b.predictor = create(model.data(), model.size(), threads, shape.data(),
                         static_cast<int>(shape.size()), input.data());
    if (b.predictor == nullptr) {
      std::fprintf(stderr, "%s: the model did not load\n", b.path);
      return 1;
    }
    for (int warm = 0; warm < 5; ++warm) b.run(b.predictor);
  }
  const char* idle_text = std::getenv("MORVIK_COMPARE_IDLE_MS");
  const int idle_ms = idle_text != nullptr ? std::max(0, std::atoi(idle_text)) : 0;
  const size_t n = builds.size();
  for (int r = 0; r < rounds; ++r) {
    for (size_t j = 0; j < n; ++j) {
      Build& b = builds[(j + static_cast<size_t>(r)) % n];
      if (idle_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
      b.ms.push_back(b.run(b.predictor));
    }
  }
  std::printf("%s, %d threads, %d rounds", argv[1], threads, rounds);
  if (idle_ms > 0) std::printf(", %d ms idle before each run", idle_ms);
  std::printf("\n");
  for (const Build& b : builds) {
    std::vector<double> ratio;
    int faster = 0;
    for (int r = 0; r < rounds; ++r) {
      ratio.push_back(b.ms[r] / builds[0].ms[r]);
      faster += b.ms[r] < builds[0].ms[r];
    }
    std::printf("  %-48s median %8.3f ms  paired ratio %.4f  faster in %d/%d  output %016llx\n",
                b.path, Median(b.ms), Median(ratio), faster, rounds,
                static_cast<unsigned long long>(b.hash(b.predictor)));
  }
  return 0;
}
