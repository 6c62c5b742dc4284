// The wire format of the program and parameter messages, fixed apart from
// the schema file: every field's slot (its vtable entry at 4 + 2 x slot), and
// one message encoded by hand, byte by byte, read through the views. Two
// fields swapped in framework.fbs would keep the writer and the reader
// agreeing with each other and still fail here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model_parser/flatbuffers/framework_generated.h"
#include "model_parser/flatbuffers/program_desc.h"
#include "tests/model/model_fixtures.h"

namespace morvik {
namespace zent {
namespace fbs {
namespace {

struct Slot {
  const char* field;
  int vtable_entry;  // the generated VT_ constant
  int slot;
};

constexpr int Entry(int slot) { return 4 + 2 * slot; }

TEST(WireFormat, FieldSlots) {
  namespace p = proto;
  namespace v = proto::VarTypeDesc_;
  namespace q = proto::ParamDesc_;
  const std::vector<Slot> slots = {
      {"ProgramDesc.blocks", p::ProgramDesc::VT_BLOCKS, 0},
      {"ProgramDesc.version", p::ProgramDesc::VT_VERSION, 1},
      {"ProgramDesc.op_version_map", p::ProgramDesc::VT_OP_VERSION_MAP, 2},
      {"ProgramVersionDesc.version", p::ProgramVersionDesc::VT_VERSION, 0},
      {"OpVersionMapDesc.pairs", p::OpVersionMapDesc::VT_PAIRS, 0},
      {"OpVersionPair.op_type", p::OpVersionPair::VT_OP_TYPE, 0},
      {"OpVersionPair.op_version", p::OpVersionPair::VT_OP_VERSION, 1},
      {"OpVersionDesc.version", p::OpVersionDesc::VT_VERSION, 0},
      {"BlockDesc.idx", p::BlockDesc::VT_IDX, 0},
      {"BlockDesc.parent_idx", p::BlockDesc::VT_PARENT_IDX, 1},
      {"BlockDesc.vars", p::BlockDesc::VT_VARS, 2},
      {"BlockDesc.ops", p::BlockDesc::VT_OPS, 3},
      {"BlockDesc.forward_block_idx", p::BlockDesc::VT_FORWARD_BLOCK_IDX, 4},
      {"VarDesc.name", p::VarDesc::VT_NAME, 0},
      {"VarDesc.type", p::VarDesc::VT_TYPE, 1},
      {"VarDesc.persistable", p::VarDesc::VT_PERSISTABLE, 2},
      {"VarDesc.reserved_flag", p::VarDesc::VT_RESERVED_FLAG, 3},
      {"VarTypeDesc.type", p::VarTypeDesc::VT_TYPE, 0},
      {"VarTypeDesc.tensor", p::VarTypeDesc::VT_TENSOR, 1},
      {"VarTypeDesc.lod_tensor", p::VarTypeDesc::VT_LOD_TENSOR, 2},
      {"VarTypeDesc.tensor_array", p::VarTypeDesc::VT_TENSOR_ARRAY, 3},
      {"VarTypeDesc.lod_tensor_list", p::VarTypeDesc::VT_LOD_TENSOR_LIST, 4},
      {"VarTypeDesc.int_list", p::VarTypeDesc::VT_INT_LIST, 5},
      {"TensorDesc.data_type", v::TensorDesc::VT_DATA_TYPE, 0},
      {"TensorDesc.dims", v::TensorDesc::VT_DIMS, 1},
      {"LoDTensorDesc.tensor", v::LoDTensorDesc::VT_TENSOR, 0},
      {"LoDTensorDesc.lod_level", v::LoDTensorDesc::VT_LOD_LEVEL, 1},
      {"LoDTensorArrayDesc.tensor", v::LoDTensorArrayDesc::VT_TENSOR, 0},
      {"LoDTensorArrayDesc.lod_level", v::LoDTensorArrayDesc::VT_LOD_LEVEL, 1},
      {"LoDTensorListDesc.lod_tensors", v::LoDTensorListDesc::VT_LOD_TENSORS, 0},
      {"IntListDesc.values", v::IntListDesc::VT_VALUES, 0},
      {"OpDesc.type", p::OpDesc::VT_TYPE, 0},
      {"OpDesc.inputs", p::OpDesc::VT_INPUTS, 1},
      {"OpDesc.outputs", p::OpDesc::VT_OUTPUTS, 2},
      {"OpDesc.attrs", p::OpDesc::VT_ATTRS, 3},
      {"OpDesc.reserved_flag", p::OpDesc::VT_RESERVED_FLAG, 4},
      {"OpVar.parameter", p::OpVar::VT_PARAMETER, 0},
      {"OpVar.arguments", p::OpVar::VT_ARGUMENTS, 1},
      {"OpAttr.name", p::OpAttr::VT_NAME, 0},
      {"OpAttr.type", p::OpAttr::VT_TYPE, 1},
      {"OpAttr.int32_value", p::OpAttr::VT_INT32_VALUE, 2},
      {"OpAttr.float_value", p::OpAttr::VT_FLOAT_VALUE, 3},
      {"OpAttr.string_value", p::OpAttr::VT_STRING_VALUE, 4},
      {"OpAttr.int32_list", p::OpAttr::VT_INT32_LIST, 5},
      {"OpAttr.float_list", p::OpAttr::VT_FLOAT_LIST, 6},
      {"OpAttr.string_list", p::OpAttr::VT_STRING_LIST, 7},
      {"OpAttr.bool_value", p::OpAttr::VT_BOOL_VALUE, 8},
      {"OpAttr.bool_list", p::OpAttr::VT_BOOL_LIST, 9},
      {"OpAttr.block_index", p::OpAttr::VT_BLOCK_INDEX, 10},
      {"OpAttr.int64_value", p::OpAttr::VT_INT64_VALUE, 11},
      {"OpAttr.block_index_list", p::OpAttr::VT_BLOCK_INDEX_LIST, 12},
      {"OpAttr.int64_list", p::OpAttr::VT_INT64_LIST, 13},
      {"CombinedParamsDesc.params", p::CombinedParamsDesc::VT_PARAMS, 0},
      {"ParamDesc.reserved_info", p::ParamDesc::VT_RESERVED_INFO, 0},
      {"ParamDesc.name", p::ParamDesc::VT_NAME, 1},
      {"ParamDesc.variable_type", p::ParamDesc::VT_VARIABLE_TYPE, 2},
      {"ParamDesc.variable", p::ParamDesc::VT_VARIABLE, 3},
      {"ReservedInfo.reserved0", q::ReservedInfo::VT_RESERVED0, 0},
      {"ReservedInfo.reserved1", q::ReservedInfo::VT_RESERVED1, 1},
      {"ParamDesc_::LoDTensorDesc.lod_level", q::LoDTensorDesc::VT_LOD_LEVEL, 0},
      {"ParamDesc_::LoDTensorDesc.lod", q::LoDTensorDesc::VT_LOD, 1},
      {"ParamDesc_::LoDTensorDesc.dims", q::LoDTensorDesc::VT_DIMS, 2},
      {"ParamDesc_::LoDTensorDesc.data_type", q::LoDTensorDesc::VT_DATA_TYPE, 3},
      {"ParamDesc_::LoDTensorDesc.data", q::LoDTensorDesc::VT_DATA, 4},
  };
  for (const Slot& s : slots) EXPECT_EQ(s.vtable_entry, Entry(s.slot)) << s.field;
  EXPECT_EQ(static_cast<int>(q::VariableDesc_LoDTensorDesc), 1);
}

// ProgramDesc { blocks: [BlockDesc { idx: 2, parent_idx: 1, ops: [OpDesc {
// type: "relu" }], forward_block_idx: 5 }], version: { version: 9 } },
// laid out by hand (little-endian; offsets forward from where they sit).
const uint8_t kHandEncodedProgram[] = {
    0x0c, 0x00, 0x00, 0x00,  // 00 root: ProgramDesc table at 0c
    0x08, 0x00, 0x0c, 0x00,  // 04 ProgramDesc vtable: 8 bytes, table 12 bytes
    0x04, 0x00, 0x08, 0x00,  // 08   slot 0 blocks at +4, slot 1 version at +8
    0x08, 0x00, 0x00, 0x00,  // 0c ProgramDesc table: vtable at 0c - 8
    0x08, 0x00, 0x00, 0x00,  // 10   blocks: vector at 18
    0x18, 0x00, 0x00, 0x00,  // 14   version: table at 2c
    0x01, 0x00, 0x00, 0x00,  // 18 blocks vector: 1 element
    0x2c, 0x00, 0x00, 0x00,  // 1c   BlockDesc table at 48
    0x06, 0x00, 0x0c, 0x00,  // 20 ProgramVersionDesc vtable: 6 bytes, table 12
    0x04, 0x00, 0x00, 0x00,  // 24   slot 0 version at +4; padding
    0x00, 0x00, 0x00, 0x00,  // 28 padding
    0x0c, 0x00, 0x00, 0x00,  // 2c ProgramVersionDesc table: vtable at 2c - 12
    0x09, 0x00, 0x00, 0x00,  // 30   version: 9 (int64)
    0x00, 0x00, 0x00, 0x00,  // 34
    0x0e, 0x00, 0x14, 0x00,  // 38 BlockDesc vtable: 14 bytes, table 20
    0x04, 0x00, 0x08, 0x00,  // 3c   slot 0 idx at +4, slot 1 parent_idx at +8
    0x00, 0x00, 0x0c, 0x00,  // 40   slot 2 vars absent, slot 3 ops at +12
    0x10, 0x00, 0x00, 0x00,  // 44   slot 4 forward_block_idx at +16; padding
    0x10, 0x00, 0x00, 0x00,  // 48 BlockDesc table: vtable at 48 - 16
    0x02, 0x00, 0x00, 0x00,  // 4c   idx: 2
    0x01, 0x00, 0x00, 0x00,  // 50   parent_idx: 1
    0x08, 0x00, 0x00, 0x00,  // 54   ops: vector at 5c
    0x05, 0x00, 0x00, 0x00,  // 58   forward_block_idx: 5
    0x01, 0x00, 0x00, 0x00,  // 5c ops vector: 1 element
    0x0c, 0x00, 0x00, 0x00,  // 60   OpDesc table at 6c
    0x06, 0x00, 0x08, 0x00,  // 64 OpDesc vtable: 6 bytes, table 8
    0x04, 0x00, 0x00, 0x00,  // 68   slot 0 type at +4; padding
    0x08, 0x00, 0x00, 0x00,  // 6c OpDesc table: vtable at 6c - 8
    0x04, 0x00, 0x00, 0x00,  // 70   type: string at 74
    0x04, 0x00, 0x00, 0x00,  // 74 string of 4 bytes
    0x72, 0x65, 0x6c, 0x75,  // 78   "relu"
    0x00, 0x00, 0x00, 0x00,  // 7c   terminator, padding
};

TEST(WireFormat, HandEncodedProgramReadsThroughTheViews) {
  const std::string bytes(reinterpret_cast<const char*>(kHandEncodedProgram),
                          sizeof(kHandEncodedProgram));
  const std::shared_ptr<ProgramDescView> view = test_models::ProgramView(bytes);
  ASSERT_EQ(view->BlocksSize(), 1u);
  ASSERT_TRUE(view->HasVersion());
  EXPECT_EQ(view->Version(), 9);
  const BlockDescView* block = view->GetBlock(0);
  EXPECT_EQ(block->Idx(), 2);
  EXPECT_EQ(block->ParentIdx(), 1);
  EXPECT_EQ(block->ForwardBlockIdx(), 5);
  EXPECT_EQ(block->VarsSize(), 0u);
  ASSERT_EQ(block->OpsSize(), 1u);
  EXPECT_EQ(block->GetOp(0)->Type(), "relu");
}

}  // namespace
}  // namespace fbs
}  // namespace zent
}  // namespace morvik
