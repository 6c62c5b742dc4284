/*
 * Builds one description of the processor's cores, caches and instruction-set features, and gives
 * each thread its own choice of cores to run on. Setup probes through sources_, lets the
 * known-chip table replace the topology or else splits clusters by frequency, and ends in
 * SetRunMode. SetRunMode clamps the thread count, has a Request method fill the active core list,
 * and derives the OpenMP team, pinning, workspace and tuning from that list. The run state is
 * thread-local, so every DeviceInfo used on one thread shares it. The description setters take no
 * lock, so they must not run while other threads read the description.
 */
#include "core/device_info.h"

#include <omp.h>

#include <algorithm>
#include <iterator>

#include "core/known_socs.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

// Sizes in bytes. The last one is the budget llc_size returns when its chosen source gives no
// positive size.
constexpr int kDefaultL1 = 32768;
constexpr int kDefaultL2 = 524288;
constexpr int kDefaultLlc = 524288;

// The run state of one thread, destroyed at thread exit.
struct ThreadState {
  std::vector<int> active_ids;
  PowerMode mode{kPowerHigh};
  int mem_size{0};
  int64_t count{0};
  TensorZent workspace;
  ARMArch arch{static_cast<ARMArch>(0)};
  CoreTuning tuning{CoreTuning::kGeneric};
  bool initialised{false};
};

// Each thread has its own record, so an OpenMP worker other than the calling thread does not see
// the cores or workspace that SetRunMode chose for its caller.
ThreadState& State() {
  static thread_local ThreadState state;
  return state;
}

// The first active core; core 0 on a thread that never chose its cores.
int FirstActiveCore() {
  const std::vector<int>& ids = State().active_ids;
  return ids.empty() ? 0 : ids[0];
}

// A core outside the list reads as 0, which llc_size treats as an unknown size.
int CacheOf(const std::vector<int>& sizes, int core) {
  return core >= 0 && core < static_cast<int>(sizes.size()) ? sizes[core] : 0;
}

// The elements are int8_t, so the element count equals the byte count. Resize only sets the shape;
// the mutable_data call is what obtains the memory.
void ResizeWorkspace(int64_t bytes) {
  TensorZent& ws = State().workspace;
  ws.Resize({bytes});
  ws.mutable_data<int8_t>();
}

}  // namespace

CoreTuning TuningOfArch(ARMArch arch) {
  switch (arch) {
    case kA53:
      return CoreTuning::kA53;
    case kA55:
      return CoreTuning::kA55;
    case kA35:
      return CoreTuning::kA35;
    default:
      return CoreTuning::kGeneric;
  }
}

// One core without the instructions, or with an unknown architecture, makes the answer false:
// {kA76, kA53} fails although kA76 is in the table.
bool ArchsHaveInt8Dot(const std::vector<ARMArch>& archs) {
  static constexpr ARMArch kWithDot[] = {kX1,  kX2,  kA55, kA76, kA77,  kA78,
                                         kA79, kA80, kA81, kA710, kA510};
  return std::all_of(archs.begin(), archs.end(), [](ARMArch a) {
    return std::find(std::begin(kWithDot), std::end(kWithDot), a) != std::end(kWithDot);
  });
}

DeviceInfo::DeviceInfo() : sources_(DeviceSources::System()) {}

DeviceInfo& DeviceInfo::Global() {
  static DeviceInfo* info = new DeviceInfo();
  return *info;
}

// The function-local static makes concurrent first callers wait for a single Setup. Only the
// thread that runs it gets a run mode and a memory size; the others start from the ThreadState
// defaults.
int DeviceInfo::Init() {
  static const int result = Global().Setup();
  return result;
}

