// Runtime program: building blocks into instructions, kernel choice, runs,
// the hand-over of the description to control flow and nested programs.
#include "core/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model_parser/model_parser.h"
#include "tests/runtime/test_ops.h"
#include "tests/support/log_recorder.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::CountsOf;
using test::KernelEvents;
using test::ProgramPtr;
using test::ScopedOpType;
using test::SingleOpProgram;
using test::TestOp;
using test::TestOpConfig;
using test::TestOpCounts;
using test::TestParam;
using test::XYScope;

using namespace test::places;
// Kernels registered here under the library's own operator names use a
// place the default choice never widens to, so they are found only by a
// kernel-type attribute naming their test-only alias.
constexpr PrecisionType kTestP = PrecisionType::kFP16;
constexpr DataLayoutType kTestL = DataLayoutType::kNHWC;

// Matches the whole string, so "rt_many/def:run" does not also count the "prepare" or "reinit"
// events of that kernel. The event list is shared by the whole process and grows until someone
// clears it, so an expected count holds only for what ran since the last clear().
int CountEvents(const std::string& event) {
  return static_cast<int>(std::count(KernelEvents().begin(), KernelEvents().end(), event));
}

// Gives null when the instruction's operator is not a TestOp; an index past the end throws from
// at() instead of reading out of bounds.
const TestOp* TestOpAt(const RuntimeProgram& program, size_t i) {
  return dynamic_cast<const TestOp*>(program.instructions().at(i).op());
}

TEST(RuntimeProgramDeathTest, BadDescriptionsAndUnknownOperators) {
  Scope scope;
  EXPECT_DEATH(RuntimeProgram(nullptr, &scope, 0, false), "Check failed: program_desc");

  // A program with no blocks at all, which is refused whatever the index. A block without
  // operators is a different case and is accepted, as the test after this one shows.
  mw::ProgramBuilder none;
  ProgramPtr empty = test::BuildProgram(none);
  EXPECT_DEATH(RuntimeProgram(empty, &scope, 0, false),
               "Check failed: block_size: No block found!");

  mw::ProgramBuilder two;
  two.AddBlock();
  two.AddBlock();
  ProgramPtr program = test::BuildProgram(two);
  // With two blocks the valid indices are 0 and 1, so -1 and 2 are the nearest values outside on
  // either side.
  for (int bad : {-1, 2}) {
    EXPECT_DEATH(RuntimeProgram(program, &scope, bad, false),
                 "Check failed: block_idx >= 0 && block_idx < block_size: Invalid block index, "
                 "expected \\[0,1\\] but got " + std::to_string(bad));
  }

  SingleOpProgram unknown("rt_unknown_op");
  EXPECT_DEATH(RuntimeProgram(test::BuildProgram(unknown.builder), &scope, 0, false),
               "Check failed: op: \nError: This model is not supported, because operator "
               "'rt_unknown_op' is not supported by Morvik-Zent\\.");
}

// Block 1 is asked for, not 0, so the index is seen to be accepted up to block_size - 1. Running
// without instructions has to return normally.
TEST(RuntimeProgram, EmptyBlockBuildsNothingAndRunsNothing) {
  mw::ProgramBuilder builder;
  builder.AddBlock();
  builder.AddBlock();
  Scope scope;
  RuntimeProgram program(test::BuildProgram(builder), &scope, 1, true);
  EXPECT_TRUE(program.instructions().empty());
  EXPECT_EQ(program.exec_scope(), &scope);
  program.Run();
}

// x -> op(type) -> y built over a fresh scope, with the kernel type given
// (empty: no attribute).
struct Built {
  // Declared before `program` so that it is destroyed after it: the operators and kernels of the
  // program keep raw pointers to the tensors in this scope.
  XYScope s;
  std::unique_ptr<RuntimeProgram> program;
  const KernelBase* kernel() const { return program->instructions().at(0).kernel(); }
};
// The result lives on the heap because the program is given the address of the scope inside it,
// which must stay the same when the object is handed to the caller. The builder can go away at the
// end, since the program is built from its serialized form.
std::unique_ptr<Built> BuildSingle(const std::string& type, const std::string& kernel_type) {
  SingleOpProgram p(type);
  if (!kernel_type.empty()) p.op->KernelTypeText(kernel_type);
  auto built = std::make_unique<Built>();
  built->program.reset(new RuntimeProgram(test::BuildProgram(p.builder), &built->s.scope, 0,
                                          false));
  return built;
}

