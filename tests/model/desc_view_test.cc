// The description views over messages built by the model writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model_parser/flatbuffers/op_desc.h"
#include "model_parser/flatbuffers/program_desc.h"
#include "model_parser/flatbuffers/traits.h"
#include "model_parser/flatbuffers/var_desc.h"
#include "model_parser/flatbuffers/vector_view.h"
#include "tests/model/model_fixtures.h"

namespace morvik {
namespace zent {
namespace fbs {
namespace {

namespace mw = model_writer;
using test_models::ProgramView;
using test_models::ToParserBuffer;
using AttrType = OpDescAPI::AttrType;

// Shared by all the entries in WriteOperationsStop, so setters and the inputs()/outputs()
// accessors must die with the same sentence. The last dot is escaped because EXPECT_DEATH takes a
// regular expression.
constexpr char kReadOnly[] =
    "This additional interface is temporarily unavailable in flatbuffers read-only mode\\.";

// One operator built by `fill`, kept with its program.
struct OneOp {
  // The program is serialized only after `fill` has returned, so `fill` must make all its changes
  // to the operator before then. It runs inside the constructor, which makes it fine for callers
  // to capture locals by reference.
  explicit OneOp(const std::function<void(mw::OpDef&)>& fill) {
    mw::ProgramBuilder prog;
    fill(prog.AddBlock().AddOp("op"));
    program = ProgramView(prog.Serialize());
  }
  // The reference leads into the view that `program` owns, so tests keep the OneOp in a named
  // local for as long as they use the operator.
  const OpDescView& op() const { return *program->GetBlock(0)->GetOp(0); }
  std::unique_ptr<ProgramDescView> program;
};

// The rows drive both halves of the test: their setters put all twelve kinds on one operator, then
// the same rows are read back by name. Keeping the attributes together shows that a lookup picks
// the right entry among many.
TEST(OpDescView, AttributeOfEveryKind) {
  // Each kind is stored under its own name; "empty" has a kind but no value
  // field at all, so every getter reads its default there.
  struct Row {
    // Must equal the name used inside `set`, since the checks look the attribute up by this one.
    const char* name;
    AttrType kind;
    std::function<void(mw::OpDef&)> set;
    // Null where no getter exists for the kind; the loop then checks only the presence and the
    // kind.
    std::function<void(const OpDescView&, const std::string&)> expect_value;
    // Called with "empty" rather than with the row's own name, so it sees an attribute that exists
    // but has no value in the slot being read.
    std::function<void(const OpDescView&, const std::string&)> expect_default;
  };
  const std::vector<Row> rows = {
      {"i32", AttrType::INT32, [](mw::OpDef& o) { o.SetInt("i32", -7); },
       [](const OpDescView& v, const std::string& n) { EXPECT_EQ(v.GetAttr<int32_t>(n), -7); },
       [](const OpDescView& v, const std::string& n) { EXPECT_EQ(v.GetAttr<int32_t>(n), 0); }},
      {"f32", AttrType::FLOAT32, [](mw::OpDef& o) { o.SetFloat("f32", 0.25f); },
       [](const OpDescView& v, const std::string& n) { EXPECT_EQ(v.GetAttr<float>(n), 0.25f); },
       [](const OpDescView& v, const std::string& n) { EXPECT_EQ(v.GetAttr<float>(n), 0.f); }},
      {"str", AttrType::STRING, [](mw::OpDef& o) { o.SetString("str", std::string("a\0b", 3)); },
       [](const OpDescView& v, const std::string& n) {
         // The explicit length keeps the zero byte and the "b" after it; built from the literal
         // alone, the expected string would end at "a".
         EXPECT_EQ(v.GetAttr<std::string>(n), std::string("a\0b", 3));
       },
       [](const OpDescView& v, const std::string& n) { EXPECT_EQ(v.GetAttr<std::string>(n), ""); }},
      {"i32s", AttrType::INT32_LIST, [](mw::OpDef& o) { o.SetInts("i32s", {3, -1, 2}); },
       [](const OpDescView& v, const std::string& n) {
         // The getter returns a view, not a vector. The explicit conversion copies the elements
         // out so that they can be compared with a plain vector.
         EXPECT_EQ(std::vector<int>(v.GetAttr<std::vector<int>>(n)), (std::vector<int>{3, -1, 2}));
       },
       [](const OpDescView& v, const std::string& n) {
         EXPECT_TRUE(v.GetAttr<std::vector<int>>(n).empty());
       }},
      {"f32s", AttrType::FLOAT32_LIST, [](mw::OpDef& o) { o.SetFloats("f32s", {0.5f, -8.f}); },
       [](const OpDescView& v, const std::string& n) {
         EXPECT_EQ(std::vector<float>(v.GetAttr<std::vector<float>>(n)),
                   (std::vector<float>{0.5f, -8.f}));
       },
       [](const OpDescView& v, const std::string& n) {
         EXPECT_TRUE(v.GetAttr<std::vector<float>>(n).empty());
       }},
      {"strs", AttrType::STRING_LIST, [](mw::OpDef& o) { o.SetStrings("strs", {"", "xy"}); },
       [](const OpDescView& v, const std::string& n) {
         EXPECT_EQ(std::vector<std::string>(v.GetAttr<std::vector<std::string>>(n)),
                   (std::vector<std::string>{"", "xy"}));
       },
       [](const OpDescView& v, const std::string& n) {
         EXPECT_TRUE(v.GetAttr<std::vector<std::string>>(n).empty());
       }},
      {"b", AttrType::BOOL, [](mw::OpDef& o) { o.SetBool("b", true); },
       [](const OpDescView& v, const std::string& n) { EXPECT_TRUE(v.GetAttr<bool>(n)); },
       [](const OpDescView& v, const std::string& n) { EXPECT_FALSE(v.GetAttr<bool>(n)); }},
      // No getter reads bool lists or block lists; only their kind is seen.
      {"bs", AttrType::BOOL_LIST, [](mw::OpDef& o) { o.SetBools("bs", {true, false}); }, nullptr,
       nullptr},
      // Block indices are read from the int32 slot.
      {"blk", AttrType::BLOCK, [](mw::OpDef& o) { o.SetBlock("blk", 3); },
       [](const OpDescView& v, const std::string& n) { EXPECT_EQ(v.GetAttr<int32_t>(n), 3); },
       nullptr},
      {"i64", AttrType::INT64, [](mw::OpDef& o) { o.SetInt64("i64", int64_t{1} << 40); },
       [](const OpDescView& v, const std::string& n) {
         // Bit 40 lies outside 32 bits, so a value that passed through an int32 on its way would
         // come back as 0.
         EXPECT_EQ(v.GetAttr<int64_t>(n), int64_t{1} << 40);
       },
       [](const OpDescView& v, const std::string& n) { EXPECT_EQ(v.GetAttr<int64_t>(n), 0); }},
      {"blks", AttrType::BLOCK_LIST, [](mw::OpDef& o) { o.SetBlocks("blks", {1, 2}); }, nullptr,
       nullptr},
      {"i64s", AttrType::INT64_LIST, [](mw::OpDef& o) { o.SetInt64s("i64s", {-1, int64_t{1} << 33}); },
       [](const OpDescView& v, const std::string& n) {
         // The two elements test sign and width together: -1 must stay negative and 1 << 33 must
         // keep its high bits.
         EXPECT_EQ(std::vector<int64_t>(v.GetAttr<std::vector<int64_t>>(n)),
                   (std::vector<int64_t>{-1, int64_t{1} << 33}));
       },
       [](const OpDescView& v, const std::string& n) {
         EXPECT_TRUE(v.GetAttr<std::vector<int64_t>>(n).empty());
       }},
  };
  OneOp m([&](mw::OpDef& op) {
    for (const Row& r : rows) r.set(op);
    mw::AttrDef empty;
    empty.name = "empty";
    // The kind is one of the list kinds, yet no list is stored. Even the int64 list getter, whose
    // kind matches, must return an empty view instead of failing.
    empty.type = mw::attr_type::kInt64List;
    op.SetAttr(empty);
  });
  const OpDescView& op = m.op();
  // Twelve rows plus "empty" make 13 names; an attribute without a value still counts.
  EXPECT_EQ(op.AttrNames().size(), rows.size() + 1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(op.ContainsAttr(r.name));
    EXPECT_EQ(op.GetAttrType(r.name), r.kind);
    if (r.expect_value) r.expect_value(op, r.name);
    if (r.expect_default) r.expect_default(op, "empty");
  }
  // A getter reads its own slot whatever the kind: int of a float is 0.
  EXPECT_EQ(op.GetAttr<int32_t>("f32"), 0);
  // There is no conversion either: the -7 stored under "i32" does not show up as -7.f, and a list
  // attribute read as an int gives the default as well.
  EXPECT_EQ(op.GetAttr<float>("i32"), 0.f);
  EXPECT_EQ(op.GetAttr<int32_t>("bs"), 0);
}

// Queries that can answer "no" return false or an empty list, while getters that owe the caller a
// value abort. Callers therefore test ContainsAttr before they read an optional attribute.
TEST(OpDescViewDeathTest, MissingAttributes) {
  // Leaves out the whole attribute vector, not just its entries, so the lookups below start from
  // an absent vector.
  OneOp m([](mw::OpDef& op) { op.omit_attrs = true; });
  const OpDescView& op = m.op();
  EXPECT_FALSE(op.ContainsAttr("scale"));
  EXPECT_TRUE(op.AttrNames().empty());
  EXPECT_DEATH(op.GetAttr<float>("scale"), "Check failed: it: Attr scaledoes not exist\\.");
  EXPECT_DEATH(op.GetAttr<std::vector<int>>("pads"), "Check failed: it: Attr padsdoes not exist\\.");
  // Asking for the kind fails in a check of its own, with other wording than the value getters
  // above.
  EXPECT_DEATH(op.GetAttrType("axis"), "Check failed: attr: Can not find attr: axis");

  OneOp bad([](mw::OpDef& op) {
    // Valid kinds are 0 to 11, so these are the nearest invalid codes on either side. The program
    // still loads with them; the abort comes only when the kind is read.
    for (int32_t kind : {-1, 12}) {
      mw::AttrDef a;
      a.name = "k" + std::to_string(kind);
      a.type = kind;
      op.SetAttr(a);
    }
  });
  EXPECT_DEATH(bad.op().GetAttrType("k-1"), "Illegal flatbuffer AttrType\\.");
  EXPECT_DEATH(bad.op().GetAttrType("k12"), "Illegal flatbuffer AttrType\\.");
}

// The keys are added out of order and come back sorted, because the writer sorts them unless
// `sorted` is cleared. Inputs, outputs and attributes are covered by the same key set.
TEST(OpDescView, NameLookupsAreBinarySearches) {
  // Keys with shared prefixes and bytes above 0x7f; strcmp order.
  const std::vector<std::string> keys = {"X",  "",     "X0",  "Xa",    "a",       "Filter",
                                         "Y",  "Bias", "X00", "\xc3z", "ResidualData"};
  OneOp m([&](mw::OpDef& op) {
    for (size_t i = 0; i < keys.size(); ++i) {
      // The index i is part of each stored value, so a search that stops at a neighbouring key
      // returns visibly wrong data. For "X0", i is 2 and the input must be "in2".
      op.Input(keys[i], {"in" + std::to_string(i), "more"});
      op.Output(keys[i], {"out" + std::to_string(i)});
      op.SetInt(keys[i], static_cast<int32_t>(i));
    }
  });
  const OpDescView& op = m.op();
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(op.Input(keys[i]), (std::vector<std::string>{"in" + std::to_string(i), "more"}));
    EXPECT_EQ(op.Output(keys[i].c_str()), (std::vector<std::string>{"out" + std::to_string(i)}));
    EXPECT_TRUE(op.ContainsInput(keys[i]));
    EXPECT_EQ(op.GetAttr<int32_t>(keys[i]), static_cast<int32_t>(i));
  }
  // Near misses that sort beside real keys: "X1" falls between "X00" and "Xa", "\xc3" is a prefix
  // of "\xc3z", and "Filter0" extends "Filter". A search that compared only prefixes would accept
  // some of them.
  for (const char* missing : {"x", "X1", "Z", "\xc3", "Filter0"}) {
    EXPECT_TRUE(op.Input(missing).empty());
    EXPECT_FALSE(op.ContainsInput(missing));
    EXPECT_FALSE(op.ContainsAttr(missing));
  }
  std::vector<std::string> sorted = keys;
  // strcmp compares bytes as unsigned, so "\xc3z" comes last, after "a", even where char is
  // signed. The empty key comes first.
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return strcmp(a.c_str(), b.c_str()) < 0; });
  EXPECT_EQ(op.InputArgumentNames(), sorted);
  EXPECT_EQ(op.OutputArgumentNames(), sorted);
  EXPECT_EQ(op.AttrNames(), sorted);