// The order matters: the core count sizes every list, the frequencies feed the cluster split, and
// the name selects the table entry. SetRunMode comes last because it reads the finished core
// lists, caches and architectures.
int DeviceInfo::Setup(const DeviceSources& sources) {
  sources_ = sources;
  core_num_ = get_cpu_num(sources_);
  InitThreadLocal();
  State().mem_size = get_mem_size(sources_);
  get_cpu_arch(&archs_, core_num_, sources_);
  // The big and little lists may still be empty here, so count 1 is used, which fills every entry
  // without consulting them.
  SetCacheInfo(kL1, 1, kDefaultL1);
  SetCacheInfo(kL2, 1, kDefaultL2);
  // An L3 size of 0 stands for no known L3 and makes llc_size fall back to L2.
  SetCacheInfo(kL3, 1, 0);
  max_freqs_.assign(core_num_, 0);
  min_freqs_.assign(core_num_, 0);
  for (int i = 0; i < core_num_; ++i) {
    // The probes report kHz and the lists hold MHz, so 1800000 is stored as 1800.
    max_freqs_[i] = get_cpu_max_freq_khz(i, sources_) / 1000;
    min_freqs_[i] = read_cpuinfo_min_freq_khz(i, sources_) / 1000;
  }
  dev_name_ = get_cpu_name(sources_);
  if (!MatchKnownSoc()) ProbeCoresFromSysfs();
  // This is a substring test, so a longer device name that contains either chip name also clears
  // the flag.
  a53_variant_allowed_ = dev_name_.find("MT8765WA") == std::string::npos &&
                         dev_name_.find("MT8167S") == std::string::npos;
  ReadFeatures();
  LogDescription();
  SetRunMode(kPowerNoBind, 1);
  return 0;
}

bool DeviceInfo::has_int8_dot_support() const {
  // The clamp keeps the iterator range inside archs_ when the list is shorter than the core count,
  // and treats a negative core count as zero.
  const size_t n = std::min(archs_.size(), static_cast<size_t>(core_num_ > 0 ? core_num_ : 0));
  return ArchsHaveInt8Dot(std::vector<ARMArch>(archs_.begin(), archs_.begin() + n));
}

CpuFeatures DeviceInfo::features() const {
  CpuFeatures f;
  // This comes from the architecture list of all cores, not from the has_dot_ bit that
  // ReadFeatures takes from the auxiliary vector.
  f.dot_product = has_int8_dot_support();
  f.fp16 = has_fp16_;
  f.sve2 = has_sve2_;
  return f;
}

// Without a get_auxval callback both words are 0 and every flag ends up false. For example, a
// first word of 0x100400 has bits 20 and 10 set, giving has_dot_ and has_fp16_.
void DeviceInfo::ReadFeatures() {
  // Bits of AT_HWCAP (16) and AT_HWCAP2 (26) on aarch64.
  const uint64_t hwcap = sources_.get_auxval ? sources_.get_auxval(16) : 0;
  const uint64_t hwcap2 = sources_.get_auxval ? sources_.get_auxval(26) : 0;
  has_dot_ = (hwcap >> 20) & 1;
  has_fp16_ = (hwcap >> 10) & 1;
  has_sve2_ = (hwcap2 >> 1) & 1;
  // The two matrix-multiply flags are tied to SVE2, so a caller may test either one alone.
  has_sve2_f32mm_ = has_sve2_ && ((hwcap2 >> 10) & 1);
  has_sve2_i8mm_ = has_sve2_ && ((hwcap2 >> 9) & 1);
}

// Indexes every per-core list up to core_num_, so it must run after the lists have been fitted.
// The memory size is read from the calling thread's state, which Setup fills beforehand.
void DeviceInfo::LogDescription() const {
  LOG(INFO) << "ARM multiprocessors name: " << dev_name_;
  LOG(INFO) << "ARM multiprocessors number: " << core_num_;
  for (int i = 0; i < core_num_; ++i) {
    LOG(INFO) << "ARM multiprocessors ID: " << core_ids_[i] << ", max freq: " << max_freqs_[i]
              << ", min freq: " << min_freqs_[i] << ", cluster ID: " << cluster_ids_[core_ids_[i]]
              << ", CPU ARCH: A" << static_cast<int>(archs_[i]);
  }
  const char* titles[] = {"L1 DataCache size is: ", "L2 Cache size is: ", "L3 Cache size is: "};
  const std::vector<int>* lists[] = {&l1_cache_sizes_, &l2_cache_sizes_, &l3_cache_sizes_};
  for (int level = 0; level < 3; ++level) {
    LOG(INFO) << titles[level];
    for (int i = 0; i < core_num_; ++i) LOG(INFO) << (*lists[level])[i] / 1024 << " KB";
  }
  LOG(INFO) << "Total memory: " << mem_size() << "KB";
  LOG(INFO) << "SVE2 support: " << has_sve2_;
  LOG(INFO) << "SVE2 f32mm support: " << has_sve2_f32mm_;
  LOG(INFO) << "SVE2 i8mm support: " << has_sve2_i8mm_;
}