// A kernel type reads "op/alias/target/precision/layout". In the cases below, 4/1/1 selects ARM,
// float, NCHW and 1/1/1 the same on the host.
TEST(RuntimeProgramKernelChoice, ByAttribute) {
  test::RegisterTestOp("rt_alias");
  // "int32" and "def" share one place and "int32" is registered first, so finding both by name
  // shows that the alias decides and not the order of registration.
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_alias", "int32");
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_alias", "def");
  test::RegisterAffineKernel<kARM, kAnyP, kAnyL>("rt_alias", "any");
  test::RegisterAffineKernel<kHost, kFloat, kNCHW>("rt_alias", "host");
  // Only host kernels: an ARM kernel type falls back to the host place.
  test::RegisterTestOp("rt_fallback");
  // "other" comes before "def" at the same host place, so the alias must still decide after the
  // fallback from ARM.
  test::RegisterAffineKernel<kHost, kFloat, kNCHW>("rt_fallback", "other");
  test::RegisterAffineKernel<kHost, kFloat, kNCHW>("rt_fallback", "def");
  test::RegisterAffineKernel<kHost, kAnyP, kAnyL>("rt_fallback", "wide");

  struct Case {
    std::string type, kernel_type, alias;
    Place place;
  };
  // The last case combines both rules. Target 4 has no kernel for this operator, so the host is
  // tried with precision 1 and layout 2. The host float kernels are registered for layout 1 and do
  // not fit, which leaves the kAny kernel "wide".
  const std::vector<Case> cases = {
      {"rt_alias", "rt_alias/def/4/1/1", "def", Place(kARM, kFloat, kNCHW)},
      {"rt_alias", "rt_alias/int32/4/1/1", "int32", Place(kARM, kFloat, kNCHW)},
      // The place is widened with its kAny variants.
      {"rt_alias", "rt_alias/any/4/1/1", "any", Place(kARM, kAnyP, kAnyL)},
      {"rt_alias", "rt_alias/host/1/1/1", "host", Place(kHost, kFloat, kNCHW)},
      {"rt_fallback", "rt_fallback/def/4/1/1", "def", Place(kHost, kFloat, kNCHW)},
      // The ARM target is replaced, precision and layout kept and widened.
      {"rt_fallback", "rt_fallback/wide/4/1/2", "wide", Place(kHost, kAnyP, kAnyL)},
  };
  for (const Case& c : cases) {
    auto built = BuildSingle(c.type, c.kernel_type);
    // An ASSERT, since the lines below dereference the kernel and a null one would crash the test
    // binary instead of failing this test.
    ASSERT_NE(built->kernel(), nullptr) << c.kernel_type;
    EXPECT_EQ(built->kernel()->alias(), c.alias) << c.kernel_type;
    EXPECT_EQ(built->kernel()->place(), c.place) << c.kernel_type;
    EXPECT_EQ(built->kernel()->Param<TestParam>().x, built->s.x) << "bound to its parameter copy";
  }
}

// Two different failures are kept apart here. When kernels exist at the place but none has the
// alias, the search by alias fails; when no kernel is found for the place at all, the candidate
// count check fails first.
TEST(RuntimeProgramKernelChoiceDeathTest, ByAttributeWithoutAMatch) {
  test::RegisterTestOp("rt_nomatch");
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_nomatch", "def");
  EXPECT_DEATH(BuildSingle("rt_nomatch", "rt_nomatch/int8_out/4/1/1"),
               "Check failed: it != kernels.end\\(\\)");
  // No candidate anywhere; the parsed op type is the one named.
  EXPECT_DEATH(BuildSingle("rt_nomatch", "rt_named/def/4/2/1"),
               "Check failed: \\(kernels.size\\(\\) > 0\\): 0!>0 \nError: This model is not "
               "supported, because kernel for 'rt_named' is not supported by Morvik-Zent\\.");
  // Numbers that name no enumerator are refused before any kernel is
  // looked up (4294967297 reads as the largest int32).
  EXPECT_DEATH(BuildSingle("rt_nomatch", "rt_nomatch/def/99/77/-3"),
               "kernel type rt_nomatch/def/99/77/-3: target 99 is outside its enum");
  // 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, the float precision registered
  // above, and the kernel would match by accident. Held at the int32 maximum it stays out of range
  // and is refused.
  EXPECT_DEATH(BuildSingle("rt_nomatch", "rt_nomatch/def/4/4294967297/1"),
               "precision 2147483647 is outside its enum");
  // Target 4 and precision 1 are valid here, so the layout is the one part left to be refused.
  EXPECT_DEATH(BuildSingle("rt_nomatch", "rt_nomatch/def/4/1/99"), "layout 99 is outside its enum");
  // Only ARM falls back: a host kernel type finds nothing on ARM.
  EXPECT_DEATH(BuildSingle("rt_nomatch", "rt_nomatch/def/1/1/1"),
               "Check failed: \\(kernels.size\\(\\) > 0\\): 0!>0 ");
}