  // Left unsorted, the search misses entries a linear scan would find.
  OneOp unsorted([](mw::OpDef& op) {
    op.sorted = false;
    op.Input("c", {"1"}).Input("b", {"2"}).Input("a", {"3"});
  });
  EXPECT_EQ(unsorted.op().InputArgumentNames(), (std::vector<std::string>{"c", "b", "a"}));
  // With the order c, b, a the search probes the middle entry first and finds "b" at once. For "a"
  // it then turns to the left of "b", where only "c" is stored, and gives up.
  EXPECT_EQ(unsorted.op().Input("b"), std::vector<std::string>{"2"});
  EXPECT_TRUE(unsorted.op().Input("a").empty());
}

TEST(OpDescView, ArgumentListsInStoredOrder) {
  OneOp m([](mw::OpDef& op) {
    // "Z" has an argument vector with nothing in it, whereas "Out" below has no vector at all;
    // both must read as an empty list.
    op.Input("X", {"x1", std::string("x\0y", 3)}).Input("Y", {"y1"}).Input("Z", {});
    op.outputs.push_back(mw::OpVarDef{"Out", false, std::nullopt});  // no argument vector
  });
  const OpDescView& op = m.op();
  EXPECT_EQ(op.Type(), "op");
  EXPECT_EQ(op.Input("X"), (std::vector<std::string>{"x1", std::string("x\0y", 3)}));
  // Containment is about the name, not the arguments, so an input without arguments is still
  // present.
  EXPECT_TRUE(op.ContainsInput("Z"));
  EXPECT_TRUE(op.Input("Z").empty());
  EXPECT_TRUE(op.Output("Out").empty());
  // The arguments of all inputs are joined in stored order: two from "X", none from "Z", one from
  // "Y".
  EXPECT_EQ(op.input_vars(), (std::vector<std::string>{"x1", std::string("x\0y", 3), "y1"}));

  // Absent input and output vectors behave like empty ones, so callers need no check of their own
  // before a lookup.
  OneOp bare([](mw::OpDef& op) {
    op.omit_inputs = true;
    op.omit_outputs = true;
  });
  EXPECT_TRUE(bare.op().Input("X").empty());
  EXPECT_TRUE(bare.op().Output("Out").empty());
  EXPECT_TRUE(bare.op().InputArgumentNames().empty());
  EXPECT_TRUE(bare.op().input_vars().empty());
  EXPECT_FALSE(bare.op().ContainsInput("X"));

  // A copy refers into the same message.
  OpDescView copy = op;
  // Equal raw pointers show that copying a view does not copy the message. The copy is therefore
  // usable only while the message behind `m` exists.
  EXPECT_EQ(copy.raw_desc(), op.raw_desc());
  EXPECT_EQ(copy.Input("Y"), std::vector<std::string>{"y1"});
}

TEST(DescViewDeathTest, WriteOperationsStop) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddTensorVar("x", mw::var_type::kFP32, {1});
  b.AddOp("relu");
  auto view = ProgramView(prog.Serialize());
  BlockDescView* block = view->GetBlock(0);
  VarDescView* var = block->GetVar(0);
  OpDescView* op = block->GetOp(0);
  // Each entry is run by EXPECT_DEATH in a child process, so all of them can share one view and
  // none affects the next.
  const std::vector<std::function<void()>> writes = {
      [&] { view->SetVersion(1); },
      [&] { block->SetIdx(1); },
      [&] { block->SetParentIdx(1); },
      [&] { block->ClearVars(); },
      [&] { block->ClearOps(); },
      [&] { block->SetForwardBlockIdx(1); },
      [&] { var->SetName("y"); },
      [&] { var->SetType(VarDescAPI::Type::FP32); },
      [&] { var->SetPersistable(true); },
      [&] { var->SetShape({1}); },
      [&] { op->SetType("x"); },
      [&] { op->SetInput("X", {}); },
      [&] { op->SetOutput("Out", {}); },
      [&] { op->inputs(); },
      [&] { op->outputs(); },
  };
  for (size_t i = 0; i < writes.size(); ++i) {
    // The lambdas have no names, so the index into `writes` is what identifies a failing entry.
    SCOPED_TRACE(i);
    EXPECT_DEATH(writes[i](), kReadOnly);
  }
}

