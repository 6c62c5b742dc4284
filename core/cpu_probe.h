// Probes of the processor through /proc, /sys, the Android properties and the
// auxiliary vector, and the thread-affinity calls. Every probe reads through
// a DeviceSources, so tests can describe any device with a file tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvik {
namespace zent {

// Micro-architecture code of a core; printed after the letter A.
enum ARMArch : int32_t {
  kArchUnknown = -1,
  kX1 = 1,
  kX2 = 2,
  kA35 = 35,
  kA53 = 53,
  kA55 = 55,
  kA57 = 57,
  kA510 = 60,
  kA72 = 72,
  kA73 = 73,
  kA75 = 75,
  kA76 = 76,
  kA77 = 77,
  kA78 = 78,
  kA79 = 79,
  kA80 = 80,
  kA81 = 81,
  kA710 = 82,
};

// Where detection reads from and how threads are pinned. An empty function
// reads as nothing (no property, no feature bit) or, for the pinning, the
// real calls.
struct DeviceSources {
  // Prefix of every /proc and /sys path ("" for the real files).
  std::string root;
  // Android system property by name; "" when unset.
  std::function<std::string(const char* name)> get_property;
  // Auxiliary-vector entry (AT_HWCAP, AT_HWCAP2); 0 when unknown.
  std::function<uint64_t(unsigned long type)> get_auxval;  // NOLINT(runtime/int)
  // Pins the worker threads to the ids; true when every pin succeeded.
  std::function<bool(const std::vector<int>& ids)> bind_threads;

  // The running system: real paths, the platform properties, the auxiliary
  // vector on aarch64 (0 elsewhere, where the bits mean something else) and
  // the real affinity calls.
  static DeviceSources System();
};

// Number of cpuN/uevent entries under /sys/devices/system/cpu, at least 1.
int get_cpu_num(const DeviceSources& src);
// MemTotal of /proc/meminfo in KiB; 1 when the file does not open.
int get_mem_size(const DeviceSources& src);
// The code of a "CPU part" value; -1 for an unknown one.
ARMArch arch_from_cpu_part(int part);
// One code per core (count entries) from the "CPU part" lines of
// /proc/cpuinfo; the last code found fills the cores without a line.
void get_cpu_arch(std::vector<ARMArch>* archs, int count, const DeviceSources& src);
// The Hardware and first model name lines of /proc/cpuinfo joined with the
// board, platform and chip name properties, upper-cased.
std::string get_cpu_name(const DeviceSources& src);
// Highest frequency of the cpufreq statistics, else cpuinfo_max_freq; -1.
int get_cpu_max_freq_khz(int cpu, const DeviceSources& src);
int read_cpuinfo_max_freq_khz(int cpu, const DeviceSources& src);
// cpuinfo_min_freq; -1 when the file does not open.
int read_cpuinfo_min_freq_khz(int cpu, const DeviceSources& src);
// L1 data, L2 and L3 sizes in bytes from the sysfs cache tree, with the
// defaults 32 KiB, 512 KiB and 0 for what is not found.
void get_cpu_cache_size(int cpu, int* l1, int* l2, int* l3, const DeviceSources& src);
// Cores at or above the mean of the highest and lowest maximum frequency
// form cluster 0, the others cluster 1.
void split_clusters_by_max_freq(const std::vector<int>& max_freqs, std::vector<int>* core_ids,
                                std::vector<int>* cluster_ids);

// True when every id is online; an id whose online file does not open counts
// as online (Linux omits it for cores that cannot be unplugged).
bool check_cpu_online(const std::vector<int>& ids, const DeviceSources& src);
// Every OpenMP worker of a team of ids.size() pins itself to all the ids.
bool bind_threads(const std::vector<int>& ids);
// Pins the calling thread to the ids (ids of 1024 and above are skipped);
// 0 on success, -1 on failure.
int set_sched_affinity(const std::vector<int>& ids);

}  // namespace zent
}  // namespace morvik