TEST(RuntimeProgramKernelChoice, DefaultWithoutAttribute) {
  // A host kAny kernel is chosen before an ARM float kernel.
  test::RegisterTestOp("rt_default_host");
  // The ARM kernel is registered first and still loses, so the order of places counts for more
  // than the order of registration.
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_default_host", "def");
  test::RegisterAffineKernel<kHost, kAnyP, kAnyL>("rt_default_host", "def");
  // A special-purpose kernel registered first at the chosen place loses to
  // "def".
  test::RegisterTestOp("rt_default_def");
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_default_def", "int32");
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_default_def", "def");
  // Without "def" at the chosen place the first one is taken, even when a
  // later place has a "def".
  test::RegisterTestOp("rt_default_first");
  // The alias is weighed only among the kernels of the chosen place. ARM float NCHW has "int64"
  // and "int32" but no "def", so the first registered, "int64", wins over the "def" at the wider
  // kAny precision.
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_default_first", "int64");
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_default_first", "int32");
  test::RegisterAffineKernel<kARM, kAnyP, kNCHW>("rt_default_first", "def");

  struct Case {
    std::string type, alias;
    Place place;
  };
  const std::vector<Case> cases = {
      {"rt_default_host", "def", Place(kHost, kAnyP, kAnyL)},
      {"rt_default_def", "def", Place(kARM, kFloat, kNCHW)},
      {"rt_default_first", "int64", Place(kARM, kFloat, kNCHW)},
  };
  for (const Case& c : cases) {
    // The empty kernel type leaves the attribute off the operator, which is what leads to the
    // default choice.
    auto built = BuildSingle(c.type, "");
    ASSERT_NE(built->kernel(), nullptr) << c.type;
    EXPECT_EQ(built->kernel()->alias(), c.alias) << c.type;
    EXPECT_EQ(built->kernel()->place(), c.place) << c.type;
  }
}

// A kernel that says in the log that it ran.
class MarkerKernel : public KernelZent<kHost, kFloat, kNCHW> {
 public:
  // Writes to the log and not to KernelEvents(): a death test runs its statement in a child
  // process, whose event list the parent cannot see, while its error output is what the expected
  // pattern is matched against.
  void Run() override { LOG(WARNING) << "marker kernel ran for " << op_type(); }
};

TEST(RuntimeProgram, OperatorWithoutKernelWarnsWhenBuilt) {
  test::RegisterTestOp("rt_nokernel");
  // Has to exist before the program is built, because the warning is logged during construction.
  test::LogRecorder log;
  auto built = BuildSingle("rt_nokernel", "");
  EXPECT_EQ(built->kernel(), nullptr);
  EXPECT_TRUE(log.Contains("No kernels found for rt_nokernel"));
  EXPECT_EQ(log.PriorityOf("No kernels found for rt_nokernel"), 5) << "a warning";
}

// An operator without a kernel does not stop construction; its instruction is kept with a null
// kernel. The failure comes when Run reaches it, after the instructions before it have run.
TEST(RuntimeProgramDeathTest, OperatorWithoutKernelStopsWhenItsTurnComes) {
  test::RegisterTestOp("rt_before");
  RegisterKernelForTest<MarkerKernel>("rt_before", kHost, kFloat, kNCHW, "def");
  test::RegisterTestOp("rt_nokernel_run");
  mw::ProgramBuilder builder;
  mw::BlockDef& b = builder.AddBlock();
  // The two operators read and write "x" and "y" crosswise, so the variables of XYScope are enough
  // for both.
  b.AddOp("rt_before").Input("X", {"x"}).Output("Out", {"y"});
  b.AddOp("rt_nokernel_run").Input("X", {"y"}).Output("Out", {"x"});
  XYScope s;
  RuntimeProgram program(test::BuildProgram(builder), &s.scope, 0, false);
  EXPECT_EQ(program.instructions().size(), 2u);
  // The pattern asks for the marker ahead of the failed check. A check of all kernels before the
  // first launch would fail without the marker and break this test.
  EXPECT_DEATH(program.Run(),
               "marker kernel ran for rt_before.*Check failed: kernel_: kernel null");
}

