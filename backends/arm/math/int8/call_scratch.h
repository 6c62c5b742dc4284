// Scratch memory of one call of an int8 routine. Routines own the first
// llc_size bytes of the calling thread's workspace; scratch that does not
// fit there comes from the heap for the call, so data a caller keeps from
// byte llc_size on is never overwritten and the workspace never moves.
// Members are out of line: units built with other instruction flags share
// one copy.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace morvik {
namespace zent {

class CallScratch {
 public:
  // `bytes` at the start of the workspace when ctx is given and they fit in
  // llc_size; otherwise a heap block of the call (none for 0 bytes).
  CallScratch(int64_t bytes, Context<TargetType::kARM>* ctx);
  ~CallScratch();
  CallScratch(const CallScratch&) = delete;
  CallScratch& operator=(const CallScratch&) = delete;

  int8_t* data() const;
  // Sets every byte to 0.
  void Clear() const;

 private:
  int64_t bytes_;
  int8_t* data_{nullptr};
  int8_t* heap_{nullptr};
};

}  // namespace zent
}  // namespace morvik
