// Whether the passes of a while loop still change what its condition
// depends on. In a body without a random operator the variables bound here
// (LoopState) take values that follow from their values after the pass
// before, so once two passes in a row leave them bitwise as they were, the
// passes repeat them, and the condition, forever.
//
// Passes are looked at in pairs, the first two of a launch and then two in
// every kSamplePeriod, so that a loop pays for the check on a few passes
// only: after the first of a pair a signature of those variables (kinds,
// dims, LoD, array lengths, precisions, targets, byte counts) and a copy of
// their bytes are kept; after the second the signature is compared, and
// only when it is the same the bytes. An endless loop ends within
// kSamplePeriod + 1 passes of its state coming to rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/scope.h"
#include "utils/data_storage.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class LoopProgress {
 public:
  // The variables of `names` as `scope` finds them (a name it finds only
  // later is looked up again after each pass).
  void Bind(const Scope* scope, const std::vector<std::string>& names);
  static constexpr uint64_t kSamplePeriod = 64;

  // Forgets the passes of an earlier launch of the loop.
  void Restart() {
    pass_ = 0;
    has_previous_ = false;
  }
  // Called after each pass: whether it left every variable as the previous
  // pass did (false after the first pass of a launch, and on passes that
  // are not the second of a looked-at pair).
  bool PassRepeated();

 private:
  struct Bytes {
    const uint8_t* data;
    size_t size;
  };

  // Fills signature_ and bytes_; false when a variable holds a value other
  // than a tensor or a tensor array, or the bytes are too many to copy.
  bool Sign();
  void SignTensor(const TensorZent& t);
  // Compares bytes_ with copy_ and makes copy_ hold them; whether they were
  // equal.
  bool CompareAndCopy();

  const Scope* scope_{nullptr};
  std::vector<std::string> names_;
  std::vector<const Variable*> vars_;
  DataVector<uint64_t> signature_;
  DataVector<uint64_t> previous_;
  DataVector<Bytes> bytes_;
  DataVector<uint8_t> copy_;
  uint64_t total_bytes_{0};
  bool too_many_bytes_{false};
  uint64_t max_copy_bytes_{0};
  uint64_t pass_{0};
  bool has_previous_{false};
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
