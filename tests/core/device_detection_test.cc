// CPU detection from generated /proc and /sys trees and Android properties.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/device_info.h"
#include "core/known_socs.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tests/support/temp_tree.h"

namespace morvik {
namespace zent {
namespace {

using test::LogRecorder;
using test::ScopedDevice;
using test::TempTree;
using Ints = std::vector<int>;
using Archs = std::vector<ARMArch>;

constexpr int kKiB = 1024;
constexpr int kMiB = 1024 * 1024;

std::string Cpu(int i) { return "/sys/devices/system/cpu/cpu" + std::to_string(i); }

// Sources over a tree with fixed properties and auxiliary-vector words; bind
// requests are recorded, never carried out. Copies of `src` share the state.
struct TreeSources {
  // Held by shared_ptr because the callbacks below capture it. A test can fill in properties or
  // words after construction and they are seen at the next call, and a copy of `src` stays usable
  // after its TreeSources is gone, as with the temporaries passed to get_cpu_arch.
  struct State {
    std::map<std::string, std::string> props;
    uint64_t hwcap{0};
    uint64_t hwcap2{0};
    std::vector<Ints> bound;
  };
  explicit TreeSources(const TempTree& tree) : state(std::make_shared<State>()) {
    // Starts from the system sources and then replaces the root and the three callbacks, so that
    // file reads go to the tree and the properties, feature words and bind requests don't reach
    // the machine running the test.
    src = DeviceSources::System();
    src.root = tree.root();
    std::shared_ptr<State> st = state;
    src.get_property = [st](const char* name) {
      // A property that isn't set reads as an empty string, not as an error; the device name then
      // gets only the underscore that goes before it.
      auto it = st->props.find(name);
      return it == st->props.end() ? std::string() : it->second;
    };
    src.get_auxval = [st](unsigned long type) -> uint64_t {  // NOLINT(runtime/int)
      // Type 16 answers with hwcap and type 26 with hwcap2; another type reads as 0, meaning no
      // feature bits.
      return type == 16 ? st->hwcap : type == 26 ? st->hwcap2 : 0;
    };
    src.bind_threads = [st](const std::vector<int>& ids) {
      st->bound.push_back(ids);
      // Reports success, so a test tells whether binding was tried from the length of `bound` and
      // not from the result.
      return true;
    };
  }
  std::shared_ptr<State> state;
  DeviceSources src;
};

void WriteCores(TempTree* tree, int n) {
  // The empty file creates the cpuN directory, which is enough for the core to be counted.
  for (int i = 0; i < n; ++i) tree->Write(Cpu(i) + "/uevent", "");
}

// Writes one processor block per entry of `parts`, numbered from 0, and then `extra`. The number
// of blocks may differ from the number of cpuN directories, which the architecture tests use to
// check how missing and surplus lines are handled.
void WriteCpuinfo(TempTree* tree, const std::vector<std::string>& parts,
                  const std::string& extra = "") {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    text += "processor\t: " + std::to_string(i) + "\nBogoMIPS\t: 38.40\n";
    text += "CPU implementer\t: 0x41\nCPU part\t: " + parts[i] + "\n\n";
  }
  tree->Write("/proc/cpuinfo", text + extra);
}

// A 4+4 phone: little cores 0-3 at 1.8 GHz (A55), big cores 4-7 at 2.4 GHz
// (A77), frequencies from the three kinds of cpufreq files, a sysfs cache
// tree, online files for every core but cpu0 (as Linux does).
void WritePhone44(TempTree* tree) {
  WriteCores(tree, 8);
  for (int i = 0; i < 8; ++i) {
    const bool big = i >= 4;
    const std::string cpu = Cpu(i);
    if (i < 4) {
      // The highest frequency stands in the middle row, so taking the first or the last row would
      // give 300 or 1000 instead of 1800.
      tree->Write(cpu + "/cpufreq/stats/time_in_state", "300000 100\n1800000 20\n1000000 50\n");
    } else if (i < 6) {
      // Cores 4 and 5 have their statistics in the shared cpufreq directory, the second place to
      // look after the core's own.
      tree->Write(
          "/sys/devices/system/cpu/cpufreq/stats/cpu" + std::to_string(i) + "/time_in_state",
          "700000 3\n2400000 1\n");
      tree->Write(cpu + "/cpufreq/cpuinfo_max_freq", "9999999\n");  // stats win
    } else {
      // Core 7 has a statistics file without rows and core 6 has none; both must fall back to
      // cpuinfo_max_freq and still reach 2400.
      if (i == 7) tree->Write(cpu + "/cpufreq/stats/time_in_state", "");
      tree->Write(cpu + "/cpufreq/cpuinfo_max_freq", "2400000\n");
    }
    tree->Write(cpu + "/cpufreq/cpuinfo_min_freq", big ? "700000\n" : "300000\n");
    const std::string cache = cpu + "/cache/index";
    tree->Write(cache + "0/level", "1\n");
    tree->Write(cache + "0/size", big ? "64K\n" : "32K\n");
    tree->Write(cache + "1/level", "1\n");
    tree->Write(cache + "1/size", big ? "64K\n" : "32K\n");
    tree->Write(cache + "2/level", "2\n");
    tree->Write(cache + "2/size", big ? "512K\n" : "128K\n");
    tree->Write(cache + "3/level", "3\n");
    tree->Write(cache + "3/size", "2048K\n");
    tree->Write(cache + "4/level", "4\n");  // ignored level
    tree->Write(cache + "4/size", "8192K\n");
    // Leaving out cpu0 matters to the binding test, where a missing online file has to count as
    // online.
    if (i > 0) tree->Write(cpu + "/online", "1\n");
  }
  WriteCpuinfo(tree, {"0xd05", "0xd05", "0xd05", "0xd05", "0xd0d", "0xd0d", "0xd0d", "0xd0d"},
               "Hardware\t: Example Phone Board\n");
  tree->Write("/proc/meminfo", "MemTotal:        7654321 kB\nMemFree:          123456 kB\n");
}

// The lists are parallel and indexed by core id, so a list shorter than core_num() would be read
// past its end. Core ids must run from 0 to core_num() - 1 without gaps, whether the count came
// from the files or from the chip table.
void ExpectEveryListHasCoreNum(const DeviceInfo& d) {
  const size_t n = d.core_num();
  EXPECT_EQ(d.core_ids().size(), n);
  EXPECT_EQ(d.cluster_ids().size(), n);
  EXPECT_EQ(d.max_freqs().size(), n);
  EXPECT_EQ(d.min_freqs().size(), n);
  EXPECT_EQ(d.archs().size(), n);
  EXPECT_EQ(d.l1_cache_sizes().size(), n);
  EXPECT_EQ(d.l2_cache_sizes().size(), n);
  EXPECT_EQ(d.l3_cache_sizes().size(), n);
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(d.core_ids()[i], static_cast<int>(i));
}

// Every test restores the global description and the thread's run state,
// which Setup changes.
class DeviceDetection : public ::testing::Test {
 protected:
  // Declared before tree_, so it's built first and destroyed last: the device state is put back
  // after the tree is gone.
  ScopedDevice scope_;
  TempTree tree_;
};

TEST_F(DeviceDetection, BigLittlePhoneFromSysfs) {
  WritePhone44(&tree_);
  TreeSources s(tree_);
  // Must exist before Setup, which writes the dump that is checked further down.
  LogRecorder log;
  DeviceInfo d;
  EXPECT_EQ(d.Setup(s.src), 0);

  EXPECT_EQ(d.core_num(), 8);
  ExpectEveryListHasCoreNum(d);
  // The files give kHz and the lists hold MHz: 1800000 becomes 1800.
  EXPECT_EQ(d.max_freqs(), Ints({1800, 1800, 1800, 1800, 2400, 2400, 2400, 2400}));
  EXPECT_EQ(d.min_freqs(), Ints({300, 300, 300, 300, 700, 700, 700, 700}));
  // The mean maximum is (4 * 1800 + 4 * 2400) / 8 = 2100, so cores 4-7 are big. Cluster 0 is the
  // big one and cluster 1 the little one, although the little cores have the lower ids.
  EXPECT_EQ(d.big_core_ids(), Ints({4, 5, 6, 7}));
  EXPECT_EQ(d.little_core_ids(), Ints({0, 1, 2, 3}));
  EXPECT_EQ(d.cluster_ids(), Ints({1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(d.archs(), Archs({kA55, kA55, kA55, kA55, kA77, kA77, kA77, kA77}));
  EXPECT_EQ(d.l1_cache_sizes(), Ints({32 * kKiB, 32 * kKiB, 32 * kKiB, 32 * kKiB, 64 * kKiB,
                                      64 * kKiB, 64 * kKiB, 64 * kKiB}));
  EXPECT_EQ(d.l2_cache_sizes(), Ints({128 * kKiB, 128 * kKiB, 128 * kKiB, 128 * kKiB, 512 * kKiB,
                                      512 * kKiB, 512 * kKiB, 512 * kKiB}));
  EXPECT_EQ(d.l3_cache_sizes(), Ints(8, 2048 * kKiB));
  // The Hardware line is kept whole, with its line end, and upper-cased. The three underscores
  // belong to the three properties, all empty here.
  EXPECT_EQ(d.dev_name(), "HARDWARE\t: EXAMPLE PHONE BOARD\n___");
  EXPECT_TRUE(d.a53_variant_allowed());
  EXPECT_FALSE(d.has_dot());
  EXPECT_FALSE(d.has_sve2());
  EXPECT_EQ(DeviceInfo::mem_size(), 7654321);

  // The dump, then no binding with one thread.
  EXPECT_TRUE(log.Contains("ARM multiprocessors name: HARDWARE"));
  EXPECT_TRUE(log.Contains("ARM multiprocessors number: 8"));
  EXPECT_TRUE(log.Contains(
      "ARM multiprocessors ID: 4, max freq: 2400, min freq: 700, cluster ID: 0, CPU ARCH: A77"));
  EXPECT_EQ(log.Count("] 2048 KB"), 8);
  EXPECT_TRUE(log.Contains("Total memory: 7654321KB"));
  EXPECT_TRUE(log.Contains("SVE2 i8mm support: 0"));
  EXPECT_EQ(DeviceInfo::mode(), kPowerNoBind);
  // Setup leaves the thread with one worker on the first big core, id 4, and makes no bind
  // request.
  EXPECT_EQ(DeviceInfo::active_ids(), Ints({4}));
  EXPECT_TRUE(s.state->bound.empty());
}

TEST_F(DeviceDetection, OnlineFilesDecideBinding) {
  WritePhone44(&tree_);
  TreeSources s(tree_);
  DeviceInfo d;
  d.Setup(s.src);

  {
    // cpu0 has no online file: it counts as online and binding stays on.
    LogRecorder log;
    d.SetRunMode(kPowerLow, 2);
    EXPECT_EQ(DeviceInfo::mode(), kPowerLow);
    ASSERT_EQ(s.state->bound.size(), 1u);
    EXPECT_EQ(s.state->bound[0], Ints({0, 1}));
    EXPECT_TRUE(log.Contains("Failed to query the online statue of CPU id:0"));
  }
  {
    // Changed after Setup, and yet the next SetRunMode sees it: online files are read at each mode
    // change, not remembered from detection.
    tree_.Write(Cpu(1) + "/online", "0\n");
    LogRecorder log;
    d.SetRunMode(kPowerLow, 2);
    EXPECT_EQ(DeviceInfo::mode(), kPowerNoBind);
    // The cores for the mode are still chosen as before; only the binding is dropped, so the count
    // of recorded requests stays at 1.
    EXPECT_EQ(DeviceInfo::active_ids(), Ints({0, 1}));
    EXPECT_EQ(s.state->bound.size(), 1u);
    EXPECT_TRUE(log.Contains("CPU id:1 is offine"));
    EXPECT_TRUE(log.Contains("Some cores are offline, switch to NO BIND MODE"));
  }
  // An empty list of cores doesn't count as online.
  EXPECT_FALSE(check_cpu_online({}, s.src));
}

// Fixes the fallbacks of a system that tells nothing: one core of unknown architecture, 32 KiB of
// L1, 512 KiB of L2 and no L3. The single core is big because its frequency 0 isn't below the mean
// of 0.
TEST_F(DeviceDetection, NoFilesAtAll) {
  TreeSources s(tree_);
  DeviceInfo d;
  d.Setup(s.src);
  EXPECT_EQ(d.core_num(), 1);
  ExpectEveryListHasCoreNum(d);
  EXPECT_EQ(d.archs(), Archs({kArchUnknown}));
  EXPECT_EQ(d.max_freqs(), Ints({0}));
  EXPECT_EQ(d.min_freqs(), Ints({0}));
  EXPECT_EQ(d.l1_cache_sizes(), Ints({32768}));
  EXPECT_EQ(d.l2_cache_sizes(), Ints({524288}));
  EXPECT_EQ(d.l3_cache_sizes(), Ints({0}));
  EXPECT_EQ(d.big_core_ids(), Ints({0}));
  EXPECT_TRUE(d.little_core_ids().empty());
  // Without a cpuinfo file the name is empty altogether, without even the underscores of the
  // properties.
  EXPECT_EQ(d.dev_name(), "");
  EXPECT_EQ(DeviceInfo::mem_size(), 1);
  // With an L3 size of 0, the last-level cache is the L2: 512 * 1024 = 524288.
  EXPECT_EQ(d.llc_size(), 524288);
}

TEST_F(DeviceDetection, ArchitecturesFromCpuPartLines) {
  struct Case {
    std::vector<std::string> parts;
    int cores;
    Archs expected;
  };
  // Too few lines are filled up, so a single 0xd09 on 4 cores gives four A73, while no line at all
  // leaves each core unknown. Surplus lines are dropped: 0xd41 is the third line on 2 cores.
  const Case cases[] = {
      {{"0xd03", "0xd03", "0xd03", "0xd03"}, 8, Archs(8, kA53)},
      {{"0xd09"}, 4, Archs(4, kA73)},
      {{"0xd05", "0xd0d", "0xd41"}, 2, {kA55, kA77}},  // lines beyond the count
      {{"0xd04", "0xd40", "0x804", "0xd44", "0xd48", "0xd46", "0xd47", "0x205"},
       8,
       {kA35, kA76, kA76, kX1, kX2, kA510, kA710, kA72}},
      {{}, 3, Archs(3, kArchUnknown)},
  };
  for (const Case& c : cases) {
    TempTree tree;
    WriteCpuinfo(&tree, c.parts);
    Archs archs;
    get_cpu_arch(&archs, c.cores, TreeSources(tree).src);
    EXPECT_EQ(archs, c.expected) << c.parts.size() << " lines on " << c.cores << " cores";
  }
  TempTree tree;
  // An unlisted part makes only its own core unknown; the A53 after it is still recognised. The
  // log prints the part in decimal: 0x123 = 256 + 32 + 3 = 291.
  WriteCpuinfo(&tree, {"0x123", "0xd03"});
  LogRecorder log;
  Archs archs;
  get_cpu_arch(&archs, 2, TreeSources(tree).src);
  EXPECT_EQ(archs, Archs({kArchUnknown, kA53}));
  EXPECT_TRUE(log.Contains("Unknow cpu arch: 291"));
}

TEST_F(DeviceDetection, CpuNameFromCpuinfoAndProperties) {
  tree_.Write("/proc/cpuinfo",
              "model name\t: Cortex x\nHardware\t: Board One\nmodel name\t: second\n");
  TreeSources s(tree_);
  s.state->props = {
      {"ro.product.board", "brd"}, {"ro.board.platform", "plat"}, {"ro.chipname", "chip"}};
  // The second model name line is left out. The properties follow in the order board, platform,
  // chip name, each after an underscore and in upper case, which lets lower-case values such as
  // "kona" match the chip table.
  EXPECT_EQ(get_cpu_name(s.src), "MODEL NAME\t: CORTEX X\nHARDWARE\t: BOARD ONE\n_BRD_PLAT_CHIP");
}

// Detection of a device named by /proc/cpuinfo and the three properties.
DeviceInfo DetectNamed(TempTree* tree, int counted_cores, const std::string& hardware,
                       const std::map<std::string, std::string>& props) {
  WriteCores(tree, counted_cores);
  // Has no CPU part lines, so the architectures of a device detected here can only come from a
  // chip table row.
  tree->Write("/proc/cpuinfo", "Hardware\t: " + hardware + "\n");
  TreeSources s(*tree);
  s.state->props = props;
  DeviceInfo d;
  d.Setup(s.src);
  return d;
}

TEST_F(DeviceDetection, KnownChipTableAndItsPrecedence) {
  struct Case {
    std::string hardware;
    std::map<std::string, std::string> props;
    Ints big;
    Archs archs;
    Ints l3;
  };
  const Archs big_little_76 = {kA55, kA55, kA55, kA55, kA76, kA76, kA76, kA76};
  // Chips are found by text contained in the device name, and the earliest matching row wins.
  // "MT6755T" also contains "MT6755", so only the row order makes all eight cores big there
  // instead of cores 4-7.
  const Case cases[] = {
      {"Qualcomm Technologies, Inc SM8150", {}, {4, 5, 6, 7}, big_little_76, Ints(8, 2 * kMiB)},
      // KONA comes before SM8150 in the table.
      {"Qualcomm",
       {{"ro.board.platform", "kona"}, {"ro.chipname", "sm8150"}},
       {4, 5, 6, 7},
       {kA55, kA55, kA55, kA55, kA77, kA77, kA77, kA77},
       Ints(8, 4 * kMiB)},
      // MT6755T of an earlier row wins over MT6755.
      {"MT6755T", {}, {0, 1, 2, 3, 4, 5, 6, 7}, Archs(8, kA53), Ints(8, 0)},
      {"MT6755", {}, {4, 5, 6, 7}, Archs(8, kA53), Ints(8, 0)},
      {"x", {{"ro.product.board", "sdm636"}}, {4, 5, 6, 7}, Archs(8, kA73), Ints(8, 0)},
      // The last big core is the prime core.
      {"SM8350",
       {},
       {4, 5, 6, 7},
       {kA55, kA55, kA55, kA55, kA78, kA78, kA78, kX1},
       Ints(8, 4 * kMiB)},
  };
  for (const Case& c : cases) {
    TempTree tree;
    DeviceInfo d = DetectNamed(&tree, 8, c.hardware, c.props);
    EXPECT_EQ(d.big_core_ids(), c.big) << c.hardware;
    EXPECT_EQ(d.archs(), c.archs) << c.hardware;
    EXPECT_EQ(d.l3_cache_sizes(), c.l3) << c.hardware;
    ExpectEveryListHasCoreNum(d);
  }
  TempTree tree;
  DeviceInfo sm8350 = DetectNamed(&tree, 8, "SM8350", {});
  EXPECT_EQ(sm8350.l1_cache_sizes(), Ints({256 * kKiB, 256 * kKiB, 256 * kKiB, 256 * kKiB,
                                           192 * kKiB, 192 * kKiB, 192 * kKiB, 512 * kKiB}));
  // The prime core has its own architecture and L1 size but shares cluster 0 with the other big
  // cores.
  EXPECT_EQ(sm8350.cluster_ids(), Ints({1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(FindKnownSoc("UNKNOWN CHIP"), nullptr);
}

TEST_F(DeviceDetection, A53VariantsBarredOnTwoChips) {
  // The second name has extra letters on both sides, since the chip is looked for anywhere in the
  // device name.
  for (const char* name : {"MT8167S", "xMT8765WAx"}) {
    TempTree tree;
    EXPECT_FALSE(DetectNamed(&tree, 4, "x", {{"ro.chipname", name}}).a53_variant_allowed());
  }
  TempTree tree;
  // Lacks the final S of the barred MT8167S, so the A53 variants stay allowed.
  EXPECT_TRUE(DetectNamed(&tree, 4, "MT8167", {}).a53_variant_allowed());
}

TEST_F(DeviceDetection, TableRowCoreCountDiffersFromCounted) {
  {
    // 4 counted, SM8150 says 8: the extra cores get frequency 0, the row's
    // codes and caches.
    TempTree tree;
    // Only the four counted cores get a frequency file; 1000000 kHz becomes 1000 MHz in the list.
    for (int i = 0; i < 4; ++i) tree.Write(Cpu(i) + "/cpufreq/cpuinfo_max_freq", "1000000\n");
    LogRecorder log;
    DeviceInfo d = DetectNamed(&tree, 4, "SM8150", {});
    EXPECT_EQ(d.core_num(), 8);
    ExpectEveryListHasCoreNum(d);
    EXPECT_EQ(d.max_freqs(), Ints({1000, 1000, 1000, 1000, 0, 0, 0, 0}));
    EXPECT_EQ(d.l2_cache_sizes()[7], 256 * kKiB);
    EXPECT_EQ(log.Count("ARM multiprocessors ID: "), 8);
    d.SetRunMode(kPowerHigh, 4);
    // The big cores come from the table row, so cores 4-7 are picked despite their frequency of 0,
    // starting from the highest id.
    EXPECT_EQ(DeviceInfo::active_ids(), Ints({7, 6, 5, 4}));
    EXPECT_EQ(DeviceInfo::arch(), kA76);
  }
  {
    // FT2000PLUS: 64 cores and no codes in the row; the counted cores keep
    // theirs, the others are unknown.
    TempTree tree;
    // Doesn't use DetectNamed, which would write a cpuinfo without the part lines this case needs.
    WriteCores(&tree, 4);
    WriteCpuinfo(&tree, {"0xd08", "0xd08", "0xd08", "0xd08"}, "Hardware\t: FT2000PLUS\n");
    DeviceInfo d;
    d.Setup(TreeSources(tree).src);
    EXPECT_EQ(d.core_num(), 64);
    ExpectEveryListHasCoreNum(d);
    EXPECT_EQ(d.archs()[3], kA72);
    EXPECT_EQ(d.archs()[4], kArchUnknown);
    EXPECT_EQ(d.archs()[63], kArchUnknown);
    EXPECT_EQ(d.l3_cache_sizes()[63], 128 * kMiB);
    // Asks for all 64 cores, 60 of which were never counted, to check that run modes work from the
    // row's core count.
    d.SetRunMode(kPowerFull, 64);
    EXPECT_EQ(DeviceInfo::active_ids().size(), 64u);
    EXPECT_EQ(d.llc_size(), 128 * kMiB);
  }
  {
    // 8 counted, MT6765 says 4: the lists shrink to 4.
    TempTree tree;
    DeviceInfo d = DetectNamed(&tree, 8, "MT6765", {});
    EXPECT_EQ(d.core_num(), 4);
    ExpectEveryListHasCoreNum(d);
    EXPECT_EQ(d.archs(), Archs(4, kA53));
  }
}

TEST_F(DeviceDetection, ClustersSplitAtTheMeanFrequency) {
  Ints cores;
  Ints clusters;
  // The mean is (2000 + 1000 + 3000 + 1500) / 4 = 1875, so 2000 and 3000 go to cluster 0, and 1000
  // and 1500 to cluster 1.
  split_clusters_by_max_freq({2000, 1000, 3000, 1500}, &cores, &clusters);
  EXPECT_EQ(cores, Ints({0, 1, 2, 3}));
  EXPECT_EQ(clusters, Ints({0, 1, 0, 1}));
  // A core exactly at the mean belongs to cluster 0, so equal cores are all big. The vectors still
  // hold four entries from the call above, which must be replaced and not added to.
  split_clusters_by_max_freq({1500, 1500}, &cores, &clusters);
  EXPECT_EQ(clusters, Ints({0, 0}));
  Ints untouched = {9};
  // Empty input returns without touching the outputs; one vector serves as both, so a write to
  // either would show.
  split_clusters_by_max_freq({}, &untouched, &untouched);
  EXPECT_EQ(untouched, Ints({9}));
}

TEST_F(DeviceDetection, CacheSizesFromSysfs) {
  // The level file decides which cache an index describes, not the index number: index0 is the L3
  // and index9 the L1 here. The gaps between the indexes must not end the search, and the skipped
  // negative size leaves L2 at its default of 512 KiB.
  const std::string cache = Cpu(0) + "/cache/index";
  tree_.Write(cache + "0/level", "3\n");
  tree_.Write(cache + "0/size", "2048K\n");
  tree_.Write(cache + "2/level", "2\n");
  tree_.Write(cache + "2/size", "-4\n");  // negative: skipped
  tree_.Write(cache + "9/level", "1\n");
  tree_.Write(cache + "9/size", "48K\n");
  int l1 = 0, l2 = 0, l3 = 0;
  get_cpu_cache_size(0, &l1, &l2, &l3, TreeSources(tree_).src);
  EXPECT_EQ(l1, 48 * kKiB);
  EXPECT_EQ(l2, 512 * kKiB);
  EXPECT_EQ(l3, 2 * kMiB);
}

TEST_F(DeviceDetection, FeatureBitsFromTheAuxiliaryVector) {
  struct Case {
    uint64_t hwcap, hwcap2;
    bool dot, sve2, i8mm, f32mm;
  };
  // Each row pairs the two feature words with the flags they must give. The last one sets every
  // bit of hwcap but bit 20, so dot stays false, and bits 9 and 10 of hwcap2 without bit 1, which
  // shows that i8mm and f32mm count only together with SVE2.
  const Case cases[] = {
      {0, 0, false, false, false, false},
      {1u << 20, 0, true, false, false, false},
      {0, (1u << 1) | (1u << 9) | (1u << 10), false, true, true, true},
      {0, (1u << 1) | (1u << 9), false, true, true, false},
      {~0ull ^ (1u << 20), (1u << 9) | (1u << 10), false, false, false, false},
  };
  for (const Case& c : cases) {
    TreeSources s(tree_);
    s.state->hwcap = c.hwcap;
    s.state->hwcap2 = c.hwcap2;
    DeviceInfo d;
    d.Setup(s.src);
    EXPECT_EQ(d.has_dot(), c.dot) << c.hwcap << " " << c.hwcap2;
    EXPECT_EQ(d.has_sve2(), c.sve2) << c.hwcap2;
    EXPECT_EQ(d.has_sve2_i8mm(), c.i8mm) << c.hwcap2;
    EXPECT_EQ(d.has_sve2_f32mm(), c.f32mm) << c.hwcap2;
  }
}

TEST_F(DeviceDetection, MemorySizeTakesTheLastMemTotalLine) {
  tree_.Write("/proc/meminfo", "MemTotal:        100 kB\nMemFree: 3 kB\nMemTotal:        250 kB\n");
  // Both MemTotal lines are read and the later one overwrites the earlier, so 250 replaces 100;
  // the MemFree line between them has no effect.
  EXPECT_EQ(get_mem_size(TreeSources(tree_).src), 250);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
