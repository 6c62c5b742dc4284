/*
 * Matches a device name against a fixed table of chips and hands back the row with its core ids,
 * clusters, core codes and cache sizes. FindKnownSoc scans the rows that Table builds on first use
 * and stops at the first name contained in the device name. Both the row order and the short value
 * helpers therefore decide what a caller sees: the helpers set the count that says how a list of
 * values is to be spread over the cores.
 */
#include "core/known_socs.h"

namespace morvik {
namespace zent {
namespace {

// Cache sizes in the table are plain int byte counts. The largest, 128 * kMiB, is 134217728 and
// fits.
constexpr int kKiB = 1024;
constexpr int kMiB = 1024 * 1024;

// Half-open: Range(4, 8) gives 4, 5, 6, 7, and an end at or below begin gives an empty list.
std::vector<int> Range(int begin, int end) {
  std::vector<int> ids;
  for (int i = begin; i < end; ++i) ids.push_back(i);
  return ids;
}

// Marks a value the table does not state, so that the list already in place is kept. The zeros are
// filler, as are the unused slots in All and BigLittle; count must be read first.
constexpr SocValues kKeep = {0, {0, 0, 0}};
constexpr SocValues All(int a) { return {1, {a, 0, 0}}; }
constexpr SocValues BigLittle(int big, int little) { return {2, {big, little, 0}}; }
// The argument order is the meaning: the single prime core, then the other big cores, then the
// little ones. Swapping two arguments still compiles.
constexpr SocValues PrimeBigLittle(int prime, int big, int little) {
  return {3, {prime, big, little}};
}

const std::vector<KnownSoc>& Table() {
  const std::vector<int> k0to3 = Range(0, 4);
  const std::vector<int> k4to7 = Range(4, 8);
  const std::vector<int> k0to5 = Range(0, 6);
  const std::vector<int> k0to7 = Range(0, 8);
  // Indexed by core id and holding the cluster id: cores 0 to 3 are in cluster 1 and cores 4 to 7
  // in cluster 0.
  const std::vector<int> kBigLittle44 = {1, 1, 1, 1, 0, 0, 0, 0};
  const std::vector<int> kOneCluster8(8, 0);
  // Row order matters because names match as substrings. "MT6755S" also contains "MT6755", so the
  // row listing MT6755S must stay ahead of the row listing MT6755, or that chip would get two
  // clusters instead of one. In a row, the four value lists after the cluster ids are core codes,
  // L1, L2 and L3. For SDM710, cores 6 and 7 are big with 65536 bytes of L1, and cores 0 to 5 are
  // little with 32768.
  static const std::vector<KnownSoc> table = {
      {{"SM8350"}, 8, k4to7, k0to3, kBigLittle44, PrimeBigLittle(1, 78, 55),
       PrimeBigLittle(512 * kKiB, 192 * kKiB, 256 * kKiB),
       PrimeBigLittle(1 * kMiB, 512 * kKiB, 128 * kKiB), All(4 * kMiB)},
      {{"SA8155"}, 8, k4to7, k0to3, kBigLittle44, PrimeBigLittle(80, 79, 81),
       PrimeBigLittle(512 * kKiB, 256 * kKiB, 128 * kKiB),
       PrimeBigLittle(512 * kKiB, 256 * kKiB, 128 * kKiB), All(2 * kMiB)},
      {{"SA8195"}, 8, k4to7, k0to3, kBigLittle44, BigLittle(80, 81),
       BigLittle(512 * kKiB, 128 * kKiB), BigLittle(512 * kKiB, 128 * kKiB), All(4 * kMiB)},
      {{"KONA"}, 8, k4to7, k0to3, kBigLittle44, BigLittle(77, 55),
       BigLittle(192 * kKiB, 256 * kKiB), BigLittle(768 * kKiB, 512 * kKiB), All(4 * kMiB)},
      {{"SM8150"}, 8, k4to7, k0to3, kBigLittle44, BigLittle(76, 55),
       BigLittle(64 * kKiB, 32 * kKiB), BigLittle(256 * kKiB, 128 * kKiB), All(2 * kMiB)},
      {{"SDM845"}, 8, k4to7, k0to3, kBigLittle44, BigLittle(75, 55),
       BigLittle(64 * kKiB, 32 * kKiB), BigLittle(256 * kKiB, 128 * kKiB), All(2 * kMiB)},
      {{"SDM710"}, 8, {6, 7}, k0to5, {1, 1, 1, 1, 1, 1, 0, 0}, BigLittle(75, 55),
       BigLittle(64 * kKiB, 32 * kKiB), BigLittle(256 * kKiB, 128 * kKiB), All(1 * kMiB)},
      {{"MSM8998"}, 8, k4to7, k0to3, kBigLittle44, BigLittle(73, 53),
       BigLittle(64 * kKiB, 32 * kKiB), BigLittle(1 * kMiB, 1 * kMiB), kKeep},
      {{"MSM8996"}, 4, {2, 3}, {0, 1}, {1, 1, 0, 0}, All(72), All(24 * kKiB),
       BigLittle(1 * kMiB, 512 * kKiB), kKeep},
      {{"SDM660", "SDM636"}, 8, k4to7, k0to3, kBigLittle44, All(73),
       BigLittle(64 * kKiB, 32 * kKiB), All(1 * kMiB), kKeep},
      {{"MSM8976"}, 8, k4to7, k0to3, kBigLittle44, BigLittle(72, 53), All(32 * kKiB),
       BigLittle(1 * kMiB, 512 * kKiB), kKeep},
      {{"MSM8953"}, 8, k0to7, {}, kOneCluster8, All(53), All(32 * kKiB), All(1 * kMiB), kKeep},
      {{"MSM8939"}, 8, k0to3, k4to7, {0, 0, 0, 0, 1, 1, 1, 1}, All(53), All(32 * kKiB),
       BigLittle(512 * kKiB, 256 * kKiB), kKeep},
      {{"MT6891"}, 8, k4to7, k0to3, kBigLittle44, BigLittle(78, 55),
       BigLittle(64 * kKiB, 64 * kKiB), BigLittle(512 * kKiB, 128 * kKiB), All(4 * kMiB)},
      {{"MT6797"}, 10, {8, 9}, k0to7, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, BigLittle(72, 53),
       All(32 * kKiB), BigLittle(1 * kMiB, 512 * kKiB), kKeep},
      {{"MT6799"}, 10, {8, 9}, k0to7, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, BigLittle(73, 53), kKeep,
       kKeep, kKeep},
      {{"MT6795", "MT6762", "MT6755T", "MT6755S", "MT6753", "MT6752", "MT6750"}, 8, k0to7, {},
       kOneCluster8, All(53), kKeep, kKeep, kKeep},
      {{"MT6758", "MT6757", "MT6763", "MT6755M", "MT6755"}, 8, k4to7, k0to3, kBigLittle44,
       All(53), kKeep, kKeep, kKeep},
      {{"MT6771"}, 8, k4to7, k0to3, kBigLittle44, BigLittle(73, 53), kKeep, kKeep, kKeep},
      {{"MT6765", "MT6739", "MT6738", "MT6737"}, 4, k0to3, {}, {0, 0, 0, 0}, All(53), kKeep,
       kKeep, kKeep},
      {{"KIRIN980", "KIRIN990"}, 8, k4to7, k0to3, kBigLittle44, BigLittle(76, 55),
       BigLittle(64 * kKiB, 32 * kKiB), BigLittle(512 * kKiB, 128 * kKiB), All(4 * kMiB)},
      {{"KIRIN810"}, 8, {6, 7}, k0to5, kBigLittle44, BigLittle(76, 55),
       BigLittle(64 * kKiB, 32 * kKiB), BigLittle(512 * kKiB, 128 * kKiB), kKeep},
      {{"FT2000PLUS"}, 64, Range(0, 64), {}, std::vector<int>(64, 0), kKeep,
       All(64 * kKiB), All(32 * kMiB), All(128 * kMiB)},
  };
  return table;
}

}  // namespace

// The match is case-sensitive, and an empty dev_name finds nothing. The table is static and is not
// changed after it is built, so the returned pointer stays valid and the caller must not delete
// it.
const KnownSoc* FindKnownSoc(const std::string& dev_name) {
  for (const KnownSoc& soc : Table()) {
    for (const char* name : soc.names) {
      if (dev_name.find(name) != std::string::npos) return &soc;
    }
  }
  return nullptr;
}

}  // namespace zent
}  // namespace morvik