TEST(InstructionDeathTest, NullOperatorOrKernel) {
  // Both pointers are null here and the operator is the one reported, so it is checked before the
  // kernel.
  EXPECT_DEATH(Instruction(nullptr, nullptr).Run(), "Check failed: op_: op null");
  EXPECT_DEATH(Instruction(std::make_shared<TestOp>("rt_null_kernel"), nullptr).Run(),
               "Check failed: kernel_: kernel null");
}

// Registers `type` with an ARM float "def" kernel, builds x -> type -> y
// and runs it `runs` times after clearing the kernel events.
std::unique_ptr<Built> RunSingle(const std::string& type, TestOpConfig config,
                                 const std::string& kernel_type, int runs) {
  // Must come before the build: a TestOp copies its configuration when it is created. Registering
  // also sets the counts of the type back to zero, so a type name can be used for several calls.
  test::RegisterTestOp(type, config);
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>(type, "def");
  auto built = BuildSingle(type, kernel_type);
  // Cleared after building and before the first run, so the list holds exactly the events of the
  // runs that follow.
  KernelEvents().clear();
  for (int i = 0; i < runs; ++i) built->program->Run();
  return built;
}

// Each launch records "reinit" and "run", while "prepare" is recorded on the first launch alone.
// Five runs therefore leave 1 + 5 + 5 = 11 events, with the preparation in front.
TEST(RuntimeProgram, ChecksShapesAndPreparesOnceOverManyRuns) {
  TestOpConfig cached;
  cached.uses_cache = true;
  auto built = RunSingle("rt_many", cached, "rt_many/def/4/1/1", 5);
  EXPECT_EQ(CountsOf("rt_many").attach, 1);
  EXPECT_EQ(CountsOf("rt_many").check, 1);
  EXPECT_EQ(CountsOf("rt_many").infer, 1) << "unchanged inputs hit the shape cache";
  EXPECT_EQ(CountEvents("rt_many/def:prepare"), 1);
  EXPECT_EQ(CountEvents("rt_many/def:reinit"), 5);
  EXPECT_EQ(CountEvents("rt_many/def:run"), 5);
  EXPECT_EQ(KernelEvents().front(), "rt_many/def:prepare") << "preparation comes first";
  // A changed input shape infers again.
  built->s.x->Resize({1});
  // The new dims {1} differ from the cached {2}, so the shape cache misses, inference runs a
  // second time and the output follows the input.
  built->program->Run();
  EXPECT_EQ(CountsOf("rt_many").infer, 2);
  EXPECT_EQ(built->s.y->dims(), DDim({1}));
}

// The check runs again when the dims or LoD of an input variable differ from
// those it last saw, however the shape cache decides, and only then.
TEST(RuntimeProgram, ChecksShapesAgainWhenAnInputChanges) {
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "with the shape cache" : "without the shape cache");
    TestOpConfig config;
    config.uses_cache = cached;
    // Registers the type anew on each pass of the loop, which restarts its counts, so both passes
    // can expect the same numbers. The two runs inside have the same input and therefore check
    // once.
    auto built = RunSingle("rt_recheck", config, "", 2);
    TestOpCounts& counts = CountsOf("rt_recheck");
    EXPECT_EQ(counts.check, 1);
    // `checks` is the total since registration and not the number added by the step.
    struct Step {
      const char* label;
      void (*change)(test::XYScope*);
      int checks;
    };
    // The steps build on each other and cannot be reordered. The total starts at 1 and rises when
    // the input differs from the previous run: 2 for dims {1}, 3 and 4 for the two LoDs, 5 for
    // dims {2}. The last step counts although {2} was seen in the first run, because the
    // comparison is with the latest input and not with a history.
    const std::vector<Step> steps = {
        {"other dims", [](test::XYScope* s) { s->x->Resize({1}); }, 2},
        {"the same dims again", [](test::XYScope*) {}, 2},
        {"a LoD",
         [](test::XYScope* s) {
           s->x->set_lod({{0, 1}});
         },
         3},
        {"another LoD",
         [](test::XYScope* s) {
           s->x->set_lod({{0, 0, 1}});
         },
         4},
        {"the output only",
         [](test::XYScope* s) {
           // Resizes the output behind the program's back. Outputs take no part in the comparison,
           // so the total stays at 4.
           s->y->Resize({5, 5});
         },
         4},
        {"back to the first dims", [](test::XYScope* s) { s->x->Resize({2}); }, 5},
    };
    for (const Step& step : steps) {
      step.change(&built->s);
      built->program->Run();
      EXPECT_EQ(counts.check, step.checks) << step.label;
    }
    EXPECT_EQ(built->s.y->dims(), DDim({2}));
  }
}

