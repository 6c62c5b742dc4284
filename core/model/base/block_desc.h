// Block description interfaces: a read half, a write half whose every
// operation is fatal, and their combination.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvik {
namespace zent {

class BlockDescReadAPI {
 public:
  virtual int32_t Idx() const = 0;
  virtual int32_t ParentIdx() const = 0;
  virtual size_t VarsSize() const = 0;
  virtual size_t OpsSize() const = 0;
  virtual int32_t ForwardBlockIdx() const = 0;
  virtual ~BlockDescReadAPI() = default;
};

class BlockDescWriteAPI {
 public:
  virtual void SetIdx(int32_t idx);
  virtual void SetParentIdx(int32_t idx);
  virtual void ClearVars();
  virtual void ClearOps();
  virtual void SetForwardBlockIdx(int32_t idx);
  virtual ~BlockDescWriteAPI() = default;
};

class BlockDescAPI : public BlockDescReadAPI, public BlockDescWriteAPI {
 public:
  ~BlockDescAPI() override = default;
};

}  // namespace zent
}  // namespace morvik
