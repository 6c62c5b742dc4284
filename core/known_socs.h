// The table of known systems-on-chip whose topology overrides detection.
#pragma once

#include <string>
#include <vector>

namespace morvik {
namespace zent {

// One size or code list in the SetCacheInfo/SetArchInfo form: count 0 leaves
// the list as it was, 1 sets every core, 2 big then little, 3 the last big
// core, the other big cores, the little ones.
struct SocValues {
  int count;
  int values[3];
};

struct KnownSoc {
  std::vector<const char*> names;  // tried in order
  int cores;
  std::vector<int> big_core_ids;
  std::vector<int> little_core_ids;
  std::vector<int> cluster_ids;
  SocValues archs;
  SocValues l1;
  SocValues l2;
  SocValues l3;
};

// The first row, in table order, one of whose names occurs in dev_name;
// nullptr when none does.
const KnownSoc* FindKnownSoc(const std::string& dev_name);

}  // namespace zent
}  // namespace morvik