// Tensor arrays read as inputs are compared by length and by the dims and
// LoD of each element; a variable that gets its value after the first run
// counts as changed.
TEST(RuntimeProgram, ChecksShapesAgainWhenAnInputArrayChanges) {
  // The operator binds nothing, so its own parameters hold no pointer to "arr" or "late". The
  // changes must be noticed through the input variables named in the description, and the kernel
  // returns early without computing.
  TestOpConfig passive;
  passive.binds = false;
  test::RegisterTestOp("rt_array_reader", passive);
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_array_reader", "def");
  mw::ProgramBuilder builder;
  mw::BlockDef& b = builder.AddBlock();
  b.AddOp("rt_array_reader").Input("X", {"arr", "late"}).Output("Out", {"y"});
  Scope scope;
  TensorArray* arr = scope.Var("arr")->GetMutable<TensorArray>();
  arr->resize(1);
  arr->at(0).Resize({2});
  // Created but given no value, so the program must cope with an input variable that holds neither
  // a tensor nor an array yet. Staying in that state does not count as a change.
  scope.Var("late");
  RuntimeProgram program(test::BuildProgram(builder), &scope, 0, false);
  program.Run();
  program.Run();
  TestOpCounts& counts = CountsOf("rt_array_reader");
  EXPECT_EQ(counts.check, 1);
  // Uses std::function where the test above has plain function pointers, because these steps
  // capture local variables.
  struct Step {
    const char* label;
    std::function<void()> change;
    int checks;
  };
  // Again the totals add up from step to step. The first step appends a second element, and the
  // third relies on it when it resizes element 1; moved to the front, that access would be out of
  // range.
  const std::vector<Step> steps = {
      {"one more element", [&] { arr->emplace_back(); }, 2},
      {"unchanged", [] {}, 2},
      {"an element's dims",
       [&] {
         arr->at(1).Resize({3, 1});
       },
       3},
      {"an element's LoD",
       [&] {
         arr->at(0).set_lod({{0, 2}});
       },
       4},
      {"a variable that became a tensor",
       [&] { scope.FindVar("late")->GetMutable<TensorZent>()->Resize({1}); }, 5},
      {"unchanged again", [] {}, 5},
  };
  for (const Step& step : steps) {
    step.change();
    program.Run();
    EXPECT_EQ(counts.check, step.checks) << step.label;
  }
}

TEST(RuntimeProgramDeathTest, ARefusedShapeOfALaterRunIsFatal) {
  TestOpConfig config;
  config.refused_rank = 3;
  auto built = RunSingle("rt_later_refusal", config, "", 2);
  EXPECT_EQ(CountsOf("rt_later_refusal").check, 1);
  // Still two elements, as in the first dims {2}, but of rank 3. The refusal thus comes from the
  // rank, and it must stop the run even though the same operator passed its check before.
  built->s.x->Resize({1, 1, 2});
  EXPECT_DEATH(built->program->Run(), "Check failed: op_->CheckShape\\(\\)");
}

// The program is run four times in all, three in RunSingle and once after the resize, and still
// launches its kernel once.
TEST(RuntimeProgram, RunOnceOperatorsLaunchOnlyOnTheFirstRun) {
  TestOpConfig once;
  once.runs_once = true;
  auto built = RunSingle("rt_once", once, "", 3);
  // Nothing is checked or inferred once it has run, whatever the inputs.
  built->s.x->Resize({1});
  built->program->Run();
  EXPECT_EQ(CountsOf("rt_once").check, 1);
  EXPECT_EQ(CountsOf("rt_once").infer, 1);
  EXPECT_EQ(CountEvents("rt_once/def:run"), 1);
  // One each of "prepare", "reinit" and "run", so later runs skip the whole launch and not just
  // the computation.
  EXPECT_EQ(KernelEvents().size(), 3u);
}

TEST(RuntimeProgramDeathTest, FailedShapeCheckStopsTheFirstRun) {
  TestOpConfig failing;
  failing.check_result = false;
  // The whole helper is the death statement, so the registrations and the build happen in the
  // child process and leave the registries of the test process as they were.
  EXPECT_DEATH(RunSingle("rt_badshape", failing, "", 1), "Check failed: op_->CheckShape\\(\\)");
}

