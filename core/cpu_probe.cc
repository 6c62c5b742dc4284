/*
 * Reads core count, memory, core types, frequencies, caches and online state from text files under
 * /proc and /sys, and pins threads to cores. The file probes open their paths through one helper
 * that prepends the source's root, and a file that is absent gives a fallback value instead of an
 * error. The pinning at the end bypasses the sources and makes real OpenMP and Linux calls;
 * System() wires it in as the bind_threads hook.
 */
#include "core/cpu_probe.h"

#include <omp.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/system_properties.h"
#include "utils/logging.h"

#if defined(__aarch64__)
#include <sys/auxv.h>
#endif

namespace morvik {
namespace zent {
namespace {

// unique_ptr skips its deleter for a null pointer, so fclose is not called after a failed fopen.
struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Plain concatenation: root "/tmp/dev" and path "/proc/meminfo" open "/tmp/dev/proc/meminfo", so
// the root needs no trailing slash.
File Open(const DeviceSources& src, const char* path) {
  return File(fopen((src.root + path).c_str(), "rb"));
}

std::string Format(const char* pattern, int a) {
  char path[256];
  snprintf(path, sizeof(path), pattern, a);
  return path;
}

std::string Format(const char* pattern, int a, int b) {
  char path[256];
  snprintf(path, sizeof(path), pattern, a, b);
  return path;
}

// The first integer of a file; `fallback` when it does not open or parse.
int ReadInt(const DeviceSources& src, const std::string& path, int fallback) {
  File f = Open(src, path.c_str());
  if (!f) return fallback;
  int value = fallback;
  // %d stops at the first character that is not a digit, so a cache size written "512K" reads as
  // 512.
  if (fscanf(f.get(), "%d", &value) != 1) value = fallback;
  return value;
}

}  // namespace

DeviceSources DeviceSources::System() {
  DeviceSources src;
  src.get_property = [](const char* name) { return platform::GetSystemProperty(name); };
  src.get_auxval = [](unsigned long type) -> uint64_t {  // NOLINT(runtime/int)
#if defined(__aarch64__)
    return getauxval(type);
#else
    (void)type;
    return 0;
#endif
  };
  src.bind_threads = [](const std::vector<int>& ids) { return zent::bind_threads(ids); };
  return src;
}

int get_cpu_num(const DeviceSources& src) {
  // Counting stops at the first gap: with entries for cpu0, cpu1 and cpu3 the result is 2.
  int n = 0;
  while (Open(src, Format("/sys/devices/system/cpu/cpu%d/uevent", n).c_str())) ++n;
  return n > 0 ? n : 1;
}

int get_mem_size(const DeviceSources& src) {
  File f = Open(src, "/proc/meminfo");
  if (!f) return 1;
  int mem = 0;
  char line[1024];
  while (fgets(line, sizeof(line), f.get()) != nullptr) {
    int value = 0;
    // A blank in the pattern matches any run of white space, so the column width does not matter.
    // An opened file without this line gives 0, not 1.
    if (sscanf(line, "MemTotal:        %d kB", &value) == 1) mem = value;
  }
  return mem;
}

// Looks at the part number alone, not the implementer, so different parts can share a code: 0xd05
// and 0x803 both give kA55.
ARMArch arch_from_cpu_part(int part) {
  switch (part) {
    case 0xd04:
      return kA35;
    case 0xd03:
      return kA53;
    case 0xd05:
    case 0x803:
    case 0x805:
      return kA55;
    case 0xd07:
      return kA57;
    case 0xd08:
    case 0x205:
      return kA72;
    case 0xd09:
    case 0x800:
    case 0x801:
      return kA73;
    case 0xd0a:
    case 0x802:
      return kA75;
    case 0xd40:
    case 0x804:
      return kA76;
    case 0xd0d:
      return kA77;
    case 0xd41:
      return kA78;
    case 0xd44:
      return kX1;
    case 0xd48:
      return kX2;
    case 0xd46:
      return kA510;
    case 0xd47:
      return kA710;
    default:
      return kArchUnknown;
  }
}

void get_cpu_arch(std::vector<ARMArch>* archs, int count, const DeviceSources& src) {
  archs->assign(count > 0 ? count : 0, kArchUnknown);
  File f = Open(src, "/proc/cpuinfo");
  if (!f) return;
  int stored = 0;
  char line[1024];
  while (fgets(line, sizeof(line), f.get()) != nullptr) {
    if (strstr(line, "part") == nullptr) continue;
    unsigned int part = 0;
    // A line that mentions "part" but does not parse still takes a core's slot, as an unknown
    // core.
    if (sscanf(line, "CPU part\t: %x", &part) != 1) part = 0;
    ARMArch arch = arch_from_cpu_part(static_cast<int>(part));
    if (arch == kArchUnknown) LOG(INFO) << "Unknow cpu arch: " << static_cast<int>(part);
    if (stored < count) (*archs)[stored] = arch;
    ++stored;
  }
  // With count 8 and two lines, 0xd03 then 0xd08, core 0 gets kA53 and cores 1 to 7 get kA72.
  // Without any line all entries stay kArchUnknown.
  if (stored > 0 && stored < count) {
    for (int i = stored; i < count; ++i) (*archs)[i] = (*archs)[stored - 1];
  }
}

std::string get_cpu_name(const DeviceSources& src) {
  std::string name;
  {
    File f = Open(src, "/proc/cpuinfo");
    // Without cpuinfo the name is empty; the properties are not consulted.
    if (!f) return name;
    bool have_model = false;
    char line[1024];
    while (fgets(line, sizeof(line), f.get()) != nullptr) {
      if (strstr(line, "Hardware") != nullptr) name += line;
      if (!have_model && strstr(line, "model name") != nullptr) {
        name += line;
        have_model = true;
      }
    }
  }
  auto property = [&src](const char* name) {
    // Calling an empty std::function throws, hence the test before the call.
    return src.get_property ? src.get_property(name) : std::string();
  };
  const std::string board = property("ro.product.board");
  const std::string platform = property("ro.board.platform");
  const std::string chip = property("ro.chipname");
  name += "_" + board + "_" + platform + "_" + chip;
  // toupper is undefined for negative values other than EOF, which a plain char above 127 can be;
  // the cast to unsigned char prevents that.
  for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return name;
}

int get_cpu_max_freq_khz(int cpu, const DeviceSources& src) {
  File f =
      Open(src, Format("/sys/devices/system/cpu/cpufreq/stats/cpu%d/time_in_state", cpu).c_str());
  if (!f)
    f = Open(src, Format("/sys/devices/system/cpu/cpu%d/cpufreq/stats/time_in_state", cpu).c_str());
  if (f) {
    int max_freq = 0;
    int freq = 0;
    // Each row holds a frequency and a time; %*d skips the time without counting it, so a full row
    // returns 1. Rows "300000 12" and "1800000 5" give 1800000.
    while (fscanf(f.get(), "%d %*d", &freq) == 1) {
      if (freq > max_freq) max_freq = freq;
    }
    f.reset();
    // A table that is empty or unreadable leaves 0 here and falls through to cpuinfo_max_freq.
    if (max_freq != 0) return max_freq;
  }
  return read_cpuinfo_max_freq_khz(cpu, src);
}

int read_cpuinfo_max_freq_khz(int cpu, const DeviceSources& src) {
  return ReadInt(src, Format("/sys/devices/system/cpu/cpu%d/cpufreq/cpuinfo_max_freq", cpu), -1);
}

int read_cpuinfo_min_freq_khz(int cpu, const DeviceSources& src) {
  return ReadInt(src, Format("/sys/devices/system/cpu/cpu%d/cpufreq/cpuinfo_min_freq", cpu), -1);
}

void get_cpu_cache_size(int cpu, int* l1, int* l2, int* l3, const DeviceSources& src) {
  *l1 = 32768;
  *l2 = 524288;
  *l3 = 0;
  for (int index = 0; index < 10; ++index) {
    const int level =
        ReadInt(src, Format("/sys/devices/system/cpu/cpu%d/cache/index%d/level", cpu, index), -1);
    // Skips the index instead of ending the loop, so a gap in the numbering does not hide later
    // caches.
    if (level < 0) continue;
    const int size =
        ReadInt(src, Format("/sys/devices/system/cpu/cpu%d/cache/index%d/size", cpu, index), -1);
    if (size < 0) continue;
    // The number read is in KiB; the shift turns 512 into 524288 bytes.
    if (level == 1) *l1 = size << 10;
    if (level == 2) *l2 = size << 10;
    if (level == 3) *l3 = size << 10;
  }
}

void split_clusters_by_max_freq(const std::vector<int>& max_freqs, std::vector<int>* core_ids,
                                std::vector<int>* cluster_ids) {
  // Empty input leaves both output vectors as they were.
  if (max_freqs.empty()) return;
  int hi = max_freqs[0];
  int lo = max_freqs[0];
  for (int f : max_freqs) {
    if (f > hi) hi = f;
    if (f < lo) lo = f;
  }
  // The sum is taken in 64 bits so that two large values cannot overflow an int. Maxima of 2400000
  // and 1800000 give 2100000, putting the slower cores in cluster 1; when all are equal the
  // threshold equals them and every core lands in cluster 0.
  const int threshold = static_cast<int>((static_cast<int64_t>(hi) + lo) / 2);
  core_ids->resize(max_freqs.size());
  cluster_ids->resize(max_freqs.size());
  for (size_t i = 0; i < max_freqs.size(); ++i) {
    (*core_ids)[i] = static_cast<int>(i);
    (*cluster_ids)[i] = max_freqs[i] < threshold ? 1 : 0;
  }
}

bool check_cpu_online(const std::vector<int>& ids, const DeviceSources& src) {
  if (ids.empty()) return false;
  bool all_online = true;
  for (int id : ids) {
    File f = Open(src, Format("/sys/devices/system/cpu/cpu%d/online", id).c_str());
    if (!f) {
      LOG(INFO) << "Failed to query the online statue of CPU id:" << id;
      continue;
    }
    int online = 0;
    // A file that opens but holds no number counts as offline, unlike one that does not open.
    if (fscanf(f.get(), "%d", &online) != 1) online = 0;
    if (online == 0) {
      LOG(INFO) << "CPU id:" << id << " is offine";
      all_online = false;
    }
  }
  return all_online;
}

bool bind_threads(const std::vector<int>& ids) {
  const int n = static_cast<int>(ids.size());
  // The team size is set first so that the static schedule hands each of the n workers one
  // iteration, provided the runtime grants n threads. The setting also outlasts this call for
  // later parallel regions of the calling thread.
  omp_set_num_threads(n);
  std::vector<int> results(n, 0);
#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i) results[i] = set_sched_affinity(ids);
  // Checked only after the parallel loop, since a return may not leave an OpenMP region. Workers
  // already pinned stay pinned when another one fails.
  for (int i = 0; i < n; ++i) {
    if (results[i] != 0) {
      LOG(INFO) << "Set cpu affinity failed, core id: " << ids[i];
      return false;
    }
  }
  return true;
}

int set_sched_affinity(const std::vector<int>& ids) {
  cpu_set_t mask;
  // Guarantees that every id admitted by the range test below has a bit in the mask.
  static_assert(sizeof(mask) * 8 >= 1024, "a 1024-bit mask");
  CPU_ZERO(&mask);
  for (int id : ids) {
    if (id >= 0 && id < 1024) CPU_SET(id, &mask);
  }
  // The kernel's thread id limits the change to the calling thread, which is why each worker has
  // to make this call itself.
  const long tid = syscall(SYS_gettid);  // NOLINT(runtime/int)
  // If no id passed the range test the mask is empty, which the kernel rejects, so the result is
  // -1.
  if (syscall(SYS_sched_setaffinity, tid, sizeof(mask), &mask) != 0) return -1;
  return 0;
}

}  // namespace zent
}  // namespace morvik
