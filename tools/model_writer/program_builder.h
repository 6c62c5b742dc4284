// Program descriptions for tests: blocks, variables and operators described
// as plain values, then serialised as one ProgramDesc message. Every optional
// field that is unset is left out of the message; the omit_* switches leave
// out vectors and required fields to build malformed messages.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"

namespace morvik {
namespace zent {
namespace model_writer {

// Stored variable-type codes.
namespace var_type {
constexpr int32_t kBool = 0;
constexpr int32_t kInt16 = 1;
constexpr int32_t kInt32 = 2;
constexpr int32_t kInt64 = 3;
constexpr int32_t kFP16 = 4;
constexpr int32_t kFP32 = 5;
constexpr int32_t kLoDTensor = 7;
constexpr int32_t kLoDTensorArray = 8;
constexpr int32_t kUInt8 = 20;
constexpr int32_t kInt8 = 21;
// Kinds the tooling gives the feed and fetch list variables.
constexpr int32_t kFeedList = 9;
constexpr int32_t kFetchList = 10;
}  // namespace var_type

// Stored attribute kinds.
namespace attr_type {
constexpr int32_t kInt32 = 0;
constexpr int32_t kFloat32 = 1;
constexpr int32_t kString = 2;
constexpr int32_t kInt32List = 3;
constexpr int32_t kFloat32List = 4;
constexpr int32_t kStringList = 5;
constexpr int32_t kBool = 6;
constexpr int32_t kBoolList = 7;
constexpr int32_t kBlock = 8;
constexpr int32_t kInt64 = 9;
constexpr int32_t kBlockList = 10;
constexpr int32_t kInt64List = 11;
}  // namespace attr_type

constexpr char kKernelTypeAttr[] = "__@kernel_type_attr@__";

// One attribute. `type` is the stored kind; each value field is written only
// when set, so any combination (for instance a kind that disagrees with the
// filled field) can be built.
struct AttrDef {
  std::string name;
  bool omit_name = false;
  std::optional<int32_t> type;
  std::optional<int32_t> int32_value;
  std::optional<float> float_value;
  std::optional<std::string> string_value;
  std::optional<std::vector<int32_t>> int32_list;
  std::optional<std::vector<float>> float_list;
  std::optional<std::vector<std::string>> string_list;
  std::optional<bool> bool_value;
  std::optional<std::vector<bool>> bool_list;
  std::optional<int32_t> block_index;
  std::optional<int64_t> int64_value;
  std::optional<std::vector<int32_t>> block_index_list;
  std::optional<std::vector<int64_t>> int64_list;
};

// One input or output parameter with its argument names.
struct OpVarDef {
  std::string parameter;
  bool omit_parameter = false;
  std::optional<std::vector<std::string>> arguments;
};

struct OpDef {
  std::string type;
  bool omit_type = false;
  std::vector<OpVarDef> inputs;
  std::vector<OpVarDef> outputs;
  std::vector<AttrDef> attrs;
  bool omit_inputs = false;
  bool omit_outputs = false;
  bool omit_attrs = false;
  // Inputs, outputs and attributes are written sorted by key (strcmp order)
  // unless this is false; then they keep their insertion order.
  bool sorted = true;

  OpDef& Input(const std::string& parameter, std::vector<std::string> arguments);
  OpDef& Output(const std::string& parameter, std::vector<std::string> arguments);

  // Typed attributes: the kind and its value slot. A name set again is
  // replaced.
  OpDef& SetInt(const std::string& name, int32_t value);
  OpDef& SetFloat(const std::string& name, float value);
  OpDef& SetString(const std::string& name, const std::string& value);
  OpDef& SetInts(const std::string& name, std::vector<int32_t> values);
  OpDef& SetFloats(const std::string& name, std::vector<float> values);
  OpDef& SetStrings(const std::string& name, std::vector<std::string> values);
  OpDef& SetBool(const std::string& name, bool value);
  OpDef& SetBools(const std::string& name, std::vector<bool> values);
  // Block indices go to int32_value (where readers take them) and to
  // block_index; lists to block_index_list.
  OpDef& SetBlock(const std::string& name, int32_t block_idx);
  OpDef& SetBlocks(const std::string& name, std::vector<int32_t> block_idxs);
  OpDef& SetInt64(const std::string& name, int64_t value);
  OpDef& SetInt64s(const std::string& name, std::vector<int64_t> values);
  OpDef& SetAttr(AttrDef attr);
  // "__@kernel_type_attr@__" = type/alias/target/precision/layout.
  OpDef& KernelType(const std::string& alias, TargetType target, PrecisionType precision,
                     DataLayoutType layout);
  OpDef& KernelTypeText(const std::string& value);

  AttrDef* FindAttr(const std::string& name);
};

struct VarDef {
  std::string name;
  bool omit_name = false;
  bool omit_type = false;  // no VarTypeDesc at all (a required field)
  std::optional<int32_t> kind = var_type::kLoDTensor;
  // The tensor description (VarTypeDesc.lod_tensor) is written when this is
  // true; its `tensor` (required) is left out with omit_tensor.
  bool has_tensor_desc = true;
  bool omit_tensor = false;
  std::optional<int32_t> data_type;
  std::optional<std::vector<int64_t>> dims;
  std::optional<int32_t> lod_level;
  std::optional<bool> persistable;

  VarDef& Persistable(bool value = true) {
    persistable = value;
    return *this;
  }
};

struct BlockDef {
  std::optional<int32_t> idx;
  std::optional<int32_t> parent_idx;
  std::optional<int32_t> forward_block_idx;
  std::deque<VarDef> vars;
  std::deque<OpDef> ops;
  bool omit_vars = false;
  bool omit_ops = false;

  // References stay valid as more are added.
  VarDef& AddTensorVar(const std::string& name, int32_t data_type, std::vector<int64_t> dims,
                        bool persistable = false);
  // A variable of another kind, without tensor description.
  VarDef& AddVar(const std::string& name, int32_t kind);
  OpDef& AddOp(const std::string& type);
  // The persistable "feed" and "fetch" list variables.
  void AddFeedFetchVars();
  // feed: X = {"feed"}, Out = {var}; fetch: X = {var}, Out = {"fetch"};
  // both with the int attribute "col".
  OpDef& AddFeed(const std::string& var, int32_t col);
  OpDef& AddFetch(const std::string& var, int32_t col);
};

class ProgramBuilder {
 public:
  // Block i gets idx i; `parent_idx` is written when given.
  BlockDef& AddBlock(std::optional<int32_t> parent_idx = std::nullopt);
  BlockDef& block(size_t i) { return blocks_.at(i); }
  const BlockDef& block(size_t i) const { return blocks_.at(i); }
  size_t blocks_size() const { return blocks_.size(); }

  // The version table: present with version 0 until changed or removed.
  ProgramBuilder& SetVersion(int64_t version) {
    version_ = version;
    return *this;
  }
  ProgramBuilder& RemoveVersion() {
    version_.reset();
    return *this;
  }
  ProgramBuilder& AddOpVersion(const std::string& op_type, int32_t version) {
    op_versions_.emplace_back(op_type, version);
    return *this;
  }
  // Leaves ProgramDesc.blocks out of the message.
  ProgramBuilder& OmitBlocks(bool omit = true) {
    omit_blocks_ = omit;
    return *this;
  }

  // The finished ProgramDesc message.
  std::string Serialize() const;

 private:
  std::deque<BlockDef> blocks_;
  std::optional<int64_t> version_ = 0;
  std::vector<std::pair<std::string, int32_t>> op_versions_;
  bool omit_blocks_ = false;
};

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