TEST(RuntimeProgram, FeedAndFetchAreBuiltWithContextsButNotRun) {
  TestOpConfig passive;
  passive.binds = false;
  // These are names of real operators, so the previous creators must come back when the test ends;
  // the scoped objects restore them even when an ASSERT leaves the test early.
  ScopedOpType feed("feed", passive);
  ScopedOpType fetch("fetch", passive);
  test::RegisterAffineKernel<kHost, kTestP, kTestL>("feed", "rt_ff");
  test::RegisterAffineKernel<kHost, kTestP, kTestL>("fetch", "rt_ff");
  test::RegisterTestOp("rt_between");
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_between", "def");

  mw::ProgramBuilder builder;
  mw::BlockDef& b = builder.AddBlock();
  b.AddFeed("x", 0).KernelType("rt_ff", kHost, kTestP, kTestL);
  b.AddOp("rt_between").Input("X", {"x"}).Output("Out", {"y"});
  b.AddFetch("y", 0).KernelType("rt_ff", kHost, kTestP, kTestL);
  XYScope s;
  RuntimeProgram program(test::BuildProgram(builder), &s.scope, 0, false);
  ASSERT_EQ(program.instructions().size(), 3u);
  const std::vector<bool> feed_fetch = {true, false, true};
  for (size_t i = 0; i < 3; ++i) {
    const Instruction& inst = program.instructions()[i];
    EXPECT_EQ(inst.is_feed_fetch(), feed_fetch[i]) << i;
    ASSERT_NE(inst.kernel(), nullptr) << i;
    ASSERT_NE(inst.kernel()->context(), nullptr) << i << ": every kernel gets a context";
  }
  // No result is compared: the calls only have to return, for a host kernel's context at
  // instruction 0 and an ARM kernel's at instruction 1.
  program.instructions()[0].kernel()->context()->GetHostContext();
  program.instructions()[1].kernel()->context()->GetArmContext();

  KernelEvents().clear();
  program.Run();
  program.Run();
  // Two runs of "rt_between" give one "prepare", two "reinit" and two "run", which makes 5; one
  // event from feed or fetch would raise the number.
  EXPECT_EQ(KernelEvents().size(), 5u) << "only the middle instruction runs";
  EXPECT_EQ(CountEvents("rt_between/def:run"), 2);
  EXPECT_EQ(CountsOf("feed").check, 0);
  EXPECT_EQ(CountsOf("fetch").check, 0);
  EXPECT_EQ(s.y->data<float>()[1], 2.f);
}

// TestOp notes in Attach whether the description has already arrived. A control-flow operator may
// need it there to look at its sub-block, so handing it over afterwards would be too late.
TEST(RuntimeProgram, SubBlockOperatorsReceiveTheDescriptionBeforeAttaching) {
  TestOpConfig passive;
  passive.binds = false;
  const std::vector<std::string> control = {"while", "conditional_block", "subgraph"};
  ScopedOpType while_op("while", passive);
  ScopedOpType cond_op("conditional_block", passive);
  ScopedOpType subgraph_op("subgraph", passive);
  test::RegisterTestOp("rt_plain", passive);

  mw::ProgramBuilder builder;
  mw::BlockDef& b = builder.AddBlock();
  // The operators get no inputs or outputs, which works because their configuration binds nothing.
  for (const std::string& type : control) b.AddOp(type).SetBlock("sub_block", 1);
  b.AddOp("rt_plain");
  builder.AddBlock(0);
  ProgramPtr desc = test::BuildProgram(builder);
  Scope scope;
  test::LogRecorder quiet;
  RuntimeProgram program(desc, &scope, 0, false);
  for (size_t i = 0; i < control.size(); ++i) {
    EXPECT_TRUE(CountsOf(control[i]).desc_before_attach) << control[i];
    // Compares pointers: the operator shares ownership of the same description and does not get a
    // copy, so nested programs refer to the same blocks as the outer one.
    EXPECT_EQ(TestOpAt(program, i)->param().program_desc, desc) << control[i];
    EXPECT_EQ(TestOpAt(program, i)->param().sub_block, 1);
  }
  // An ordinary operator gets no description, neither before attaching nor later, as its null
  // pointer at index 3 confirms.
  EXPECT_FALSE(CountsOf("rt_plain").desc_before_attach);
  EXPECT_EQ(TestOpAt(program, 3)->param().program_desc, nullptr);
}