TEST(ProgramDescViewDeathTest, BlocksVersionAndClearing) {
  // No message has been attached yet, so asking whether there is a version must work without one.
  ProgramDescView fresh;
  fresh.ClearBlocks();  // empty: nothing to refuse
  EXPECT_FALSE(fresh.HasVersion());
  EXPECT_DEATH(fresh.Version(), "Check failed: HasVersion\\(\\): ");

  mw::ProgramBuilder prog;
  // A negative number shows that the version is read as signed and that its presence is not judged
  // by its value.
  prog.SetVersion(-5);
  prog.AddBlock();
  // The argument is the parent index, read back below as ParentIdx() of block 1.
  prog.AddBlock(0);
  auto view = ProgramView(prog.Serialize());
  EXPECT_EQ(view->BlocksSize(), 2u);
  EXPECT_TRUE(view->HasVersion());
  EXPECT_EQ(view->Version(), -5);
  EXPECT_FALSE(view->HasOpVersionMap());
  EXPECT_EQ(view->GetBlock(1)->ParentIdx(), 0);
  // The lower and upper bounds are separate checks with separate messages. With two blocks the
  // valid indices are 0 and 1, so -1 and 2 are the first to fail on each side.
  EXPECT_DEATH(view->GetBlock(-1),
               "Check failed: \\(idx >= 0\\): -1!>=0 The index value should be greater than or "
               "equal to zero\\.");
  EXPECT_DEATH(view->GetBlock(2),
               "Check failed: \\(idx < static_cast<int32_t>\\(BlocksSize\\(\\)\\)\\): 2!<2 "
               "idx >= blocks\\.size\\(\\)");
  // Clearing is accepted only when there is nothing to clear; the empty view above passed the same
  // call.
  EXPECT_DEATH(view->ClearBlocks(),
               "Check failed: \\(BlocksSize\\(\\) == 0u\\): 2!==0 For backward compatibility, in "
               "the read-only flatbuffers version, this interface degenerates to force the number "
               "of blocks to be zero\\.");

  // The builder can be changed and serialized again. An operator version entry alone must not make
  // the program count as having a version.
  prog.RemoveVersion().AddOpVersion("conv2d", 1);
  auto unversioned = ProgramView(prog.Serialize());
  EXPECT_FALSE(unversioned->HasVersion());
  EXPECT_DEATH(unversioned->Version(), "Check failed: HasVersion\\(\\): ");

  model_parser::ParserBuffer moved_from;
  model_parser::ParserBuffer taken(std::move(moved_from));
  // Init insists on a buffer that holds data; `moved_from` never held any.
  EXPECT_DEATH(fresh.Init(std::move(moved_from)), "Check failed: buf\\.data\\(\\): ");
}