// On a match the table's core count replaces the probed one. A value group with count 0 is
// skipped, which leaves the detected architectures or the default cache sizes in place.
bool DeviceInfo::MatchKnownSoc() {
  const KnownSoc* soc = FindKnownSoc(dev_name_);
  if (soc == nullptr) return false;
  // SetCores goes first because the two setters below size their lists by core_num_ and pick
  // entries through the big and little ids. It also writes cluster ids, so the table's own must be
  // assigned after it.
  SetCores(soc->cores, soc->big_core_ids, soc->little_core_ids);
  cluster_ids_ = soc->cluster_ids;
  const SocValues& a = soc->archs;
  if (a.count > 0) SetArchInfo(a.count, a.values[0], a.values[1], a.values[2]);
  const SocValues* caches[] = {&soc->l1, &soc->l2, &soc->l3};
  for (int level = 0; level < 3; ++level) {
    const SocValues& c = *caches[level];
    if (c.count > 0) SetCacheInfo(level, c.count, c.values[0], c.values[1], c.values[2]);
  }
  return true;
}

void DeviceInfo::ProbeCoresFromSysfs() {
  split_clusters_by_max_freq(max_freqs_, &core_ids_, &cluster_ids_);
  big_core_ids_.clear();
  little_core_ids_.clear();
  // The big and little lists are built from the order the split returned, before FitPerCoreLists
  // rewrites core_ids_ as 0 to n - 1.
  for (size_t i = 0; i < cluster_ids_.size(); ++i) {
    if (cluster_ids_[i] == 0) {
      big_core_ids_.push_back(core_ids_[i]);
    } else {
      little_core_ids_.push_back(core_ids_[i]);
    }
  }
  FitPerCoreLists();
  for (int i = 0; i < core_num_; ++i) {
    // The probe writes straight into the list slots, so the lists must already have core_num_
    // entries.
    get_cpu_cache_size(i, &l1_cache_sizes_[i], &l2_cache_sizes_[i], &l3_cache_sizes_[i], sources_);
  }
}

// Only core_ids_ is rewritten; the other lists keep what they hold and get defaults at the new
// end. Growing from 4 to 6 cores gives just cores 4 and 5 an unknown architecture, and shrinking
// drops the tail.
void DeviceInfo::FitPerCoreLists() {
  const size_t n = core_num_ > 0 ? core_num_ : 0;
  core_ids_.resize(n);
  for (size_t i = 0; i < n; ++i) core_ids_[i] = static_cast<int>(i);
  cluster_ids_.resize(n, 0);
  max_freqs_.resize(n, 0);
  min_freqs_.resize(n, 0);
  archs_.resize(n, kArchUnknown);
  l1_cache_sizes_.resize(n, kDefaultL1);
  l2_cache_sizes_.resize(n, kDefaultL2);
  l3_cache_sizes_.resize(n, 0);
}

void DeviceInfo::SetCores(int core_num, const std::vector<int>& big_core_ids,
                          const std::vector<int>& little_core_ids) {
  core_num_ = core_num;
  big_core_ids_ = big_core_ids;
  little_core_ids_ = little_core_ids;
  // The lists are fitted before the loops because those write cluster_ids_ by core id. The checks
  // keep each id inside the new length.
  FitPerCoreLists();
  for (int id : big_core_ids_) {
    CHECK(id >= 0 && id < core_num_) << "big core id " << id << " beyond " << core_num_ << " cores";
    cluster_ids_[id] = 0;
  }
  for (int id : little_core_ids_) {
    CHECK(id >= 0 && id < core_num_)
        << "little core id " << id << " beyond " << core_num_ << " cores";
    cluster_ids_[id] = 1;
  }
}

std::vector<int>* DeviceInfo::CacheList(int level) {
  switch (level) {
    case kL1:
      return &l1_cache_sizes_;
    case kL2:
      return &l2_cache_sizes_;
    case kL3:
      return &l3_cache_sizes_;
    default:
      LOG(FATAL) << "unknown cache level " << level;
  }
}