// A "while"-style kernel: builds the nested program of its sub-block on the
// first launch and runs it on every launch.
class NestingKernel : public KernelZent<kHost, kTestP, kTestL> {
 public:
  // The nested program works in the scope the operator was attached to, so its results are visible
  // outside. Because it is built here and not when the outer program is constructed, a block that
  // names itself can still be built and is refused when it runs.
  void PrepareForRun() override {
    const TestParam& param = Param<TestParam>();
    KernelEvents().push_back("nest:build " + std::to_string(param.sub_block));
    program_.reset(new RuntimeProgram(param.program_desc, param.scope, param.sub_block, false));
  }
  // Relies on PrepareForRun having been called on the first launch; until then there is no nested
  // program.
  void Run() override { program_->Run(); }

 private:
  std::unique_ptr<RuntimeProgram> program_;
};

// Block 0 runs while ops naming the given sub-blocks; every other block is a
// while op naming the next entry of `inner` (or, for -1, an affine op
// y = 3x + 1).
ProgramPtr NestedProgram(const std::vector<int>& outer, const std::vector<int>& inner) {
  // Entry i of `inner` describes block i + 1. For example, outer {1, 1} with inner {2, -1} gives a
  // block 0 with two loops over block 1, a block 1 that loops over block 2, and a block 2 with the
  // affine operator.
  mw::ProgramBuilder builder;
  mw::BlockDef& b0 = builder.AddBlock();
  for (int sub : outer) {
    b0.AddOp("while").SetBlock("sub_block", sub).KernelType("rt_nest", kHost, kTestP, kTestL);
  }
  for (int sub : inner) {
    mw::BlockDef& b = builder.AddBlock(0);
    if (sub < 0) {
      b.AddOp("rt_nested_affine")
          .Input("X", {"x"})
          .Output("Out", {"y"})
          .SetFloat("scale", 3.f)
          .SetFloat("bias", 1.f);
    } else {
      b.AddOp("while").SetBlock("sub_block", sub).KernelType("rt_nest", kHost, kTestP, kTestL);
    }
  }
  return test::BuildProgram(builder);
}

// The "while" creator is replaced for each test and restored after it, whereas the kernels and
// "rt_nested_affine" are registered once for the process. The event list is cleared each time so
// that one test's launches are not counted in the next.
class NestedProgramTest : public ::testing::Test {
 protected:
  NestedProgramTest() : while_op_("while", Passive()) {
    RegisterOnce();
    KernelEvents().clear();
  }
  static TestOpConfig Passive() {
    TestOpConfig c;
    c.binds = false;
    return c;
  }
  static void RegisterOnce() {
    // The initializer of a static local runs once, so later fixtures skip the registrations and do
    // not add the same kernels again.
    static const bool done = [] {
      RegisterKernelForTest<NestingKernel>("while", kHost, kTestP, kTestL, "rt_nest");
      test::RegisterTestOp("rt_nested_affine");
      test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_nested_affine", "def");
      return true;
    }();
    (void)done;
  }

  ScopedOpType while_op_;
  XYScope s_;
};

// Both loops may name block 1 because they run one after the other: the first has left the block
// when the second enters it. Only a block that is still running is refused, as the next test
// shows.
TEST_F(NestedProgramTest, SubBlocksBuildOnceAndRunThroughTheSamePath) {
  // Two loops over block 1; block 1 loops over block 2, which computes.
  RuntimeProgram program(NestedProgram({1, 1}, {2, -1}), &s_.scope, 0, false);
  for (int run = 0; run < 3; ++run) {
    s_.x->mutable_data<float>()[0] = static_cast<float>(run);
    program.Run();
    // The first element is 0, 1, 2 over the runs, giving 1, 4, 7. The second keeps its initial 2
    // and gives 3 * 2 + 1 = 7 each time.
    EXPECT_EQ(s_.y->data<float>()[0], 3.f * run + 1.f);
    EXPECT_EQ(s_.y->data<float>()[1], 7.f);
  }
  // Each loop in block 0 owns a program for block 1, and each of those owns one for block 2, hence
  // 2 and 2. The innermost kernel is launched by both loops in each of the three runs, hence 6.
  EXPECT_EQ(CountEvents("nest:build 1"), 2) << "one nested program per while kernel";
  EXPECT_EQ(CountEvents("nest:build 2"), 2);
  EXPECT_EQ(CountEvents("rt_nested_affine/def:run"), 6);
}