TEST(BlockDescViewDeathTest, AbsentVectors) {
  mw::ProgramBuilder no_blocks;
  no_blocks.AddBlock();
  // The block stays in the builder but the vector is not written, so the view must count zero
  // blocks instead of one.
  no_blocks.OmitBlocks();
  EXPECT_EQ(ProgramView(no_blocks.Serialize())->BlocksSize(), 0u);

  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  // Variables are optional: an absent vector gives size 0, and GetVar(0) then fails the ordinary
  // range check as "0!<0" without touching the vector.
  b.omit_vars = true;
  b.AddOp("relu");
  auto view = ProgramView(prog.Serialize());
  BlockDescView* block = view->GetBlock(0);
  EXPECT_EQ(block->VarsSize(), 0u);
  EXPECT_EQ(block->OpsSize(), 1u);
  EXPECT_DEATH(block->GetVar(0),
               "Check failed: \\(idx < static_cast<int32_t>\\(VarsSize\\(\\)\\)\\): 0!<0 "
               "idx >= vars\\.size\\(\\)");
  // The lower bound needs its own check, since -2 is less than the size 1 and would pass the upper
  // one.
  EXPECT_DEATH(block->GetOp(-2), "The index value should be greater than or equal to zero\\.");
  EXPECT_DEATH(block->GetOp(1),
               "Check failed: \\(idx < static_cast<int32_t>\\(OpsSize\\(\\)\\)\\): 1!<1 "
               "idx >= ops\\.size\\(\\)");

  // Operators, unlike variables, are required. The abort comes while the view is being built, so
  // no getter is called here.
  b.omit_ops = true;
  EXPECT_DEATH(ProgramView(prog.Serialize()), "Check failed: desc_->ops\\(\\): ");
}

