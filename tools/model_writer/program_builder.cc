/*
 * Collects operators, variables and blocks as plain values through chained setters, then turns
 * them into one finished FlatBuffers message. Serialize drives the second half: it walks blocks
 * down to variables and operators, and operators down to parameters and attributes, with all
 * writers sharing one builder. That builder can't create a string, vector or table while another
 * table is open, so each writer creates its children first and opens its own table last. An unset
 * or omitted child travels as a null offset, which TableWriter skips.
 */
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

OpVarDef MakeOpVar(const std::string& parameter, std::vector<std::string> arguments) {
  OpVarDef var;
  var.parameter = parameter;
  // This engages the optional even for an empty list, so Input("X", {}) writes a zero-length
  // vector; an absent one needs `arguments` reset by hand.
  var.arguments = std::move(arguments);
  return var;
}

AttrDef MakeAttr(const std::string& name, int32_t type) {
  AttrDef attr;
  attr.name = name;
  attr.type = type;
  return attr;
}

// Returns pointers into `defs` in writing order, leaving the caller's vector as it is. The
// pointers hold only while `defs` lives unchanged, which is enough for the single WriteTables call
// that uses them.
template <typename Def, typename Key>
std::vector<const Def*> Ordered(const std::vector<Def>& defs, bool sorted, Key key) {
  std::vector<const Def*> out;
  for (const Def& s : defs) out.push_back(&s);
  if (sorted) {
    // The sort is stable, so entries with equal keys keep their insertion order. The order is
    // bytewise, not numeric: "X10" comes before "X2". An entry whose name is omitted from the
    // message still sorts by the name it holds.
    std::stable_sort(out.begin(), out.end(), [&](const Def* a, const Def* b) {
      return std::strcmp(key(*a).c_str(), key(*b).c_str()) < 0;
    });
  }
  return out;
}

template <typename T>
const T& Deref(const T& def) {
  return def;
}
// Overload resolution prefers this more specialised form for pointers, so WriteTables can loop
// over both plain containers and the pointer lists from Ordered.
template <typename T>
const T& Deref(const T* def) {
  return *def;
}

// A vector of tables, one written by `write` per def; absent when `omit`.
template <typename TableT, typename Defs, typename Write>
flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<TableT>>> WriteTables(
    flatbuffers::FlatBufferBuilder* fbb, const Defs& defs, bool omit, Write write) {
  // Omitted and empty differ: with `omit` the field is absent, while empty `defs` give a vector of
  // length zero.
  if (omit) return 0;
  std::vector<flatbuffers::Offset<TableT>> offsets;
  for (const auto& def : defs) offsets.push_back(write(fbb, Deref(def)));
  return fbb->CreateVector(offsets);
}