TEST_F(NestedProgramTest, SubBlockNamingItsOwnOrAnEnclosingBlockIsRefused) {
  struct Case {
    const char* what;
    std::vector<int> outer, inner;
    int refused;
  };
  // `refused` is the block entered a second time. In the third case the launches go 0, 1, 2 and
  // then 1 again, so block 1 is reported and not block 2, which names it.
  const std::vector<Case> cases = {
      {"block 0 names itself", {0}, {-1}, 0},
      {"block 1 names itself", {1}, {1}, 1},
      {"block 2 names its enclosing block 1", {1}, {2, 1}, 1},
      {"block 1 names the root", {1}, {0}, 0},
  };
  for (const Case& c : cases) {
    // Construction is outside the death check on purpose: it has to succeed, since nested programs
    // come into being at the first launch. Without the check at run time, each launch would build
    // and enter a further program without end.
    RuntimeProgram program(NestedProgram(c.outer, c.inner), &s_.scope, 0, false);
    EXPECT_DEATH(program.Run(),
                 "Check failed: !BlockIsRunning\\(program_desc.get\\(\\), block_idx\\): block " +
                     std::to_string(c.refused) +
                     " is already running: a sub-block must not name its own or an enclosing "
                     "block")
        << c.what;
  }
}

TEST(RuntimeProgram, RunsAModelWrittenByTheTooling) {
  TestOpConfig passive;
  passive.binds = false;
  ScopedOpType feed("feed", passive);
  ScopedOpType fetch("fetch", passive);
  test::RegisterTestOp("rt_model_a");
  test::RegisterTestOp("rt_model_b");
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_model_a", "def");
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_model_b", "def");

  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {2, 3});
  b.AddTensorVar("h", mw::var_type::kFP32, {2, 3});
  b.AddTensorVar("y", mw::var_type::kFP32, {2, 3});
  b.AddFeed("x", 0);
  b.AddOp("rt_model_a")
      .Input("X", {"x"})
      .Output("Out", {"h"})
      .SetFloat("scale", 2.f)
      .SetFloat("bias", 1.f)
      .KernelType("def", kARM, kFloat, kNCHW);
  b.AddOp("rt_model_b")
      .Input("X", {"h"})
      .Output("Out", {"y"})
      .SetFloat("scale", -0.5f)
      .SetFloat("bias", 3.f)
      .KernelType("def", kARM, kFloat, kNCHW);
  b.AddFetch("y", 0);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);

  // Load as the predictor does: the description and the root scope, then
  // every variable of the block in the exec scope.
  Scope root;
  auto desc = std::make_shared<fbs::ProgramDescView>();
  LoadModelNaiveFromMemory(writer.ToBytes(), &root, desc.get());
  // Variables go where the loop below puts them: the "feed" and "fetch" arrays into the root
  // scope, the tensors into this child scope, which is the one the program is given.
  Scope* exec = root.NewScope();
  const fbs::BlockDescView* block = desc->GetBlock(0);
  for (size_t i = 0; i < block->VarsSize(); ++i) {
    const std::string name = block->GetVar(static_cast<int32_t>(i))->Name();
    if (name == "feed" || name == "fetch") {
      root.Var(name)->GetMutable<TensorArray>();
    } else {
      // The tensors must exist before the program is built, because the operators take pointers to
      // them when they attach.
      exec->Var(name)->GetMutable<TensorZent>();
    }
  }
  test::LogRecorder quiet;
  RuntimeProgram program(desc, exec, 0, false);
  // Feed, the two computing operators and fetch. Feed and fetch are kept as instructions although
  // Run skips them.
  ASSERT_EQ(program.instructions().size(), 4u);

  // Feed does not run, so the test writes the input straight into "x" and reads the result from
  // "y".
  TensorZent* x = exec->FindMutableTensor("x");
  const TensorZent* y = exec->FindTensor("y");
  // The first dims are those declared in the model; the others change size and rank between runs.
  // Nobody resizes "h" or "y" here, so the new shape has to travel through both operators.
  for (const DDim& dims : {DDim({2, 3}), DDim({1, 5}), DDim({1})}) {
    x->Resize(dims);
    // Fetched again after each Resize, since a pointer from an earlier shape need not be valid for
    // the new one.
    float* xd = x->mutable_data<float>();
    for (int64_t i = 0; i < x->numel(); ++i) xd[i] = static_cast<float>(i) - 2.f;
    program.Run();
    // y = -0.5 * (2x + 1) + 3 = 2.5 - x
    ASSERT_EQ(y->dims(), dims);
    // Exact comparison works because all values are small multiples of 0.5, which a float holds
    // without rounding. For i = 0, x is -2, "h" is -3 and y is 1.5 + 3 = 4.5, the same as 2.5 - x.
    for (int64_t i = 0; i < x->numel(); ++i) EXPECT_EQ(y->data<float>()[i], 2.5f - xd[i]) << i;
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
