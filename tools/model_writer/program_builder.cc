#include "tools/model_writer/program_builder.h"

#include <algorithm>
#include <cstring>

#include "model_parser/flatbuffers/framework_generated.h"
#include "tools/model_writer/table_writer.h"

namespace morvik {
namespace zent {
namespace model_writer {

namespace proto = ::morvik::zent::fbs::proto;

namespace {

OpVarSpec MakeOpVar(const std::string& parameter, std::vector<std::string> arguments) {
  OpVarSpec var;
  var.parameter = parameter;
  var.arguments = std::move(arguments);
  return var;
}

AttrSpec MakeAttr(const std::string& name, int32_t type) {
  AttrSpec attr;
  attr.name = name;
  attr.type = type;
  return attr;
}

template <typename Spec, typename Key>
std::vector<const Spec*> Ordered(const std::vector<Spec>& specs, bool sorted, Key key) {
  std::vector<const Spec*> out;
  for (const Spec& s : specs) out.push_back(&s);
  if (sorted) {
    std::stable_sort(out.begin(), out.end(), [&](const Spec* a, const Spec* b) {
      return std::strcmp(key(*a).c_str(), key(*b).c_str()) < 0;
    });
  }
  return out;
}

flatbuffers::Offset<proto::OpAttr> WriteAttr(flatbuffers::FlatBufferBuilder* fbb,
                                             const AttrSpec& a) {
  auto name = a.omit_name ? 0 : fbb->CreateString(a.name);
  auto string_value = a.string_value ? fbb->CreateString(*a.string_value) : 0;
  auto int32_list = OptionalVector(fbb, a.int32_list);
  auto float_list = OptionalVector(fbb, a.float_list);
  auto string_list = a.string_list ? fbb->CreateVectorOfStrings(*a.string_list) : 0;
  flatbuffers::Offset<flatbuffers::Vector<uint8_t>> bool_list = 0;
  if (a.bool_list) {
    std::vector<uint8_t> bytes(a.bool_list->begin(), a.bool_list->end());
    bool_list = fbb->CreateVector(bytes);
  }
  auto block_index_list = OptionalVector(fbb, a.block_index_list);
  auto int64_list = OptionalVector(fbb, a.int64_list);

  TableWriter t(fbb);
  t.Offset(proto::OpAttr::VT_NAME, name);
  t.Scalar(proto::OpAttr::VT_TYPE, a.type);
  t.Scalar(proto::OpAttr::VT_INT32_VALUE, a.int32_value);
  t.Scalar(proto::OpAttr::VT_FLOAT_VALUE, a.float_value);
  t.Offset(proto::OpAttr::VT_STRING_VALUE, string_value);
  t.Offset(proto::OpAttr::VT_INT32_LIST, int32_list);
  t.Offset(proto::OpAttr::VT_FLOAT_LIST, float_list);
  t.Offset(proto::OpAttr::VT_STRING_LIST, string_list);
  if (a.bool_value) t.Scalar<uint8_t>(proto::OpAttr::VT_BOOL_VALUE, *a.bool_value ? 1 : 0);
  t.Offset(proto::OpAttr::VT_BOOL_LIST, bool_list);
  t.Scalar(proto::OpAttr::VT_BLOCK_INDEX, a.block_index);
  t.Scalar(proto::OpAttr::VT_INT64_VALUE, a.int64_value);
  t.Offset(proto::OpAttr::VT_BLOCK_INDEX_LIST, block_index_list);
  t.Offset(proto::OpAttr::VT_INT64_LIST, int64_list);
  return t.Finish<proto::OpAttr>();
}

flatbuffers::Offset<proto::OpVar> WriteOpVar(flatbuffers::FlatBufferBuilder* fbb,
                                             const OpVarSpec& v) {
  auto parameter = v.omit_parameter ? 0 : fbb->CreateString(v.parameter);
  auto arguments = v.arguments ? fbb->CreateVectorOfStrings(*v.arguments) : 0;
  TableWriter t(fbb);
  t.Offset(proto::OpVar::VT_PARAMETER, parameter);
  t.Offset(proto::OpVar::VT_ARGUMENTS, arguments);
  return t.Finish<proto::OpVar>();
}

flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<proto::OpVar>>> WriteOpVars(
    flatbuffers::FlatBufferBuilder* fbb, const std::vector<OpVarSpec>& vars, bool sorted,
    bool omit) {
  if (omit) return 0;
  std::vector<flatbuffers::Offset<proto::OpVar>> offsets;
  for (const OpVarSpec* v :
       Ordered(vars, sorted, [](const OpVarSpec& s) -> const std::string& { return s.parameter; })) {
    offsets.push_back(WriteOpVar(fbb, *v));
  }
  return fbb->CreateVector(offsets);
}

flatbuffers::Offset<proto::OpDesc> WriteOp(flatbuffers::FlatBufferBuilder* fbb, const OpSpec& op) {
  auto type = op.omit_type ? 0 : fbb->CreateString(op.type);
  auto inputs = WriteOpVars(fbb, op.inputs, op.sorted, op.omit_inputs);
  auto outputs = WriteOpVars(fbb, op.outputs, op.sorted, op.omit_outputs);
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<proto::OpAttr>>> attrs = 0;
  if (!op.omit_attrs) {
    std::vector<flatbuffers::Offset<proto::OpAttr>> offsets;
    for (const AttrSpec* a :
         Ordered(op.attrs, op.sorted, [](const AttrSpec& s) -> const std::string& { return s.name; })) {
      offsets.push_back(WriteAttr(fbb, *a));
    }
    attrs = fbb->CreateVector(offsets);
  }
  TableWriter t(fbb);
  t.Offset(proto::OpDesc::VT_TYPE, type);
  t.Offset(proto::OpDesc::VT_INPUTS, inputs);
  t.Offset(proto::OpDesc::VT_OUTPUTS, outputs);
  t.Offset(proto::OpDesc::VT_ATTRS, attrs);
  return t.Finish<proto::OpDesc>();
}

flatbuffers::Offset<proto::VarDesc> WriteVar(flatbuffers::FlatBufferBuilder* fbb,
                                             const VarSpec& v) {
  auto name = v.omit_name ? 0 : fbb->CreateString(v.name);
  flatbuffers::Offset<proto::VarTypeDesc> type = 0;
  if (!v.omit_type) {
    flatbuffers::Offset<proto::VarTypeDesc_::LoDTensorDesc> lod_tensor = 0;
    if (v.has_tensor_desc) {
      flatbuffers::Offset<proto::VarTypeDesc_::TensorDesc> tensor = 0;
      if (!v.omit_tensor) {
        auto dims = OptionalVector(fbb, v.dims);
        TableWriter td(fbb);
        td.Scalar(proto::VarTypeDesc_::TensorDesc::VT_DATA_TYPE, v.data_type);
        td.Offset(proto::VarTypeDesc_::TensorDesc::VT_DIMS, dims);
        tensor = td.Finish<proto::VarTypeDesc_::TensorDesc>();
      }
      TableWriter lt(fbb);
      lt.Offset(proto::VarTypeDesc_::LoDTensorDesc::VT_TENSOR, tensor);
      lt.Scalar(proto::VarTypeDesc_::LoDTensorDesc::VT_LOD_LEVEL, v.lod_level);
      lod_tensor = lt.Finish<proto::VarTypeDesc_::LoDTensorDesc>();
    }
    TableWriter tt(fbb);
    tt.Scalar(proto::VarTypeDesc::VT_TYPE, v.kind);
    tt.Offset(proto::VarTypeDesc::VT_LOD_TENSOR, lod_tensor);
    type = tt.Finish<proto::VarTypeDesc>();
  }
  TableWriter t(fbb);
  t.Offset(proto::VarDesc::VT_NAME, name);
  t.Offset(proto::VarDesc::VT_TYPE, type);
  if (v.persistable) t.Scalar<uint8_t>(proto::VarDesc::VT_PERSISTABLE, *v.persistable ? 1 : 0);
  return t.Finish<proto::VarDesc>();
}

flatbuffers::Offset<proto::BlockDesc> WriteBlock(flatbuffers::FlatBufferBuilder* fbb,
                                                 const BlockSpec& b) {
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<proto::VarDesc>>> vars = 0;
  if (!b.omit_vars) {
    std::vector<flatbuffers::Offset<proto::VarDesc>> offsets;
    for (const VarSpec& v : b.vars) offsets.push_back(WriteVar(fbb, v));
    vars = fbb->CreateVector(offsets);
  }
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<proto::OpDesc>>> ops = 0;
  if (!b.omit_ops) {
    std::vector<flatbuffers::Offset<proto::OpDesc>> offsets;
    for (const OpSpec& op : b.ops) offsets.push_back(WriteOp(fbb, op));
    ops = fbb->CreateVector(offsets);
  }
  TableWriter t(fbb);
  t.Scalar(proto::BlockDesc::VT_IDX, b.idx);
  t.Scalar(proto::BlockDesc::VT_PARENT_IDX, b.parent_idx);
  t.Offset(proto::BlockDesc::VT_VARS, vars);
  t.Offset(proto::BlockDesc::VT_OPS, ops);
  t.Scalar(proto::BlockDesc::VT_FORWARD_BLOCK_IDX, b.forward_block_idx);
  return t.Finish<proto::BlockDesc>();
}

}  // namespace

OpSpec& OpSpec::Input(const std::string& parameter, std::vector<std::string> arguments) {
  inputs.push_back(MakeOpVar(parameter, std::move(arguments)));
  return *this;
}

OpSpec& OpSpec::Output(const std::string& parameter, std::vector<std::string> arguments) {
  outputs.push_back(MakeOpVar(parameter, std::move(arguments)));
  return *this;
}

AttrSpec* OpSpec::FindAttr(const std::string& name) {
  for (AttrSpec& a : attrs) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

OpSpec& OpSpec::SetAttr(AttrSpec attr) {
  AttrSpec* existing = FindAttr(attr.name);
  if (existing != nullptr) {
    *existing = std::move(attr);
  } else {
    attrs.push_back(std::move(attr));
  }
  return *this;
}

OpSpec& OpSpec::SetInt(const std::string& name, int32_t value) {
  AttrSpec a = MakeAttr(name, attr_type::kInt32);
  a.int32_value = value;
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetFloat(const std::string& name, float value) {
  AttrSpec a = MakeAttr(name, attr_type::kFloat32);
  a.float_value = value;
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetString(const std::string& name, const std::string& value) {
  AttrSpec a = MakeAttr(name, attr_type::kString);
  a.string_value = value;
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetInts(const std::string& name, std::vector<int32_t> values) {
  AttrSpec a = MakeAttr(name, attr_type::kInt32List);
  a.int32_list = std::move(values);
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetFloats(const std::string& name, std::vector<float> values) {
  AttrSpec a = MakeAttr(name, attr_type::kFloat32List);
  a.float_list = std::move(values);
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetStrings(const std::string& name, std::vector<std::string> values) {
  AttrSpec a = MakeAttr(name, attr_type::kStringList);
  a.string_list = std::move(values);
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetBool(const std::string& name, bool value) {
  AttrSpec a = MakeAttr(name, attr_type::kBool);
  a.bool_value = value;
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetBools(const std::string& name, std::vector<bool> values) {
  AttrSpec a = MakeAttr(name, attr_type::kBoolList);
  a.bool_list = std::move(values);
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetBlock(const std::string& name, int32_t block_idx) {
  AttrSpec a = MakeAttr(name, attr_type::kBlock);
  a.int32_value = block_idx;
  a.block_index = block_idx;
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetBlocks(const std::string& name, std::vector<int32_t> block_idxs) {
  AttrSpec a = MakeAttr(name, attr_type::kBlockList);
  a.block_index_list = std::move(block_idxs);
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetInt64(const std::string& name, int64_t value) {
  AttrSpec a = MakeAttr(name, attr_type::kInt64);
  a.int64_value = value;
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::SetInt64s(const std::string& name, std::vector<int64_t> values) {
  AttrSpec a = MakeAttr(name, attr_type::kInt64List);
  a.int64_list = std::move(values);
  return SetAttr(std::move(a));
}

OpSpec& OpSpec::KernelType(const std::string& alias, TargetType target, PrecisionType precision,
                           DataLayoutType layout) {
  return KernelTypeText(type + "/" + alias + "/" + std::to_string(static_cast<int>(target)) + "/" +
                        std::to_string(static_cast<int>(precision)) + "/" +
                        std::to_string(static_cast<int>(layout)));
}

OpSpec& OpSpec::KernelTypeText(const std::string& value) { return SetString(kKernelTypeAttr, value); }

VarSpec& BlockSpec::AddTensorVar(const std::string& name, int32_t data_type,
                                 std::vector<int64_t> dims, bool persistable) {
  VarSpec v;
  v.name = name;
  v.data_type = data_type;
  v.dims = std::move(dims);
  if (persistable) v.persistable = true;
  vars.push_back(std::move(v));
  return vars.back();
}

VarSpec& BlockSpec::AddVar(const std::string& name, int32_t kind) {
  VarSpec v;
  v.name = name;
  v.kind = kind;
  v.has_tensor_desc = false;
  vars.push_back(std::move(v));
  return vars.back();
}

OpSpec& BlockSpec::AddOp(const std::string& type) {
  OpSpec op;
  op.type = type;
  ops.push_back(std::move(op));
  return ops.back();
}

void BlockSpec::AddFeedFetchVars() {
  AddVar("feed", var_type::kFeedList).Persistable();
  AddVar("fetch", var_type::kFetchList).Persistable();
}

OpSpec& BlockSpec::AddFeed(const std::string& var, int32_t col) {
  return AddOp("feed").Input("X", {"feed"}).Output("Out", {var}).SetInt("col", col);
}

OpSpec& BlockSpec::AddFetch(const std::string& var, int32_t col) {
  return AddOp("fetch").Input("X", {var}).Output("Out", {"fetch"}).SetInt("col", col);
}

BlockSpec& ProgramBuilder::AddBlock(std::optional<int32_t> parent_idx) {
  BlockSpec b;
  b.idx = static_cast<int32_t>(blocks_.size());
  b.parent_idx = parent_idx;
  blocks_.push_back(std::move(b));
  return blocks_.back();
}

std::string ProgramBuilder::Serialize() const {
  flatbuffers::FlatBufferBuilder fbb;
  fbb.ForceDefaults(true);
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<proto::BlockDesc>>> blocks = 0;
  if (!omit_blocks_) {
    std::vector<flatbuffers::Offset<proto::BlockDesc>> offsets;
    for (const BlockSpec& b : blocks_) offsets.push_back(WriteBlock(&fbb, b));
    blocks = fbb.CreateVector(offsets);
  }
  flatbuffers::Offset<proto::ProgramVersionDesc> version = 0;
  if (version_) version = proto::CreateProgramVersionDesc(fbb, *version_);
  flatbuffers::Offset<proto::OpVersionMapDesc> op_version_map = 0;
  if (!op_versions_.empty()) {
    std::vector<flatbuffers::Offset<proto::OpVersionPair>> pairs;
    for (const auto& p : op_versions_) {
      auto op_type = fbb.CreateString(p.first);
      auto op_version = proto::CreateOpVersionDesc(fbb, p.second);
      pairs.push_back(proto::CreateOpVersionPair(fbb, op_type, op_version));
    }
    op_version_map = proto::CreateOpVersionMapDescDirect(fbb, &pairs);
  }
  TableWriter t(&fbb);
  t.Offset(proto::ProgramDesc::VT_BLOCKS, blocks);
  t.Offset(proto::ProgramDesc::VT_VERSION, version);
  t.Offset(proto::ProgramDesc::VT_OP_VERSION_MAP, op_version_map);
  return FinishMessage(&fbb, t.Finish<proto::ProgramDesc>());
}

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
