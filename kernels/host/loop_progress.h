// Whether the passes of a while loop still change anything. A body without
// a random operator is a function of the variables it writes (what it only
// reads cannot change while the loop runs), so once two passes in a row
// leave every variable it writes bitwise as it was, the passes repeat
// forever.
//
// After each pass a signature of those variables (kinds, dims, LoD, array
// lengths, precisions, targets, byte counts) is compared with the previous
// pass's; only while it stays the same are the bytes compared with a copy
// of the previous pass's, and only then is a copy kept, so a loop whose
// state grows never copies it.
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
  // Forgets the passes of an earlier launch of the loop.
  void Restart() {
    has_previous_ = false;
    has_copy_ = false;
  }
  // Called after each pass: whether it left every variable as the previous
  // pass did (false after the first pass of a launch).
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
  bool has_previous_{false};
  bool has_copy_{false};
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
