// The description of the processor (cores, clusters, architectures, caches,
// instruction-set features) for the whole process, and the run state of
// every calling thread: its active cores, power mode, architecture and
// scratch workspace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/morvik_power_mode.h"
#include "core/cpu_probe.h"
#include "core/tensor.h"

namespace morvik {
namespace zent {

using zent_api_dranex::L3CacheSetMethod;
using zent_api_dranex::kUseDeviceL2;
using zent_api_dranex::kUseDeviceL3;
using zent_api_dranex::kUseGivenSize;
using zent_api_dranex::PowerMode;
using zent_api_dranex::kPowerFull;
using zent_api_dranex::kPowerHigh;
using zent_api_dranex::kPowerLow;
using zent_api_dranex::kPowerNoBind;
using zent_api_dranex::kPowerRandHigh;
using zent_api_dranex::kPowerRandLow;

// The CPU vocabulary the math families choose their paths from.
//
// A tuning is a schedule of the same computation for one core design: a
// drop-in replacement that reads and writes the same data layouts, so the
// tuning of the calling thread's core may change from run to run. An
// instruction-set path (the int8 dot-product path) may pack weights in a
// layout of its own, so packed weights belong to the path that packed them;
// such paths are chosen from features that every core of the device has.
enum class CoreTuning { kGeneric, kA53, kA55, kA35 };

// The tuning of a core architecture (kGeneric for every other one).
CoreTuning TuningOfArch(ARMArch arch);

// Whether every one of `archs` has the int8 dot-product instructions (true
// for an empty list): X1, X2, A55, A76 to A81, A510 and A710.
bool ArchsHaveInt8Dot(const std::vector<ARMArch>& archs);

// The instruction-set features of the device.
struct CpuFeatures {
  bool dot_product{false};  // has_int8_dot_support
  bool fp16{false};         // half-precision vector arithmetic (asimdhp)
  bool sve2{false};
};

class DeviceInfo {
 public:
  // Cache levels of SetCacheInfo.
  enum CacheLevel { kL1 = 0, kL2 = 1, kL3 = 2 };

  // The calling thread's run state, as a value (see SaveRunState).
  struct RunState {
    std::vector<int> active_ids;
    PowerMode mode{kPowerHigh};
    ARMArch arch{static_cast<ARMArch>(0)};
    int64_t count{0};
    int omp_threads{1};
  };

  // An empty description; Setup fills it.
  DeviceInfo();

  // The process-wide instance, created empty on first use, never destroyed.
  static DeviceInfo& Global();
  // Runs Setup on the global instance once per process; its result.
  static int Init();

  // Detects the device from `sources` and applies no binding with one
  // thread on the calling thread; returns 0.
  int Setup(const DeviceSources& sources = DeviceSources::System());
  // Takes the topology from the table of known chips when dev_name matches.
  bool MatchKnownSoc();
  // Clusters by maximum frequency and caches from sysfs.
  void ProbeCoresFromSysfs();

  // Cache sizes of one level: count 1 sets every core, 2 the big cores then
  // the little ones, 3 the last big core, the other big cores, the little
  // ones.
  void SetCacheInfo(int level, int count, int a, int b = 0, int c = 0);
  // Architecture codes with the same rule.
  void SetArchInfo(int count, int a, int b = 0, int c = 0);
  // Describes the cores: ids 0 to core_num - 1, big ones in cluster 0, the
  // others in cluster 1; every per-core list is fitted to core_num (new
  // entries: arch -1, frequency 0, the default cache sizes).
  void SetCores(int core_num, const std::vector<int>& big_core_ids,
                const std::vector<int>& little_core_ids);
  // How llc_size is taken; `size` is the given size of kUseGivenSize.
  void SetL3CacheSetting(L3CacheSetMethod method, int size);
  // Where check_cpu_online reads and how threads are pinned.
  void set_sources(const DeviceSources& sources) { sources_ = sources; }
  const DeviceSources& sources() const { return sources_; }