flatbuffers::Offset<proto::OpAttr> WriteAttr(flatbuffers::FlatBufferBuilder* fbb,
                                             const AttrDef& a) {
  // Every string and vector has to exist before the TableWriter below opens the table, so new
  // offset fields belong in this first half.
  auto name = a.omit_name ? 0 : fbb->CreateString(a.name);
  auto string_value = a.string_value ? fbb->CreateString(*a.string_value) : 0;
  auto int32_list = OptionalVector(fbb, a.int32_list);
  auto float_list = OptionalVector(fbb, a.float_list);
  auto string_list = a.string_list ? fbb->CreateVectorOfStrings(*a.string_list) : 0;
  flatbuffers::Offset<flatbuffers::Vector<uint8_t>> bool_list = 0;
  if (a.bool_list) {
    // The field holds one uint8_t per element while std::vector<bool> packs bits, so the values
    // are expanded first.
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
  // The outer test is for presence, the inner one for the value: an attribute set to false is
  // written as 0, an unset one not at all.
  if (a.bool_value) t.Scalar<uint8_t>(proto::OpAttr::VT_BOOL_VALUE, *a.bool_value ? 1 : 0);
  t.Offset(proto::OpAttr::VT_BOOL_LIST, bool_list);
  t.Scalar(proto::OpAttr::VT_BLOCK_INDEX, a.block_index);
  t.Scalar(proto::OpAttr::VT_INT64_VALUE, a.int64_value);
  t.Offset(proto::OpAttr::VT_BLOCK_INDEX_LIST, block_index_list);
  t.Offset(proto::OpAttr::VT_INT64_LIST, int64_list);
  return t.Finish<proto::OpAttr>();
}

flatbuffers::Offset<proto::OpVar> WriteOpVar(flatbuffers::FlatBufferBuilder* fbb,
                                             const OpVarDef& v) {
  auto parameter = v.omit_parameter ? 0 : fbb->CreateString(v.parameter);
  auto arguments = v.arguments ? fbb->CreateVectorOfStrings(*v.arguments) : 0;
  TableWriter t(fbb);
  t.Offset(proto::OpVar::VT_PARAMETER, parameter);
  t.Offset(proto::OpVar::VT_ARGUMENTS, arguments);
  return t.Finish<proto::OpVar>();
}

const std::string& ParameterOf(const OpVarDef& s) { return s.parameter; }
const std::string& NameOf(const AttrDef& s) { return s.name; }

flatbuffers::Offset<proto::OpDesc> WriteOp(flatbuffers::FlatBufferBuilder* fbb, const OpDef& op) {
  auto type = op.omit_type ? 0 : fbb->CreateString(op.type);
  auto inputs = WriteTables<proto::OpVar>(fbb, Ordered(op.inputs, op.sorted, ParameterOf),
                                          op.omit_inputs, WriteOpVar);
  auto outputs = WriteTables<proto::OpVar>(fbb, Ordered(op.outputs, op.sorted, ParameterOf),
                                           op.omit_outputs, WriteOpVar);
  auto attrs = WriteTables<proto::OpAttr>(fbb, Ordered(op.attrs, op.sorted, NameOf),
                                          op.omit_attrs, WriteAttr);
  TableWriter t(fbb);
  t.Offset(proto::OpDesc::VT_TYPE, type);
  t.Offset(proto::OpDesc::VT_INPUTS, inputs);
  t.Offset(proto::OpDesc::VT_OUTPUTS, outputs);
  t.Offset(proto::OpDesc::VT_ATTRS, attrs);
  return t.Finish<proto::OpDesc>();
}

flatbuffers::Offset<proto::VarDesc> WriteVar(flatbuffers::FlatBufferBuilder* fbb,
                                             const VarDef& v) {
  auto name = v.omit_name ? 0 : fbb->CreateString(v.name);
  flatbuffers::Offset<proto::VarTypeDesc> type = 0;
  // The description is built from the inside out: tensor, LoD tensor, then type, each table
  // finished before the next one starts. The switches nest the same way: omit_type drops
  // everything below it, and omit_tensor matters only with has_tensor_desc.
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
      // With omit_tensor the offset is still null here, so the LoD table is written without its
      // tensor.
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
                                                 const BlockDef& b) {
  // Variables and operators go out in insertion order; sorting applies only to the lists inside an
  // operator.
  auto vars = WriteTables<proto::VarDesc>(fbb, b.vars, b.omit_vars, WriteVar);
  auto ops = WriteTables<proto::OpDesc>(fbb, b.ops, b.omit_ops, WriteOp);
  TableWriter t(fbb);
  t.Scalar(proto::BlockDesc::VT_IDX, b.idx);
  t.Scalar(proto::BlockDesc::VT_PARENT_IDX, b.parent_idx);
  t.Offset(proto::BlockDesc::VT_VARS, vars);
  t.Offset(proto::BlockDesc::VT_OPS, ops);
  t.Scalar(proto::BlockDesc::VT_FORWARD_BLOCK_IDX, b.forward_block_idx);
  return t.Finish<proto::BlockDesc>();
}

}  // namespace

