/*
 * Detects that a loop's variables have come to rest by comparing two consecutive passes.
 * PassRepeated counts the passes and acts on the first two of each period: Sign describes the
 * variables in signature_ and lists their memory in bytes_, the first pass of a pair keeps both in
 * previous_ and copy_, and the second compares against them. Bind must come first, since it sets
 * the scope, the names and the copy limit.
 */
#include "kernels/host/loop_progress.h"

#include <algorithm>
#include <cstring>

#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// The first word of a variable's signature.
enum Kind : uint64_t { kMissing, kEmpty, kTensor, kArray };

}  // namespace

void LoopProgress::Bind(const Scope* scope, const std::vector<std::string>& names) {
  scope_ = scope;
  names_ = names;
  vars_.clear();
  // The pointers are cached across passes, so the scope and the variables found must outlive the
  // use of this binding. A null entry is kept as a place for Sign to fill.
  for (const std::string& name : names_) vars_.push_back(scope->FindVar(name));
  // A copy of the loop's state as large as a quarter of the memory is not
  // taken: such a loop goes unchecked.
  max_copy_bytes_ = DataBytesLimit() / 4;
  Restart();
}

void LoopProgress::SignTensor(const TensorZent& t) {
  const DDim& dims = t.dims();
  const LoD& lod = t.lod();
  // What a kernel may read of the tensor's view, within its buffer.
  const size_t space = t.buffer()->space();
  // Space 100 and offset 40 leave 60 bytes; an offset past the end gives 0, where the unsigned
  // subtraction would wrap.
  const size_t in_buffer = space > t.offset() ? space - t.offset() : 0;
  const size_t bytes = t.IsInitialized() ? std::min(ReadableBytes(&t), in_buffer) : 0;
  signature_.push_back(static_cast<uint64_t>(t.precision()));
  signature_.push_back(static_cast<uint64_t>(t.target()));
  signature_.push_back(t.IsInitialized() ? 1 : 0);
  signature_.push_back(bytes);
  // Each list is preceded by its length, so that different dims and LoDs cannot flatten into the
  // same run of words.
  signature_.push_back(dims.size());
  for (size_t i = 0; i < dims.size(); ++i) signature_.push_back(static_cast<uint64_t>(dims[i]));
  signature_.push_back(lod.size());
  for (const std::vector<uint64_t>& level : lod) {
    signature_.push_back(level.size());
    signature_.insert(signature_.end(), level.begin(), level.end());
  }
  if (bytes == 0) return;
  bytes_.push_back(Bytes{t.data<uint8_t>(), bytes});
  // A view lies within its buffer's memory: the sum stays far below 2^64.
  total_bytes_ += bytes;
  if (total_bytes_ > max_copy_bytes_) too_many_bytes_ = true;
}

bool LoopProgress::Sign() {
  signature_.clear();
  bytes_.clear();
  total_bytes_ = 0;
  too_many_bytes_ = false;
  for (size_t v = 0; v < vars_.size(); ++v) {
    if (vars_[v] == nullptr) vars_[v] = scope_->FindVar(names_[v]);
    const Variable* var = vars_[v];
    if (var == nullptr) {
      signature_.push_back(kMissing);
    } else if (var->IsEmpty()) {
      signature_.push_back(kEmpty);
    } else if (var->IsType<TensorZent>()) {
      signature_.push_back(kTensor);
      SignTensor(var->Get<TensorZent>());
    } else if (var->IsType<TensorArray>()) {
      const TensorArray& array = var->Get<TensorArray>();
      signature_.push_back(kArray);
      signature_.push_back(array.size());
      for (const TensorZent& t : array) SignTensor(t);
    } else {
      return false;
    }
    if (too_many_bytes_) return false;
  }
  return true;
}

bool LoopProgress::CompareAndCopy() {
  // On the second pass of a pair the size is already right, because the equal signatures include
  // the byte counts; the first pass's bytes are therefore still in place.
  CheckedResize(&copy_, total_bytes_, "while: copy of the loop's state");
  uint8_t* dst = copy_.data();
  bool equal = true;
  for (const Bytes& b : bytes_) {
    if (equal && std::memcmp(dst, b.data, b.size) == 0) {
      dst += b.size;
      continue;
    }
    equal = false;
    std::memcpy(dst, b.data, b.size);
    dst += b.size;
  }
  return equal;
}

bool LoopProgress::PassRepeated() {
  // Passes 0 and 1 are looked at, then 64 and 65; passes 2 to 63 return on the next line.
  const uint64_t phase = pass_++ % kSamplePeriod;
  if (phase > 1) return false;
  if (!Sign()) {
    has_previous_ = false;
    return false;
  }
  if (phase == 0) {
    CompareAndCopy();
    previous_.swap(signature_);
    has_previous_ = true;
    return false;
  }
  // The order of the operands matters: bytes are compared only once the signatures agree, which
  // makes the ranges in copy_ line up with those in bytes_.
  const bool repeated = has_previous_ && signature_ == previous_ && CompareAndCopy();
  has_previous_ = false;
  return repeated;
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