  // Chooses the calling thread's active cores for a mode and thread count,
  // sets the OpenMP team size, pins the team unless not binding, sizes the
  // workspace to llc_size and takes the first active core's architecture.
  void SetRunMode(PowerMode mode, int threads);
  void RequestPowerHighMode(int thread_num);
  void RequestPowerLowMode(int thread_num);
  void RequestPowerFullMode(int thread_num);
  void RequestPowerNoBindMode(int thread_num);
  void RequestPowerRandHighMode(int shift, int thread_num);
  void RequestPowerRandLowMode(int shift, int thread_num);

  // Cache budget in bytes of the blocked computations on the calling
  // thread; always positive.
  int llc_size() const;
  // Makes the calling thread's workspace hold llc_size + extra bytes (it
  // only grows); whether it has memory.
  bool ReserveWorkspace(int64_t extra);

  // The calling thread's state (created on first use).
  static void InitThreadLocal();
  static const std::vector<int>& active_ids();
  static PowerMode mode();
  static ARMArch arch();
  // The tuning of the calling thread's core, resolved when its architecture
  // is taken.
  static CoreTuning tuning();
  static int mem_size();
  static TensorZent* workspace();
  // The workspace bytes, as the ARM context hands them out.
  static int8_t* workspace_data();
  // Saves and restores the calling thread's active cores, mode, arch, call
  // count and OpenMP team size.
  static RunState SaveRunState();
  static void RestoreRunState(const RunState& state);

  int core_num() const { return core_num_; }
  const std::vector<int>& max_freqs() const { return max_freqs_; }
  const std::vector<int>& min_freqs() const { return min_freqs_; }
  const std::string& dev_name() const { return dev_name_; }
  const std::vector<int>& l1_cache_sizes() const { return l1_cache_sizes_; }
  const std::vector<int>& l2_cache_sizes() const { return l2_cache_sizes_; }
  const std::vector<int>& l3_cache_sizes() const { return l3_cache_sizes_; }
  const std::vector<int>& core_ids() const { return core_ids_; }
  const std::vector<int>& big_core_ids() const { return big_core_ids_; }
  const std::vector<int>& little_core_ids() const { return little_core_ids_; }
  const std::vector<int>& cluster_ids() const { return cluster_ids_; }
  const std::vector<ARMArch>& archs() const { return archs_; }
  bool a53_variant_allowed() const { return a53_variant_allowed_; }
  bool has_sve2() const { return has_sve2_; }
  bool has_sve2_i8mm() const { return has_sve2_i8mm_; }
  bool has_sve2_f32mm() const { return has_sve2_f32mm_; }
  // The signed 8-bit dot-product instructions (asimddp) of the core the
  // process runs on.
  bool has_dot() const { return has_dot_; }
  // The int8 dot-product feature: only when every core of the device,
  // active or not, has the instructions (ArchsHaveInt8Dot of archs), so
  // data packed for the dot-product path stays valid on any core.
  bool has_int8_dot_support() const;
  // Half-precision vector arithmetic (asimdhp).
  bool has_fp16() const { return has_fp16_; }
  CpuFeatures features() const;
  L3CacheSetMethod l3_cache_method() const { return l3_cache_method_; }
  int l3_cache_size() const { return l3_cache_size_; }

 private:
  // Fits every per-core list to core_num_.
  void FitPerCoreLists();
  void ReadFeatures();
  void LogDescription() const;
  std::vector<int>* CacheList(int level);

  int core_num_{0};
  std::vector<int> max_freqs_;
  std::vector<int> min_freqs_;
  std::string dev_name_;
  std::vector<int> l1_cache_sizes_;
  std::vector<int> l2_cache_sizes_;
  std::vector<int> l3_cache_sizes_;
  std::vector<int> core_ids_;
  std::vector<int> big_core_ids_;
  std::vector<int> little_core_ids_;
  std::vector<int> cluster_ids_;
  std::vector<ARMArch> archs_;
  bool a53_variant_allowed_{false};
  bool has_sve2_{false};
  bool has_sve2_i8mm_{false};
  bool has_sve2_f32mm_{false};
  bool has_dot_{false};
  bool has_fp16_{false};
  L3CacheSetMethod l3_cache_method_{kUseDeviceL3};
  int l3_cache_size_{-1};
  DeviceSources sources_;
};

}  // namespace zent
}  // namespace morvik