// Appends without looking for the parameter, so a second call with the same name makes a second
// entry, unlike the attribute setters.
OpDef& OpDef::Input(const std::string& parameter, std::vector<std::string> arguments) {
  inputs.push_back(MakeOpVar(parameter, std::move(arguments)));
  return *this;
}

OpDef& OpDef::Output(const std::string& parameter, std::vector<std::string> arguments) {
  outputs.push_back(MakeOpVar(parameter, std::move(arguments)));
  return *this;
}

// Linear search for the first match, null when there is none. The pointer goes into the `attrs`
// vector, so appending another attribute may invalidate it.
AttrDef* OpDef::FindAttr(const std::string& name) {
  for (AttrDef& a : attrs) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

OpDef& OpDef::SetAttr(AttrDef attr) {
  // The name is read before `attr` is moved from. A match is overwritten whole and keeps its
  // position: SetInt("a", 1) followed by SetFloat("a", 2.f) leaves one float attribute with no
  // int32_value.
  AttrDef* existing = FindAttr(attr.name);
  if (existing != nullptr) {
    *existing = std::move(attr);
  } else {
    attrs.push_back(std::move(attr));
  }
  return *this;
}

// An attribute of `kind` whose value sits in `slot`.
template <typename V>
AttrDef Typed(const std::string& name, int32_t kind, std::optional<V> AttrDef::*slot, V value) {
  AttrDef a = MakeAttr(name, kind);
  // Assigning through the member pointer engages just this one optional. V is deduced from both
  // slot and value, so the two types must agree exactly.
  a.*slot = std::move(value);
  return a;
}

OpDef& OpDef::SetInt(const std::string& name, int32_t value) {
  return SetAttr(Typed(name, attr_type::kInt32, &AttrDef::int32_value, value));
}
OpDef& OpDef::SetFloat(const std::string& name, float value) {
  return SetAttr(Typed(name, attr_type::kFloat32, &AttrDef::float_value, value));
}
OpDef& OpDef::SetString(const std::string& name, const std::string& value) {
  return SetAttr(Typed(name, attr_type::kString, &AttrDef::string_value, value));
}
OpDef& OpDef::SetInts(const std::string& name, std::vector<int32_t> values) {
  return SetAttr(Typed(name, attr_type::kInt32List, &AttrDef::int32_list, std::move(values)));
}
OpDef& OpDef::SetFloats(const std::string& name, std::vector<float> values) {
  return SetAttr(Typed(name, attr_type::kFloat32List, &AttrDef::float_list, std::move(values)));
}
OpDef& OpDef::SetStrings(const std::string& name, std::vector<std::string> values) {
  return SetAttr(Typed(name, attr_type::kStringList, &AttrDef::string_list, std::move(values)));
}
OpDef& OpDef::SetBool(const std::string& name, bool value) {
  return SetAttr(Typed(name, attr_type::kBool, &AttrDef::bool_value, value));
}
OpDef& OpDef::SetBools(const std::string& name, std::vector<bool> values) {
  return SetAttr(Typed(name, attr_type::kBoolList, &AttrDef::bool_list, std::move(values)));
}
OpDef& OpDef::SetBlock(const std::string& name, int32_t block_idx) {
  // The index is stored twice: Typed fills int32_value and the next line block_index, so a caller
  // that changes one later must change the other too.
  AttrDef a = Typed(name, attr_type::kBlock, &AttrDef::int32_value, block_idx);
  a.block_index = block_idx;
  return SetAttr(std::move(a));
}
OpDef& OpDef::SetBlocks(const std::string& name, std::vector<int32_t> block_idxs) {
  return SetAttr(
      Typed(name, attr_type::kBlockList, &AttrDef::block_index_list, std::move(block_idxs)));
}
OpDef& OpDef::SetInt64(const std::string& name, int64_t value) {
  return SetAttr(Typed(name, attr_type::kInt64, &AttrDef::int64_value, value));
}
OpDef& OpDef::SetInt64s(const std::string& name, std::vector<int64_t> values) {
  return SetAttr(Typed(name, attr_type::kInt64List, &AttrDef::int64_list, std::move(values)));
}

OpDef& OpDef::KernelType(const std::string& alias, TargetType target, PrecisionType precision,
                           DataLayoutType layout) {
  // Takes the operator's type as it is now, so changing `type` afterwards leaves the old one in
  // the text. The enums are written as decimal integers: type "scale" with alias "def" starts as
  // "scale/def/". A slash inside the type or alias isn't escaped.
  return KernelTypeText(type + "/" + alias + "/" + std::to_string(static_cast<int>(target)) + "/" +
                        std::to_string(static_cast<int>(precision)) + "/" +
                        std::to_string(static_cast<int>(layout)));
}

OpDef& OpDef::KernelTypeText(const std::string& value) { return SetString(kKernelTypeAttr, value); }

VarDef& BlockDef::AddTensorVar(const std::string& name, int32_t data_type,
                                 std::vector<int64_t> dims, bool persistable) {
  VarDef v;
  v.name = name;
  v.data_type = data_type;
  v.dims = std::move(dims);
  // False leaves the field unset, so it is absent from the message; an explicit false needs
  // Persistable(false) on the result.
  if (persistable) v.persistable = true;
  vars.push_back(std::move(v));
  // `vars` is a deque, whose push_back leaves references to existing elements valid; a vector
  // could move them when it grows.
  return vars.back();
}

VarDef& BlockDef::AddVar(const std::string& name, int32_t kind) {
  VarDef v;
  v.name = name;
  v.kind = kind;
  // Only `kind` is then left of the type description, as data_type, dims and lod_level are written
  // inside the tensor description.
  v.has_tensor_desc = false;
  vars.push_back(std::move(v));
  return vars.back();
}

OpDef& BlockDef::AddOp(const std::string& type) {
  OpDef op;
  op.type = type;
  ops.push_back(std::move(op));
  return ops.back();
}

void BlockDef::AddFeedFetchVars() {
  AddVar("feed", var_type::kFeedList).Persistable();
  AddVar("fetch", var_type::kFetchList).Persistable();
}

OpDef& BlockDef::AddFeed(const std::string& var, int32_t col) {
  // Only names the two variables and declares neither: "feed" comes from AddFeedFetchVars and
  // `var` from its own Add call. The same holds for AddFetch.
  return AddOp("feed").Input("X", {"feed"}).Output("Out", {var}).SetInt("col", col);
}

OpDef& BlockDef::AddFetch(const std::string& var, int32_t col) {
  return AddOp("fetch").Input("X", {var}).Output("Out", {"fetch"}).SetInt("col", col);
}

BlockDef& ProgramBuilder::AddBlock(std::optional<int32_t> parent_idx) {
  BlockDef b;
  // Read before the push, so the index equals the block's position: 0 for the first, 1 for the
  // second. The field stays public and can be overwritten through the returned reference.
  b.idx = static_cast<int32_t>(blocks_.size());
  b.parent_idx = parent_idx;
  blocks_.push_back(std::move(b));
  return blocks_.back();
}

// Uses a fresh builder and changes no member, so it can be called again after further edits.
std::string ProgramBuilder::Serialize() const {
  flatbuffers::FlatBufferBuilder fbb;
  // Needed here although TableWriter sets it too: the generated Create functions below bypass
  // TableWriter, and with blocks omitted none has run yet. Without it, a version equal to the
  // schema default would be dropped from its table.
  fbb.ForceDefaults(true);
  auto blocks = WriteTables<proto::BlockDesc>(&fbb, blocks_, omit_blocks_, WriteBlock);
  flatbuffers::Offset<proto::ProgramVersionDesc> version = 0;
  // Tests presence, not value, so version 0 still gets its table.
  if (version_) version = proto::CreateProgramVersionDesc(fbb, *version_);
  flatbuffers::Offset<proto::OpVersionMapDesc> op_version_map = 0;
  // Without any operator versions the whole map is absent rather than empty.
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