namespace {

// The count rule shared by the cache and architecture setters.
template <typename T>
void SetPerCore(std::vector<T>* list, const std::vector<int>& big, const std::vector<int>& little,
                int count, const T values[3]) {
  CHECK(count >= 1 && count <= 3) << "count " << count;
  auto set = [list](int id, T v) {
    if (id >= 0 && id < static_cast<int>(list->size())) (*list)[id] = v;
  };
  // With big cores {4,5,6,7}, little cores {0,1,2,3} and count 3, core 7 gets the first value,
  // cores 4 to 6 the second and the little ones the third. With count 2 or 3, a core in neither
  // list keeps its value.
  if (count == 1) {
    std::fill(list->begin(), list->end(), values[0]);
  } else if (count == 2) {
    for (int id : big) set(id, values[0]);
    for (int id : little) set(id, values[1]);
  } else {
    for (size_t i = 0; i < big.size(); ++i)
      set(big[i], i + 1 == big.size() ? values[0] : values[1]);
    for (int id : little) set(id, values[2]);
  }
}

}  // namespace

void DeviceInfo::SetCacheInfo(int level, int count, int a, int b, int c) {
  std::vector<int>* list = CacheList(level);
  list->resize(core_num_ > 0 ? core_num_ : 0, level == kL1   ? kDefaultL1
                                              : level == kL2 ? kDefaultL2
                                                             : 0);
  const int values[3] = {a, b, c};
  SetPerCore(list, big_core_ids_, little_core_ids_, count, values);
}

void DeviceInfo::SetArchInfo(int count, int a, int b, int c) {
  archs_.resize(core_num_ > 0 ? core_num_ : 0, kArchUnknown);
  const ARMArch values[3] = {static_cast<ARMArch>(a), static_cast<ARMArch>(b),
                             static_cast<ARMArch>(c)};
  SetPerCore(&archs_, big_core_ids_, little_core_ids_, count, values);
}

// Changes only what llc_size returns from now on; a workspace already sized stays as it is until
// the next SetRunMode or ReserveWorkspace.
void DeviceInfo::SetL3CacheSetting(L3CacheSetMethod method, int size) {
  l3_cache_method_ = method;
  l3_cache_size_ = size;
}

void DeviceInfo::SetRunMode(PowerMode mode, int threads) {
  InitThreadLocal();
  ThreadState& st = State();
  const int cores = static_cast<int>(big_core_ids_.size() + little_core_ids_.size());
  // The bound by big plus little cores keeps TakeBigThenLittle from indexing past the end of the
  // little list.
  const int thread_num = std::min(threads, std::min(core_num_, cores));
  st.count += 1;
  // The unsigned cast lets one comparison reject negative values too, since -1 becomes 4294967295.
  if (static_cast<uint32_t>(mode) > 5u) {
    LOG(FATAL) << "Unsupported power mode: " << static_cast<int>(mode);
  }
  const int64_t big = static_cast<int64_t>(big_core_ids_.size());
  // The rotation moves on once every ten calls on this thread. With 4 big cores, call 25 gives 25
  // / 10 = 2 and 2 % 4 = 2; the test for zero avoids a division by zero.
  const int shift = static_cast<int>(big > 0 ? (st.count / 10) % big : st.count / 10);
  switch (mode) {
    case kPowerHigh:
      RequestPowerHighMode(thread_num);
      break;
    case kPowerLow:
      RequestPowerLowMode(thread_num);
      break;
    case kPowerFull:
      RequestPowerFullMode(thread_num);
      break;
    case kPowerNoBind:
      RequestPowerNoBindMode(thread_num);
      break;
    case kPowerRandHigh:
      RequestPowerRandHighMode(shift, thread_num);
      break;
    case kPowerRandLow:
      RequestPowerRandLowMode(shift, thread_num);
      break;
  }
  // A thread count of zero or less, or a device without listed cores, leaves the list empty. Core
  // 0 is then used, so the team has at least one thread and active_ids[0] below is valid.
  if (st.active_ids.empty()) st.active_ids.push_back(0);
  omp_set_num_threads(static_cast<int>(st.active_ids.size()));
  // This tests the mode the Request method stored, which may differ from the argument after a
  // fallback to the other kind of core.
  if (st.mode != kPowerNoBind) {
    if (check_cpu_online(st.active_ids, sources_)) {
      const std::vector<int> ids = st.active_ids;
      if (sources_.bind_threads) {
        sources_.bind_threads(ids);
      } else {
        bind_threads(ids);
      }
    } else {
      LOG(WARNING) << "Some cores are offline, switch to NO BIND MODE";
      // Only the mode changes here; the active list and the team size stay as chosen, and the
      // threads are left unpinned.
      st.mode = kPowerNoBind;
    }
  }
  // Must follow the core choice, because llc_size reads the caches of the first active core.
  ResizeWorkspace(llc_size());
  const int first = st.active_ids[0];
  st.arch = first >= 0 && first < static_cast<int>(archs_.size()) ? archs_[first] : kArchUnknown;
  st.tuning = TuningOfArch(st.arch);
}

