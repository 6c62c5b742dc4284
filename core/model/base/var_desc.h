// Variable description interfaces and the in-memory variable-type code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvik {
namespace zent {

// In-memory variable-type codes. Codes without an enumerator (6, 7, 11 to
// 20) are carried through without interpretation.
enum class VarDataType : int32_t {
  BOOL = 0,
  INT16 = 1,
  INT32 = 2,
  INT64 = 3,
  FP16 = 4,
  FP32 = 5,
  UINT8 = 8,
  INT8 = 9,
  LOD_TENSOR = 10,
};

class VarDescReadAPI {
 public:
  using Type = VarDataType;
  virtual std::string Name() const = 0;
  virtual Type GetType() const = 0;
  virtual bool Persistable() const = 0;
  virtual std::vector<int64_t> GetShape() const = 0;
  virtual ~VarDescReadAPI() = default;
};

class VarDescWriteAPI {
 public:
  using Type = VarDataType;
  virtual void SetName(std::string name);
  virtual void SetType(Type type);
  virtual void SetPersistable(bool persistable);
  virtual void SetShape(const std::vector<int64_t>& dims);
  virtual ~VarDescWriteAPI() = default;
};

class VarDescAPI : public VarDescReadAPI, public VarDescWriteAPI {
 public:
  using Type = VarDataType;
  ~VarDescAPI() override = default;
};

}  // namespace zent
}  // namespace morvik
