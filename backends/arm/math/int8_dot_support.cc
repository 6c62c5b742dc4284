/*
 * Checks architecture codes against the fixed list, either for a given vector or for the device's
 * own cores.
 */
#include "backends/arm/math/int8_dot_support.h"

#include <algorithm>
#include <iterator>

#include "core/device_info.h"

namespace morvik {
namespace zent {

namespace {

bool Listed(int code) {
  return std::find(std::begin(int8_dot_arch_list), std::end(int8_dot_arch_list), code) !=
         std::end(int8_dot_arch_list);
}

}  // namespace

bool int8_dot_archs(const std::vector<int>& archs) {
  return std::all_of(archs.begin(), archs.end(), Listed);
}

bool has_int8_dot_support(Context<TargetType::kARM>*) {
  const DeviceInfo& info = DeviceInfo::Global();
  const std::vector<ARMArch>& archs = info.archs();
  // Reads no more entries than there are cores; a negative core_num counts as 0, and with nothing
  // to check the list test passes.
  const size_t n = std::min(archs.size(), static_cast<size_t>(std::max(info.core_num(), 0)));
  if (!std::all_of(archs.begin(), archs.begin() + n, Listed)) return false;
#if defined(__aarch64__)
  return info.has_dot();
#else
  return true;
#endif
}

}  // namespace zent
}  // namespace morvik
