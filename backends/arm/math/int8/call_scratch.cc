/*
 * Picks a call's buffer at construction: the workspace of ctx when one is given and the size fits,
 * else a heap block that the destructor frees.
 */
#include "backends/arm/math/int8/call_scratch.h"

#include <cstring>

#include "core/device_info.h"
#include "core/target_wrapper.h"

namespace morvik {
namespace zent {

CallScratch::CallScratch(int64_t bytes, Context<TargetType::kARM>* ctx) : bytes_(bytes) {
  if (ctx != nullptr && bytes <= DeviceInfo::Global().llc_size()) {
    data_ = ctx->WorkspaceData<int8_t>();
  } else if (bytes > 0) {
    heap_ = static_cast<int8_t*>(host::malloc(static_cast<size_t>(bytes)));
    data_ = heap_;
  }
}

CallScratch::~CallScratch() { host::free(heap_); }

int8_t* CallScratch::data() const { return data_; }

void CallScratch::Clear() const {
  // With zero bytes data_ can be null, so memset is skipped.
  if (bytes_ > 0) std::memset(data_, 0, static_cast<size_t>(bytes_));
}

}  // namespace zent
}  // namespace morvik
