// The feed and fetch kernels: buffer sharing with dims, LoD, precision and
// offset, the fetch list growing, the feed kernel's verbose lines, the
// checked columns, and a program whose feed and fetch instructions find
// these kernels and run them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/scope.h"
#include "core/variable.h"
#include "model_parser/flatbuffers/program_desc.h"
#include "operators/params/io.h"
#include "tests/support/log_recorder.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"
#include "tools/model_writer/model_writer.h"
#include "utils/data_storage.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Both element type and layout are left open, so one request finds the feed or fetch kernel
// whatever tensor passes through it.
const Place kHostAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);

// The dims are set before mutable_data because they decide how much is allocated. Elements count
// up from first, so a value tells which element it is: dims {2, 3} with first 10 hold 10 to 15.
TensorZent Int64Tensor(const DDim& dims, const LoD& lod, int64_t first) {
  TensorZent t;
  t.Resize(dims);
  t.set_lod(lod);
  int64_t* d = t.mutable_data<int64_t>();
  for (int64_t i = 0; i < t.numel(); ++i) d[i] = first + i;
  return t;
}

// The callback exists because each kernel takes its own parameter type, which only the caller
// knows. The parameter must be set before Launch. A failed ASSERT_NE leaves this helper only, not
// the test that called it, and it requires the helper to return void.
void Launch(const std::string& op_type, const std::function<void(KernelBase*)>& set_param) {
  std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel(op_type, kHostAny);
  ASSERT_NE(k, nullptr);
  set_param(k.get());
  k->Launch();
}

// The kernel gets the addresses of list and out, so both must outlive the call. The lambda may
// capture p by reference because Launch runs it before returning.
void Feed(TensorArray* list, TensorZent* out, int32_t col) {
  operators::FeedParam p;
  p.feed_list = list;
  p.out = out;
  p.col = col;
  Launch("feed", [&](KernelBase* k) { k->SetParam(p); });
}

void Fetch(const TensorZent* input, TensorArray* list, int32_t col) {
  operators::FetchParam p;
  p.input = input;
  p.fetch_list = list;
  p.col = col;
  Launch("fetch", [&](KernelBase* k) { k->SetParam(p); });
}

TEST(FeedCompute, OutSharesTheColumnsTensor) {
  TensorArray list;
  list.push_back(Int64Tensor({4}, {}, 0));
  list.push_back(Int64Tensor({2, 3}, {{0, 1, 2}}, 10));
  TensorZent out;
  // Out starts with another shape and a float buffer, so the checks below pass only if feeding
  // replaces dims, precision and buffer together.
  out.Resize({7});
  out.mutable_data<float>();
  Feed(&list, &out, 1);
  EXPECT_EQ(out.dims(), DDim({2, 3}));
  EXPECT_EQ(out.lod(), (LoD{{0, 1, 2}}));
  EXPECT_EQ(out.precision(), PrecisionType::kInt64);
  EXPECT_EQ(out.buffer(), list[1].buffer());
  // Dims and precision are unchanged, so mutable_data has to hand back the shared buffer. Index 5
  // is the last of the 2 x 3 elements.
  out.mutable_data<int64_t>()[5] = -1;
  EXPECT_EQ(list[1].data<int64_t>()[5], -1) << "one buffer, no copy";

  // A view stays a view: the offset comes along.
  TensorZent whole = Int64Tensor({4, 2}, {}, 0);
  // Rows 1 and 2 of a 4 x 2 tensor start at element 1 * 2 = 2, so the byte offset is two int64
  // values and the first element read is 2.
  list[0] = whole.Slice<int64_t>(1, 3);
  Feed(&list, &out, 0);
  EXPECT_EQ(out.offset(), 2 * sizeof(int64_t));
  EXPECT_EQ(out.data<int64_t>()[0], 2);
}

TEST(FeedCompute, LogsTheListSizeAndColumnAtVerbosityFour) {
  for (const char* v : {"3", "4"}) {
    // The level is set before the kernel runs and removed straight after, so later tests in this
    // process do not inherit it.
    setenv("GLOG_v", v, 1);
    // Two default-constructed entries are enough, since only the logged list size and column
    // matter here.
    TensorArray list(2);
    TensorZent out;
    test::LogRecorder log;
    Feed(&list, &out, 1);
    unsetenv("GLOG_v");
    const bool shown = std::string(v) == "4";
    EXPECT_EQ(log.Count("] feed_list.size: 2\n"), shown ? 1 : 0) << v;
    EXPECT_EQ(log.Count("] col 1\n"), shown ? 1 : 0) << v;
  }
}

