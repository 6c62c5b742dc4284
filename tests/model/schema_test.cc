// Verification of program and parameter messages against the schema.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model_parser/flatbuffers/framework_generated.h"
#include "model_parser/flatbuffers/param_desc.h"
#include "model_parser/flatbuffers/program_desc.h"
#include "tests/model/model_fixtures.h"

namespace morvik {
namespace zent {
namespace fbs {
namespace {

namespace mw = model_writer;
using test_models::ProgramView;
using test_models::ToParserBuffer;

// The patterns are regular expressions, so dots and parentheses are escaped. They quote the
// checked expression itself, which ties them to its exact spelling.
constexpr char kProgramRejected[] =
    "Check failed: verifier\\.VerifyBuffer<morvik::zent::fbs::proto::ProgramDesc>\\(nullptr\\): "
    "Program verification failed\\.";
// The space after the opening parenthesis is part of the expected text, unlike in the other two
// patterns.
constexpr char kCombinedRejected[] =
    "Check failed: verifier\\.VerifyBuffer<morvik::zent::fbs::proto::CombinedParamsDesc>\\( "
    "nullptr\\): CombinedParamsDesc verification failed\\.";
constexpr char kParamRejected[] =
    "Check failed: verifier\\.VerifyBuffer<morvik::zent::fbs::proto::ParamDesc>\\(nullptr\\): "
    "Param verification failed\\.";

// Building the view is the whole test, because its constructor runs the verifier.
void InitCombined(const std::string& message) {
  CombinedParamsDescView view(ToParserBuffer(message));
}

// This view takes a pointer to the buffer, so the buffer is a named local declared first and
// destroyed last.
void InitParam(const std::string& message) {
  model_parser::ParserBuffer buf = ToParserBuffer(message);
  ParamDescView view(&buf);
}

TEST(SchemaDeathTest, ZeroLengthReadLeavesAnUnverifiableByte) {
  // ParserBuffer(0) holds one byte: what a zero-length message read leaves.
  model_parser::ParserBuffer one(0);
  // Setting the byte gives the verifier the same input on each run. One byte is too short for the
  // 4-byte root offset that starts a flatbuffer.
  static_cast<char*>(one.data())[0] = 0;
  ProgramDescView prog;
  EXPECT_DEATH(prog.Init(std::move(one)), kProgramRejected);
  EXPECT_DEATH(InitCombined(std::string(1, '\0')), kCombinedRejected);
  EXPECT_DEATH(InitParam(std::string(1, '\0')), kParamRejected);
}

TEST(SchemaDeathTest, MissingRequiredFields) {
  // The damage runs on an otherwise valid block and leaves out a single required field.
  struct Case {
    const char* what;
    std::function<void(mw::BlockDef*)> damage;
  };
  const std::vector<Case> cases = {
      {"VarDesc.name", [](mw::BlockDef* b) { b->vars[0].omit_name = true; }},
      {"VarDesc.type", [](mw::BlockDef* b) { b->vars[0].omit_type = true; }},
      {"LoDTensorDesc.tensor", [](mw::BlockDef* b) { b->vars[0].omit_tensor = true; }},
      {"OpDesc.type", [](mw::BlockDef* b) { b->ops[0].omit_type = true; }},
      {"OpAttr.name", [](mw::BlockDef* b) { b->ops[0].attrs[0].omit_name = true; }},
      {"OpVar.parameter", [](mw::BlockDef* b) { b->ops[0].inputs[0].omit_parameter = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mw::ProgramBuilder prog;
    // The reference points into prog, so damage done through it appears in the next Serialize().
    mw::BlockDef& b = prog.AddBlock();
    b.AddTensorVar("x", mw::var_type::kFP32, {2});
    // One input and one attribute are needed here because some of the cases index inputs[0] and
    // attrs[0].
    b.AddOp("relu").Input("X", {"x"}).Output("Out", {"x"}).SetInt("k", 1);
    EXPECT_EQ(ProgramView(prog.Serialize())->BlocksSize(), 1u);  // intact: accepted
    c.damage(&b);
    EXPECT_DEATH(ProgramView(prog.Serialize()), kProgramRejected);
  }

  // A parameter's name is required whether its message stands alone or sits inside a combined one.
  mw::ParamDef nameless = mw::MakeParam("w", {1}, std::vector<float>{1.f});
  nameless.omit_name = true;
  EXPECT_DEATH(InitParam(mw::SerializeParam(nameless)), kParamRejected);
  EXPECT_DEATH(InitCombined(mw::SerializeCombinedParams({nameless})), kCombinedRejected);
}

TEST(SchemaDeathTest, UnionTypesOtherThanTensorPassVerificationAndAreRejectedAfter) {
  // Type 0 is the empty union and 2 is not the tensor type. Generated flatbuffers verifiers accept
  // union types they do not know, so the view has to test the type itself before it uses the value
  // as a tensor.
  for (uint8_t type : {0, 2}) {
    mw::ParamDef p = mw::MakeParam("w", {1}, std::vector<float>{1.f});
    p.variable_type = type;
    const std::string message = mw::SerializeParam(p);
    flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(message.data()),
                                   message.size());
    EXPECT_TRUE(verifier.VerifyBuffer<proto::ParamDesc>(nullptr));
    EXPECT_DEATH(InitParam(message),
                 "Check failed: desc_->variable_type\\(\\) == "
                 "proto::ParamDesc_::VariableDesc_LoDTensorDesc: ");
  }
}

TEST(Schema, DefaultsOfAbsentFields) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  // With idx left out, the block is expected to read back as 0.
  b.idx.reset();
  mw::BlockDef& sub = prog.AddBlock(0);
  // Only the second block sets this, so the first shows the default of -1 for an absent value.
  sub.forward_block_idx = 0;
  mw::AttrDef mismatched;  // says float, carries only the int slot
  mismatched.name = "m";
  mismatched.type = mw::attr_type::kFloat32;
  mismatched.int32_value = 5;
  b.AddOp("op").SetAttr(mismatched);
  auto view = ProgramView(prog.Serialize());
  EXPECT_EQ(view->GetBlock(0)->Idx(), 0);
  EXPECT_EQ(view->GetBlock(0)->ParentIdx(), 0);
  EXPECT_EQ(view->GetBlock(0)->ForwardBlockIdx(), -1);
  EXPECT_EQ(view->GetBlock(1)->Idx(), 1);
  EXPECT_EQ(view->GetBlock(1)->ForwardBlockIdx(), 0);
  const OpDescView* op = view->GetBlock(0)->GetOp(0);
  EXPECT_EQ(op->GetAttrType("m"), OpDescAPI::AttrType::FLOAT32);
  // GetAttr reads the slot of the requested type and does not consult the stored type: the empty
  // float slot gives 0, while the int slot still gives 5.
  EXPECT_EQ(op->GetAttr<float>("m"), 0.f);
  EXPECT_EQ(op->GetAttr<int32_t>("m"), 5);
}

#if !defined(__aarch64__)
// The verifier's table budget is its default of 1,000,000 per message. The
// schema has no recursive table, so its nesting limit of 64 cannot be hit.
std::string ProgramWithEmptyBlocks(size_t blocks) {
  flatbuffers::FlatBufferBuilder fbb;
  // All the blocks refer to this one empty vector, which keeps the message small. It is made first
  // because flatbuffers cannot build a vector while a table is open.
  auto no_ops = fbb.CreateVector(std::vector<flatbuffers::Offset<proto::OpDesc>>());
  std::vector<flatbuffers::Offset<proto::BlockDesc>> offsets(blocks);
  for (auto& o : offsets) o = proto::CreateBlockDesc(fbb, 0, 0, 0, no_ops);
  auto vec = fbb.CreateVector(offsets);
  fbb.Finish(proto::CreateProgramDesc(fbb, vec));
  // The bytes are copied out because the builder owns its buffer and is destroyed on return.
  return std::string(reinterpret_cast<const char*>(fbb.GetBufferPointer()), fbb.GetSize());
}

TEST(SchemaDeathTest, TableBudget) {
  // 999,999 blocks and the root table make exactly 1,000,000, the last accepted count; one more
  // block makes 1,000,001 and is refused.
  EXPECT_EQ(ProgramView(ProgramWithEmptyBlocks(999999))->BlocksSize(), 999999u);  // + root
  EXPECT_DEATH(ProgramView(ProgramWithEmptyBlocks(1000000)), kProgramRejected);
}
#endif

}  // namespace
}  // namespace fbs
}  // namespace zent
}  // namespace morvik