TEST(VarDescViewDeathTest, TypeShapeAndTensorDescription) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddTensorVar("w", mw::var_type::kInt8, {4, -1, 2}, true);
  b.AddVar("feed", mw::var_type::kFeedList);
  // Absent dims read as an empty shape for a variable. The parameter views differ: there Dim()
  // aborts, as ChecksOnParameters shows.
  b.AddTensorVar("nodims", mw::var_type::kFP32, {}).dims.reset();
  mw::VarDef& odd = b.AddTensorVar("odd", mw::var_type::kFP32, {1});
  odd.kind.reset();   // reads as stored 0: not a LoD tensor
  mw::VarDef& bad = b.AddTensorVar("bad", mw::var_type::kFP32, {1});
  // 16 is the one code between 0 and 21 that VarTypeCodes marks as invalid. Loading does not look
  // at it, so the failure appears only in GetType().
  bad.kind = 16;
  auto view = ProgramView(prog.Serialize());
  const BlockDescView* block = view->GetBlock(0);

  const VarDescView* w = block->GetVar(0);
  EXPECT_EQ(w->Name(), "w");
  EXPECT_EQ(w->GetType(), VarDescAPI::Type::LOD_TENSOR);
  EXPECT_TRUE(w->Persistable());
  // A dimension of -1 is passed through unchanged, so code that multiplies dims must deal with it
  // first.
  EXPECT_EQ(w->GetShape(), (std::vector<int64_t>{4, -1, 2}));
  EXPECT_EQ(w->GetDataType(), VarDescAPI::Type::INT8);

  const VarDescView* feed = block->GetVar(1);
  EXPECT_FALSE(feed->Persistable());  // AddVar leaves the flag absent
  EXPECT_EQ(static_cast<int>(feed->GetType()), 12);  // stored 9, carried through
  // GetShape asks only for a tensor description, while GetDataType first demands the LOD_TENSOR
  // type; the same variable therefore fails in two different checks.
  EXPECT_DEATH(feed->GetShape(), "Check failed: lod_tensor: Variable feed has no tensor description\\.");
  EXPECT_DEATH(feed->GetDataType(), "Check failed: GetType\\(\\) == VarDescAPI::Type::LOD_TENSOR");

  EXPECT_TRUE(block->GetVar(2)->GetShape().empty());
  EXPECT_EQ(block->GetVar(2)->GetDataType(), VarDescAPI::Type::FP32);
  // The absent kind reads as 0, which converts to BOOL, so GetDataType refuses the variable
  // although it does have a tensor description.
  EXPECT_EQ(block->GetVar(3)->GetType(), VarDescAPI::Type::BOOL);
  EXPECT_DEATH(block->GetVar(3)->GetDataType(),
               "Check failed: GetType\\(\\) == VarDescAPI::Type::LOD_TENSOR");
  EXPECT_DEATH(block->GetVar(4)->GetType(), "Illegal flatbuffer VarType\\.");

  // A LoD tensor variable whose type carries no tensor description.
  mw::ProgramBuilder bare;
  // The kind is still LOD_TENSOR, so GetDataType gets past its type check and stops at the missing
  // description.
  bare.AddBlock().AddTensorVar("t", mw::var_type::kFP32, {1}).has_tensor_desc = false;
  auto bare_view = ProgramView(bare.Serialize());
  EXPECT_DEATH(bare_view->GetBlock(0)->GetVar(0)->GetDataType(),
               "Check failed: lod_tensor: Variable t has no tensor description\\.");
}