TEST(FetchCompute, GrowsTheListAndReplacesOnlyItsColumn) {
  const TensorZent input = Int64Tensor({3}, {{0, 3}}, 5);
  {
    TensorArray list;
    // Column 3 of an empty list needs 3 + 1 = 4 entries. The three in front of it must be left as
    // default-constructed tensors.
    Fetch(&input, &list, 3);
    ASSERT_EQ(list.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_FALSE(list[i].IsInitialized()) << i;
      EXPECT_TRUE(list[i].dims().empty()) << i;
      EXPECT_EQ(list[i].precision(), PrecisionType::kUnk) << i;
    }
    EXPECT_EQ(list[3].buffer(), input.buffer());
    EXPECT_EQ(list[3].dims(), input.dims());
    EXPECT_EQ(list[3].lod(), input.lod());
    EXPECT_EQ(list[3].precision(), PrecisionType::kInt64);
  }
  {
    TensorArray list;
    // The entries hold 0, 100 and 200, so a column that was overwritten or moved shows in its
    // value.
    for (int i = 0; i < 3; ++i) list.push_back(Int64Tensor({1}, {}, 100 * i));
    // Holding a reference keeps the old buffer alive, so no new allocation can take its address
    // and make the comparison below pass by chance.
    const std::shared_ptr<Buffer> kept = list[2].buffer();
    Fetch(&input, &list, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].buffer(), input.buffer());
    EXPECT_EQ(list[0].dims(), DDim({3}));
    EXPECT_EQ(list[1].data<int64_t>()[0], 100);
    EXPECT_EQ(list[2].buffer(), kept);
  }
}

TEST(FeedFetchComputeDeathTest, ColumnsFromTheModelAreChecked) {
  // Two entries make 0 and 1 the valid feed columns, and 2 the first one past the end. Each death
  // statement runs in a child process, so the list here stays as it is.
  TensorArray list(2);
  TensorZent t;
  EXPECT_DEATH(Feed(&list, &t, 2), test::LiteralPattern(
                                       "feed column 2 outside the feed list of 2 entries"));
  EXPECT_DEATH(Feed(&list, &t, -1), test::LiteralPattern(
                                        "feed column -1 outside the feed list of 2 entries"));
  EXPECT_DEATH(Fetch(&t, &list, -1),
               test::LiteralPattern("Check failed: (param.col >= 0): -1!>=0 fetch column must "
                                    "not be negative"));
  // The column sizes the list: one no memory holds is refused before it grows.
  const TensorZent input = Int64Tensor({1}, {}, 5);
  // Column 2147483647 needs 2147483648 entries, one more than int32 can hold, so the size has to
  // be computed in a wider type. The entry size and the memory limit are computed here because
  // both depend on the machine.
  EXPECT_DEATH(
      Fetch(&input, &list, 2147483647),
      test::LiteralPattern("Check failed: fits_memory: fetch list: 2147483648 elements of " +
                           std::to_string(sizeof(TensorZent)) +
                           " bytes are more than "
                           "the memory (" +
                           std::to_string(DataBytesLimit()) + " bytes)"));
}

// feed x (col 0) -> flatten2 (axis 1) -> y -> fetch (col 0), every kernel
// found without a kernel-type attribute.
TEST(FeedFetchCompute, ProgramInstructionsFindAndRunTheKernels) {
  mw::ProgramBuilder builder;
  mw::BlockDef& b = builder.AddBlock();
  b.AddFeed("x", 0);
  b.AddOp("flatten2").Input("X", {"x"}).Output("Out", {"y"}).Output("XShape", {"xs"}).SetInt(
      "axis", 1);
  b.AddFetch("y", 0);
  // The model is passed through its serialized form, so the instructions are built from a parsed
  // program. The parser buffer is moved into desc, which the program then shares.
  const std::string message = builder.Serialize();
  model_parser::ParserBuffer buf(message.size());
  std::memcpy(buf.data(), message.data(), message.size());
  auto desc = std::make_shared<fbs::ProgramDescView>();
  desc->Init(std::move(buf));

  Scope scope;
  // The two lists and the tensors x, y and xs are put in the scope under the names the program
  // uses before its instructions are built.
  TensorArray* feed = scope.Var("feed")->GetMutable<TensorArray>();
  TensorArray* fetch = scope.Var("fetch")->GetMutable<TensorArray>();
  for (const char* name : {"x", "y", "xs"}) scope.Var(name)->GetMutable<TensorZent>();
  feed->push_back(Int64Tensor({2, 3, 4}, {}, 0));

  // The recorder has to exist before the program is constructed, since the warning it looks for
  // concerns the choice of kernels.
  test::LogRecorder log;
  RuntimeProgram program(desc, &scope, 0, false);
  EXPECT_FALSE(log.Contains("No kernels found"));
  std::vector<Instruction>& inst = *program.mutable_instructions();
  ASSERT_EQ(inst.size(), 3u);
  EXPECT_EQ(inst[0].kernel()->name(), "feed:host/any/any");
  EXPECT_EQ(inst[1].kernel()->name(), "flatten2:host/any/any");
  EXPECT_EQ(inst[2].kernel()->name(), "fetch:host/any/any");

  // Feed is run by hand before the whole program and fetch after it, so the checks do not depend
  // on program.Run() executing these two. A repeated run would write the same column again.
  inst[0].Run();
  const TensorZent* x = scope.FindTensor("x");
  EXPECT_EQ(x->buffer(), (*feed)[0].buffer());
  program.Run();
  inst[2].Run();
  const TensorZent* y = scope.FindTensor("y");
  // Axis 1 keeps the leading 2 and folds 3 * 4 into 12. The element order does not change, so the
  // fetched values still count from 0 to 23.
  EXPECT_EQ(y->dims(), DDim({2, 12}));
  ASSERT_EQ(fetch->size(), 1u);
  EXPECT_EQ((*fetch)[0].buffer(), y->buffer());
  EXPECT_EQ((*fetch)[0].dims(), DDim({2, 12}));
  for (int64_t i = 0; i < 24; ++i) ASSERT_EQ((*fetch)[0].data<int64_t>()[i], i);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
