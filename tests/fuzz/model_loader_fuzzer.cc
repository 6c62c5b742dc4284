// libFuzzer target of the model loader: each input is a model container,
// loaded by the light predictor, its inputs sized from the program's
// declared shapes (and given a LoD when they declare a LoD level) and
// filled, run once, its outputs read.
//
// Every input runs in a forked child, so the library's fatal stop (the
// sound end of a bad model) ends only that child: the fatal handler of the
// fuzz build exits it with kFatalExit. Any other end of the child (a
// sanitizer report, a signal, a hang) makes this process abort and libFuzzer
// keep the input. The child's coverage counters are copied back to this
// process through shared memory before the next input.
#include <dirent.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "api/dizir_api.h"
#include "core/device_info.h"
#include "tests/fuzz/model_decoder.h"
#include "tests/fuzz/model_mutator.h"
#include "utils/logging.h"

namespace {
// The inline coverage counters of the executable, as the instrumentation
// registers them with libFuzzer (the link wraps the registration).
uint8_t* counters_begin = nullptr;
size_t counters_size = 0;
}  // namespace

extern "C" {
size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);
void __real___sanitizer_cov_8bit_counters_init(uint8_t* begin, uint8_t* end);
void __wrap___sanitizer_cov_8bit_counters_init(uint8_t* begin, uint8_t* end) {
  // One module: the executable links every instrumented object.
  counters_begin = begin;
  counters_size = static_cast<size_t>(end - begin);
  __real___sanitizer_cov_8bit_counters_init(begin, end);
}
}

namespace morvik {
namespace zent {
namespace fuzz {
namespace {

constexpr int kFatalExit = 77;
// Inputs whose tensors would need more elements than this are loaded and
// built but not run.
constexpr int64_t kMaxRunElements = int64_t{1} << 22;

uint8_t* shared_counters = nullptr;
bool quiet = true;

void SaveCounters() {
  if (shared_counters != nullptr) {
    std::memcpy(shared_counters, counters_begin, counters_size);
  }
}

void OnFatal(const std::string&) {
  SaveCounters();
  _exit(kFatalExit);
}

// A shape fit for running: declared -1 extents become 1; null when an
// extent is otherwise negative or the product too large.
bool RunShape(std::vector<int64_t> dims, std::vector<int64_t>* out) {
  int64_t n = 1;
  for (int64_t& d : dims) {
    if (d == -1) d = 1;
    if (d < 0 || d > kMaxRunElements) return false;
    n *= d;
    if (n > kMaxRunElements) return false;
  }
  *out = std::move(dims);
  return true;
}

// The LoD level the program declares for a variable (0 when none).
int DeclaredLoDLevel(const fbs::VarDescView* var) {
  const fbs::proto::VarTypeDesc* type = var->raw_desc()->type();
  if (type == nullptr || type->lod_tensor() == nullptr) return 0;
  return type->lod_tensor()->lod_level();
}

// `levels` LoD levels over `rows` rows (at most kMaxLoDLevels): the last
// level halves the rows into two sequences ([0, n / 2, n]; [0, n] when
// n < 2), every level above halves the entries of the one below.
constexpr int kMaxLoDLevels = 3;
LoD HalvesLoD(int64_t rows, int levels) {
  LoD lod(static_cast<size_t>(std::min(levels, kMaxLoDLevels)));
  uint64_t n = static_cast<uint64_t>(rows);
  for (size_t l = lod.size(); l-- > 0;) {
    lod[l] = n < 2 ? std::vector<uint64_t>{0, n} : std::vector<uint64_t>{0, n / 2, n};
    n = lod[l].size() - 1;
  }
  return lod;
}

template <typename T>
void Fill(TensorZent* t) {
  T* p = t->mutable_data<T>();
  for (int64_t i = 0; i < t->numel(); ++i) p[i] = static_cast<T>(i % 7);
}

void RunModel(const uint8_t* data, size_t size) {
  DizirPredictor predictor(std::string(reinterpret_cast<const char*>(data), size), true);
  const fbs::BlockDescView* block = predictor.program_desc()->GetBlock(0);
  const std::vector<std::string> inputs = predictor.GetInputNames();
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::vector<int64_t> declared, shape;
    int lod_level = 0;
    for (size_t v = 0; v < block->VarsSize(); ++v) {
      const fbs::VarDescView* var = block->GetVar(static_cast<int32_t>(v));
      if (var->Name() != inputs[i]) continue;
      declared = var->GetShape();
      lod_level = DeclaredLoDLevel(var);
    }
    if (!RunShape(declared, &shape)) return;
    TensorZent* in = predictor.GetInput(i);
    in->Resize(shape);
    if (lod_level > 0) in->set_lod(HalvesLoD(shape.empty() ? 1 : shape[0], lod_level));
    switch (predictor.GetInputPrecisions()[i]) {
      case PrecisionType::kInt64: Fill<int64_t>(in); break;
      case PrecisionType::kInt32: Fill<int32_t>(in); break;
      case PrecisionType::kInt8: Fill<int8_t>(in); break;
      case PrecisionType::kUInt8: Fill<uint8_t>(in); break;
      case PrecisionType::kBool: Fill<bool>(in); break;
      default: Fill<float>(in); break;
    }
  }
  predictor.Run();
  // Read every output byte so a short buffer shows.
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < predictor.GetOutputNames().size(); ++i) {
    const TensorZent* out = predictor.GetOutput(i);
    const uint8_t* bytes = out->data<uint8_t>();
    const size_t n = static_cast<size_t>(out->numel()) * PrecisionSize(out->precision());
    for (size_t b = 0; b < n; ++b) sum = sum + bytes[b];
  }
}

}  // namespace
}  // namespace fuzz
}  // namespace zent
}  // namespace morvik