TEST(ConversionDeathTest, VarTypeCodes) {
  // stored -> in memory; -1 marks an invalid stored code.
  const int expected[22] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, -1, 19, 20, 7, 8, 9};
  // The index is the stored code. Codes 0 to 6 map to themselves, then the numbering parts: 7
  // becomes 10, 17 becomes 19, and 19 to 21 become 7 to 9. Casting a stored code straight to the
  // in-memory enum would be wrong.
  for (int code = 0; code < 22; ++code) {
    SCOPED_TRACE(code);
    if (expected[code] < 0) {
      EXPECT_DEATH(ConvertVarType(code), "Illegal flatbuffer VarType\\.");
    } else {
      EXPECT_EQ(static_cast<int>(ConvertVarType(code)), expected[code]);
    }
  }
  EXPECT_DEATH(ConvertVarType(-1), "Illegal flatbuffer VarType\\.");
  EXPECT_DEATH(ConvertVarType(22), "Illegal flatbuffer VarType\\.");
}

TEST(ConversionDeathTest, PrecisionOfEveryInMemoryCode) {
  // Only these eight types describe tensor elements. The other codes up to 20, such as 6, 7 and
  // 10, must abort instead of yielding some default precision.
  const std::vector<std::pair<int, PrecisionType>> element = {
      {0, PRECISION(kBool)},  {1, PRECISION(kInt16)}, {2, PRECISION(kInt32)},
      {3, PRECISION(kInt64)}, {4, PRECISION(kFP16)},  {5, PRECISION(kFloat)},
      {8, PRECISION(kUInt8)}, {9, PRECISION(kInt8)}};
  for (int code = 0; code <= 20; ++code) {
    SCOPED_TRACE(code);
    const auto type = static_cast<VarDescAPI::Type>(code);
    auto it = std::find_if(element.begin(), element.end(),
                           [&](const std::pair<int, PrecisionType>& e) { return e.first == code; });
    if (it != element.end()) {
      EXPECT_EQ(ConvertPrecisionType(type), it->second);
    } else {
      // The newline pins the end of the number, so a longer code that merely starts with the same
      // digits does not match.
      EXPECT_DEATH(ConvertPrecisionType(type),
                   "Illegal flatbuffer VarType: " + std::to_string(code) + "\n");
    }
  }
  // Stored 20 and 21 are the unsigned and signed bytes.
  EXPECT_EQ(ConvertPrecisionType(ConvertVarType(20)), PRECISION(kUInt8));
  // Both conversions chained: stored 21 becomes in-memory 9, which is kInt8; stored 20 goes
  // through 8 to kUInt8.
  EXPECT_EQ(ConvertPrecisionType(ConvertVarType(21)), PRECISION(kInt8));
}