namespace {

// The first n of `ids`, or all of them when there are fewer.
void TakeFirst(const std::vector<int>& ids, int n, std::vector<int>* out) {
  const size_t k =
      n > static_cast<int>(ids.size()) ? ids.size() : static_cast<size_t>(std::max(n, 0));
  out->assign(ids.begin(), ids.begin() + k);
}

// Big cores first, then little ones, n in all.
void TakeBigThenLittle(const std::vector<int>& big, const std::vector<int>& little, int n,
                       std::vector<int>* out) {
  const int nbig = static_cast<int>(big.size());
  // There is no bound on n here: the caller must keep it within the two sizes together.
  for (int i = 0; i < n; ++i) out->push_back(i < nbig ? big[i] : little[i - nbig]);
}

// n ids of `ids` from a rotating start.
void TakeRotating(const std::vector<int>& ids, int shift, int n, std::vector<int>* out) {
  const int64_t size = static_cast<int64_t>(ids.size());
  // With ids {4,5,6,7}, shift 2 and n 3 the indexes are 2, 3 and 0, giving 6, 7, 4. RequestKind
  // calls this only for a non-empty list with at least n ids, so the modulus is not zero and no id
  // repeats.
  for (int i = 1; i <= n; ++i) out->push_back(ids[(static_cast<int64_t>(shift) + i - 1) % size]);
}

}  // namespace

namespace {

enum class Pick { kFromTheEnd, kFirst, kRotating };

// A request for one kind of core (big or little): n of them in `mode`, all
// of them with a truncation line when there are fewer, and without any the
// first n of the other kind in `other_mode` with the `missing` line. The
// high mode logs at information level, the others as warnings.
void RequestKind(const std::vector<int>& wanted, const char* kind, PowerMode mode,
                 const std::vector<int>& other, PowerMode other_mode, const char* missing,
                 bool info, Pick pick, int shift, int n) {
  ThreadState& st = State();
  st.active_ids.clear();
  auto log = [info](const std::string& text) {
    if (info) {
      LOG(INFO) << text;
    } else {
      LOG(WARNING) << text;
    }
  };
  const int count = static_cast<int>(wanted.size());
  if (count == 0) {
    // The stored mode names the kind of core really used, so mode() reports low power after a high
    // power request on a device without big cores.
    st.mode = other_mode;
    log(missing);
    TakeFirst(other, n, &st.active_ids);
    return;
  }
  st.mode = mode;
  if (count < n) {
    log("Request thread num: " + std::to_string(n) + ", exceed the " + kind + " cores size: " +
        std::to_string(count) + ", truncate thread num to " + std::to_string(count));
    st.active_ids = wanted;
  } else if (pick == Pick::kFromTheEnd) {
    // Starts at the last id, which is the one that gets a value of its own under the three-value
    // rule: {4,5,6,7} with n 2 gives 7, 6. The first id chosen also decides the thread's
    // architecture and cache budget.
    for (int i = 0; i < n; ++i) st.active_ids.push_back(wanted[count - 1 - i]);
  } else if (pick == Pick::kFirst) {
    TakeFirst(wanted, n, &st.active_ids);
  } else {
    TakeRotating(wanted, shift, n, &st.active_ids);
  }
}

}  // namespace

void DeviceInfo::RequestPowerHighMode(int thread_num) {
  RequestKind(big_core_ids_, "big", kPowerHigh, little_core_ids_, kPowerLow,
              "HIGH POWER MODE is not support, switch to little cores.", true, Pick::kFromTheEnd, 0,
              thread_num);
}

