// Program description interfaces: a read half, a write half whose every
// operation is fatal, and their combination.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvik {
namespace zent {

class ProgramDescReadAPI {
 public:
  virtual size_t BlocksSize() const = 0;
  virtual bool HasVersion() const = 0;
  virtual int64_t Version() const = 0;
  // Whether the description carries an operator version map it interprets.
  virtual bool HasOpVersionMap() const { return false; }
  virtual ~ProgramDescReadAPI() = default;
};

class ProgramDescWriteAPI {
 public:
  virtual void ClearBlocks();
  virtual void SetVersion(int64_t version);
  virtual ~ProgramDescWriteAPI() = default;
};

class ProgramDescAPI : public ProgramDescReadAPI, public ProgramDescWriteAPI {
 public:
  ~ProgramDescAPI() override = default;
};

}  // namespace zent
}  // namespace morvik