TEST(ConversionDeathTest, AttrKinds) {
  // Attribute kinds keep their number in both forms, unlike variable types, so the valid range is
  // simply 0 to 11.
  for (int code = 0; code < 12; ++code) EXPECT_EQ(static_cast<int>(ConvertAttrType(code)), code);
  EXPECT_DEATH(ConvertAttrType(-1), "Illegal flatbuffer AttrType\\.");
  EXPECT_DEATH(ConvertAttrType(12), "Illegal flatbuffer AttrType\\.");
}

// A minimal element whose name serves as the search key; the value plays no part in the lookup.
struct Named {
  std::string name;
  int value;
};

TEST(KeyIteratorDeathTest, LowerBoundMustMatch) {
  std::vector<std::unique_ptr<Named>> list;
  // The names must be in ascending order, because GetKeyIterator relies on a lower bound.
  for (const char* n : {"alpha", "beta", "gamma"}) list.emplace_back(new Named{n, 0});
  EXPECT_EQ(GetKeyIterator("beta", list) - list.begin(), 1);
  EXPECT_EQ(GetKeyIterator("gamma", list) - list.begin(), 2);
  // The lower bound of "bet" is "beta", the first name not less than it. Only the equality check
  // afterwards keeps the neighbour from being returned.
  EXPECT_DEATH(GetKeyIterator("bet", list),
               "Check failed: \\(GetKey\\(\\*iter\\) == key\\): beta!==bet ");
  // Nothing is at or after "zeta", so the bound is end(). That has to be checked before the key
  // comparison, which dereferences the iterator.
  EXPECT_DEATH(GetKeyIterator("zeta", list), "Check failed: iter != list\\.end\\(\\): ");
}

