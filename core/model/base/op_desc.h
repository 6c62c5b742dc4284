// Operator description interfaces and the attribute kind codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvik {
namespace zent {

// Attribute kinds; the codes are those stored in a model.
enum class OpAttrType : int32_t {
  // Codes do not group by kind, so a list code cannot be computed from its scalar code: INT32 is 0
  // with its list at 3, while INT64 is 9 with its list at 11.
  INT32 = 0,
  FLOAT32 = 1,
  STRING = 2,
  INT32_LIST = 3,
  FLOAT32_LIST = 4,
  STRING_LIST = 5,
  BOOL = 6,
  BOOL_LIST = 7,
  BLOCK = 8,
  INT64 = 9,
  BLOCK_LIST = 10,
  INT64_LIST = 11,
};

// Pure virtual throughout, so a concrete description has to supply every query.
class OpDescReadAPI {
 public:
  using AttrType = OpAttrType;
  virtual std::string Type() const = 0;
  // One parameter name maps to a list of argument names, since a parameter may hold several
  // variables.
  virtual std::vector<std::string> Input(const std::string& param) const = 0;
  virtual std::vector<std::string> InputArgumentNames() const = 0;
  virtual std::vector<std::string> Output(const std::string& param) const = 0;
  virtual std::vector<std::string> OutputArgumentNames() const = 0;
  virtual bool ContainsAttr(const std::string& name) const = 0;
  virtual AttrType GetAttrType(const std::string& name) const = 0;
  virtual std::vector<std::string> AttrNames() const = 0;
  virtual ~OpDescReadAPI() = default;
};

// These are not pure virtual: a read-only description can leave them out and inherit the fatal
// bodies.
class OpDescWriteAPI {
 public:
  virtual void SetType(const std::string& type);
  virtual void SetInput(const std::string& param, const std::vector<std::string>& args);
  virtual void SetOutput(const std::string& param, const std::vector<std::string>& args);
  virtual ~OpDescWriteAPI() = default;
};

class OpDescAPI : public OpDescReadAPI, public OpDescWriteAPI {
 public:
  using AttrType = OpAttrType;
  ~OpDescAPI() override = default;
};

}  // namespace zent
}  // namespace morvik