using namespace morvik::zent::fuzz;  // NOLINT

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  morvik::zent::SetFatalHandler(OnFatal);
  if (counters_begin != nullptr && counters_size > 0) {
    void* p = mmap(nullptr, counters_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                   -1, 0);
    if (p != MAP_FAILED) shared_counters = static_cast<uint8_t*>(p);
  }
  // The device is probed once, here, not in every child.
  morvik::zent::DeviceInfo::Global().SetRunMode(morvik::zent_api_dranex::kPowerNoBind, 1);
  const char* verbose = std::getenv("MORVIK_FUZZ_VERBOSE");
  quiet = verbose == nullptr || std::strcmp(verbose, "0") == 0;
  return 0;
}

namespace {

// The system call a thread of this process is blocked in, or -1 (running,
// or not readable).
long BlockedSyscall(const char* tid) {
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/self/task/%s/syscall", tid);
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return -1;
  long nr = -1;
  if (std::fscanf(f, "%ld", &nr) != 1) nr = -1;
  std::fclose(f);
  return nr;
}

// Whether every other thread of this process sleeps (libFuzzer's RSS
// thread, between its checks). True when the task list cannot be read; a
// thread whose system call cannot be read counts as awake.
bool OtherThreadsSleep() {
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return true;
  const long self = syscall(SYS_gettid);
  bool all = true;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.' || std::strtol(entry->d_name, nullptr, 10) == self) continue;
    const long nr = BlockedSyscall(entry->d_name);
    if (nr != SYS_nanosleep && nr != SYS_clock_nanosleep) all = false;
  }
  closedir(dir);
  return all;
}

// A child holds only the thread that forks it, and the sanitizer's
// allocator takes no lock around fork: a fork while another thread is in
// the allocator (libFuzzer's RSS thread allocates as it starts) leaves the
// child blocked in its first allocation. The first fork waits, at most a
// second, until the other threads sleep; after that they only wake to
// read the process's usage.
void WaitForOtherThreadsToSleep() {
  static bool waited = false;
  if (waited) return;
  waited = true;
  for (int i = 0; i < 100 && !OtherThreadsSleep(); ++i) usleep(10000);
}

int RunInChild(const uint8_t* data, size_t size, bool show_output) {
  WaitForOtherThreadsToSleep();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // This process keeps the input; the child only reports and exits.
    __sanitizer_set_death_callback(nullptr);
    for (int sig : {SIGABRT, SIGILL, SIGFPE, SIGBUS}) signal(sig, SIG_DFL);
    if (!show_output) {
      FILE* null = std::fopen("/dev/null", "w");
      if (null != nullptr) dup2(fileno(null), 2);
    }
    RunModel(data, size);
    SaveCounters();
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (shared_counters != nullptr) {
    std::memcpy(counters_begin, shared_counters, counters_size);
  }
  return status;
}

bool SoundEnd(int status) {
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kFatalExit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int status = RunInChild(data, size, !quiet);
  if (SoundEnd(status)) return 0;
  if (quiet) RunInChild(data, size, true);  // again, with its report shown
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "model_loader_fuzzer: the model run ended by signal %d\n",
                 WTERMSIG(status));
  } else {
    std::fprintf(stderr, "model_loader_fuzzer: the model run exited with %d\n",
                 WEXITSTATUS(status));
  }
  std::abort();
}

// Content mutations on a decodable container, byte mutations otherwise (and
// one time in four).
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  std::mt19937 rng(seed);
  ModelDef model;
  if (rng() % 4 != 0 && DecodeModel(data, size, &model)) {
    const int rounds = 1 + static_cast<int>(rng() % 3);
    bool changed = false;
    for (int i = 0; i < rounds; ++i) changed |= MutateModel(&rng, &model);
    if (changed) {
      const std::string bytes = model.ToBytes();
      if (bytes.size() <= max_size) {
        std::memcpy(data, bytes.data(), bytes.size());
        return bytes.size();
      }
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}