void DeviceInfo::RequestPowerLowMode(int thread_num) {
  RequestKind(little_core_ids_, "little", kPowerLow, big_core_ids_, kPowerHigh,
              "LOW POWER MODE is not support, switch to big cores", false, Pick::kFirst, 0,
              thread_num);
}

void DeviceInfo::RequestPowerFullMode(int thread_num) {
  ThreadState& st = State();
  st.active_ids.clear();
  st.mode = kPowerFull;
  TakeBigThenLittle(big_core_ids_, little_core_ids_, thread_num, &st.active_ids);
}

void DeviceInfo::RequestPowerNoBindMode(int thread_num) {
  ThreadState& st = State();
  st.active_ids.clear();
  st.mode = kPowerNoBind;
  // SetRunMode clamps the count beforehand, so this branch matters to direct callers that ask for
  // more threads than there are cores.
  if (static_cast<int>(core_ids_.size()) < thread_num) {
    st.active_ids = core_ids_;
  } else {
    TakeBigThenLittle(big_core_ids_, little_core_ids_, thread_num, &st.active_ids);
  }
}

void DeviceInfo::RequestPowerRandHighMode(int shift, int thread_num) {
  RequestKind(big_core_ids_, "big", kPowerRandHigh, little_core_ids_, kPowerLow,
              "HIGH POWER MODE is not support, switch to little cores.", false, Pick::kRotating,
              shift, thread_num);
}

void DeviceInfo::RequestPowerRandLowMode(int shift, int thread_num) {
  RequestKind(little_core_ids_, "little", kPowerRandLow, big_core_ids_, kPowerHigh,
              "LOW POWER MODE is not support, switch to big cores.", false, Pick::kRotating, shift,
              thread_num);
}

// Depends on the calling thread, because the size is that of its first active core. With an L3 of
// 0 and an L2 of 262144 the device L3 method returns 262144.
int DeviceInfo::llc_size() const {
  const int core = FirstActiveCore();
  int size = 0;
  switch (l3_cache_method_) {
    case kUseDeviceL3:
      size = CacheOf(l3_cache_sizes_, core);
      if (size <= 0) size = CacheOf(l2_cache_sizes_, core);
      break;
    case kUseDeviceL2:
      size = CacheOf(l2_cache_sizes_, core);
      break;
    case kUseGivenSize:
      size = l3_cache_size_;
      break;
    default:
      LOG(FATAL) << "Error: unknown l3_cache_method_ !";
  }
  return size < 1 ? kDefaultLlc : size;
}

bool DeviceInfo::ReserveWorkspace(int64_t extra) {
  InitThreadLocal();
  // The extra amount is 64 bits wide, so the sum is computed in 64 bits.
  ResizeWorkspace(llc_size() + extra);
  return State().workspace.data<int8_t>() != nullptr;
}

void DeviceInfo::InitThreadLocal() { State().initialised = true; }

const std::vector<int>& DeviceInfo::active_ids() { return State().active_ids; }
PowerMode DeviceInfo::mode() { return State().mode; }
ARMArch DeviceInfo::arch() { return State().arch; }

CoreTuning DeviceInfo::tuning() { return State().tuning; }
int DeviceInfo::mem_size() { return State().mem_size; }
TensorZent* DeviceInfo::workspace() { return &State().workspace; }

int8_t* DeviceInfo::workspace_data() { return State().workspace.mutable_data<int8_t>(); }

// The tuning is left out because it follows from the architecture, and RestoreRunState derives it
// again.
DeviceInfo::RunState DeviceInfo::SaveRunState() {
  const ThreadState& st = State();
  return {st.active_ids, st.mode, st.arch, st.count, omp_get_max_threads()};
}

// Puts back the recorded choice without pinning threads or resizing the workspace; SetRunMode does
// both.
void DeviceInfo::RestoreRunState(const RunState& state) {
  ThreadState& st = State();
  st.active_ids = state.active_ids;
  st.mode = state.mode;
  st.arch = state.arch;
  st.tuning = TuningOfArch(state.arch);
  st.count = state.count;
  omp_set_num_threads(state.omp_threads);
}

}  // namespace zent
}  // namespace morvik