TEST(VectorViewDeathTest, ViewsCopiesAndBounds) {
  OneOp m([](mw::OpDef& op) { op.SetInts("v", {4, 5, 6}).SetStrings("s", {"p", "q"}); });
  VectorView<int32_t> v = m.op().GetAttr<std::vector<int>>("v");
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(v[2], 6);
  int sum = 0;
  for (int x : v) sum += x;
  EXPECT_EQ(sum, 15);
  EXPECT_EQ(v.end() - v.begin(), 3);
  // The index equal to the size is the first one refused; indexing is checked, unlike that of
  // std::vector.
  EXPECT_DEATH(v[3], "Check failed: \\(i < size\\(\\)\\): 3!<3 VectorView index out of range");

  // A default view refers to no message, yet size, iteration and conversion must all work on it.
  VectorView<float> none;
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.begin() == none.end());
  EXPECT_TRUE(std::vector<float>(none).empty());

  // Conversions copy and say so at verbose level 5.
  setenv("GLOG_v", "5", 1);
  ::testing::internal::CaptureStderr();
  // Naming std::vector as the type is what triggers the copy; with auto, the result would stay a
  // view and nothing would be logged.
  const std::vector<std::string> s = m.op().GetAttr<std::vector<std::string>>("s");
  const std::vector<int> copied = v;
  const std::string log = ::testing::internal::GetCapturedStderr();
  unsetenv("GLOG_v");
  EXPECT_EQ(s, (std::vector<std::string>{"p", "q"}));
  EXPECT_EQ(copied, (std::vector<int>{4, 5, 6}));
  // The string list and the int list convert in different headers, so one line from each is
  // expected, and the count below must be exactly 2.
  EXPECT_NE(log.find("model_parser/flatbuffers/vector_view.h"), std::string::npos) << log;
  EXPECT_NE(log.find("core/model/base/vector_view.h"), std::string::npos) << log;
  size_t count = 0;
  // find() starts at `at`, so the increment is needed to step off the match just counted; without
  // it the loop would never end.
  for (size_t at = 0; (at = log.find("Copying elements out of VectorView will damage performance.", at)) !=
                      std::string::npos;
       ++at) {
    ++count;
  }
  EXPECT_EQ(count, 2u);
}

TEST(ParamDescViewDeathTest, ChecksOnParameters) {
  // Only builds the view and returns its size. Where a call to it dies, the check belongs to
  // loading, not to a getter.
  auto combined = [](const std::vector<mw::ParamDef>& params, bool omit = false) {
    CombinedParamsDescView view(ToParserBuffer(mw::SerializeCombinedParams(params, omit)));
    return view.GetParamsSize();
  };
  // The length 6 covers "w", the zero byte and "tail", so the stored name is longer than the one
  // Name() reports. Two int16 values give the data size of 4 bytes expected below.
  mw::ParamDef good = mw::MakeParam(std::string("w\0tail", 6), {2}, std::vector<int16_t>{-3, 9});
  CombinedParamsDescView view(ToParserBuffer(mw::SerializeCombinedParams({good, good})));
  ASSERT_EQ(view.GetParamsSize(), 2u);
  // The second of two equal entries is read, so finding the start of a later parameter is tested
  // too.
  const ParamDescReadAPI* p = view.GetParamDesc(1);
  EXPECT_EQ(p->Name(), "w");  // up to the first zero byte
  EXPECT_EQ(p->Dim(), std::vector<int64_t>{2});
  EXPECT_EQ(p->GetDataType(), VarDescAPI::Type::INT16);
  ASSERT_EQ(p->GetDataSize(), 4u);
  EXPECT_EQ(static_cast<const int16_t*>(p->GetData())[1], 9);
  EXPECT_DEATH(view.GetParamDesc(2), "Check failed: idx < GetParamsSize\\(\\): ");
  // An empty parameter list is valid; only an absent vector, as in the next check, is refused.
  EXPECT_EQ(combined({}), 0u);
  EXPECT_DEATH(combined({}, true), "Check failed: desc_->params\\(\\): ");

  mw::ParamDef no_data = good;
  no_data.data.reset();
  // The damaged parameter comes second, so loading must check the entries after the first as well.
  EXPECT_DEATH(combined({good, no_data}), "Check failed: tensor_desc_->data\\(\\): ");
  mw::ParamDef no_table = good;
  no_table.omit_variable = true;
  EXPECT_DEATH(combined({no_table}), "Check failed: tensor_desc_: ");
  mw::ParamDef no_dims = good;
  no_dims.dims.reset();
  model_parser::ParserBuffer buf = ToParserBuffer(mw::SerializeParam(no_dims));
  // Missing dims do not stop construction; the abort waits until Dim() is called.
  ParamDescView single(&buf);
  EXPECT_DEATH(single.Dim(), "Check failed: dims: ");
  // The cast gives the null pointer a type, so that the constructor taking a buffer pointer is the
  // one under test.
  EXPECT_DEATH(ParamDescView(static_cast<model_parser::ParserBuffer*>(nullptr)),
               "Check failed: buf: The pointer in buf can not be nullptr");
}

}  // namespace
}  // namespace fbs
}  // namespace zent
}  // namespace morvik
