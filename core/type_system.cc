/*
 * Hands out one shared record for each combination of kind, target, precision, layout and device.
 * A request is folded into a 64-bit key, looked up under a mutex and, on a miss, built with a
 * readable name and stored. Tensor and tensor list types have separate caches, and the step scope
 * type is a single static record.
 */
#include "core/type_system.h"

#include <map>
#include <memory>
#include <mutex>

namespace morvik {
namespace zent {

namespace {

// Each round mixes the running value back in through its shifts, so the order of the fields
// matters. Starting from kind 2, the first round's shifts contribute 128 and 0.
uint64_t TypeKey(int kind, TargetType target, PrecisionType precision, DataLayoutType layout,
                 int device) {
  uint64_t h = static_cast<uint64_t>(kind);
  for (int64_t v : {static_cast<int64_t>(target), static_cast<int64_t>(precision),
                    static_cast<int64_t>(layout), static_cast<int64_t>(device)}) {
    h ^= static_cast<uint64_t>(v) + 0x9e3779b9ULL + (h << 6) + (h >> 2);
  }
  return h;
}

using TypeCache = std::map<uint64_t, std::unique_ptr<Type>>;

// One lock spans lookup and insertion, so concurrent requests for a key get the same pointer.
// Entries are not erased, and the map owns each record, so callers must not delete it.
const Type* GetOrCreate(TypeCache* cache, std::mutex* mu, Type::Kind kind, const char* prefix,
                        TargetType target, PrecisionType precision, DataLayoutType layout,
                        int device) {
  const uint64_t key = TypeKey(kind, target, precision, layout, device);
  std::lock_guard<std::mutex> lock(*mu);
  auto it = cache->find(key);
  if (it != cache->end()) return it->second.get();
  std::string name = std::string(prefix) + TargetToStr(target) + "," + PrecisionToStr(precision) +
                     "," + DataLayoutToStr(layout) + "," + std::to_string(device) + ">";
  auto* type = new Type(kind, target, precision, layout, static_cast<int16_t>(device),
                        std::move(name));
  (*cache)[key].reset(type);
  return type;
}

}  // namespace

const Type* Type::GetTensorType(TargetType target, PrecisionType precision, DataLayoutType layout,
                                int device) {
  // Function-local statics are initialized once, on the first call, even when threads race to make
  // it.
  static TypeCache cache;
  static std::mutex mu;
  return GetOrCreate(&cache, &mu, kTensor, "Tensor<", target, precision, layout, device);
}

const Type* Type::GetTensorListType(TargetType target, PrecisionType precision,
                                    DataLayoutType layout, int device) {
  static TypeCache cache;
  static std::mutex mu;
  return GetOrCreate(&cache, &mu, kTensorList, "TensorList<", target, precision, layout, device);
}

const Type* Type::GetStepScopeType() {
  static const Type type(kStepScope, TargetType::kUnk, PrecisionType::kUnk, DataLayoutType::kUnk,
                         -1, "StepScope");
  return &type;
}

}  // namespace zent
}  // namespace morvik
