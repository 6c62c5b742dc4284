// Power modes and last-level cache settings of the public configuration.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent_api_dranex {

// Which cores the calling thread's kernels run on, and whether their threads
// are pinned to them.
enum PowerMode : int32_t {
  kPowerHigh = 0,      // big cores, bound
  kPowerLow = 1,       // little cores, bound
  kPowerFull = 2,      // big then little cores, bound
  kPowerNoBind = 3,    // big then little cores, not pinned
  kPowerRandHigh = 4,  // big cores from a rotating start, bound
  kPowerRandLow = 5,   // little cores from a rotating start, bound
};

// How the cache budget of the blocked computations is taken.
enum L3CacheSetMethod : int32_t {
  kUseDeviceL3 = 0,    // L3 of the first active core, its L2 when there is no L3
  kUseDeviceL2 = 1,    // L2 of the first active core
  kUseGivenSize = 2,   // the size given by the application
};

}  // namespace zent_api_dranex
}  // namespace morvik
