// Operator base: registry, attaching, candidate kernels, shape cache, OpInfo.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/op_registry.h"
#include "core/op_zent.h"
#include "tests/runtime/test_ops.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::AffineKernel;
using test::CountsOf;
using test::TestOp;
using test::TestOpConfig;
using test::TestOpCounts;
using test::TestParam;

using namespace test::places;

// A second operator class, to tell creators apart.
class OtherOp : public TestOp {
 public:
  using TestOp::TestOp;
  // The debug name is the one difference from TestOp, so it tells which creator made an operator.
  std::string OpDebugName() const override { return "other"; }
};

TEST(OpCreatorRegistry, ReplaceForTestSwapsAndUnknownGivesNothing) {
  // The registry is global and keeps its entries between tests, so the tests here register under
  // names of their own; a second registration of a type is fatal.
  OpCreatorRegistry& registry = OpCreatorRegistry::Global();
  // An unknown type is an ordinary answer here, a null operator and an empty creator, not a fatal
  // error.
  EXPECT_EQ(registry.Create("rt_never_registered"), nullptr);
  EXPECT_FALSE(registry.Lookup("rt_never_registered"));

  RegisterOperator<TestOp>("rt_twice");
  EXPECT_EQ(registry.Create("rt_twice")->OpDebugName(), "test_op");
  // Hands back the creator it displaces, which still works on its own, as the next line shows.
  OpCreator previous = registry.ReplaceForTest("rt_twice", MakeOpCreator<OtherOp>("rt_twice"));
  EXPECT_EQ(previous()->OpDebugName(), "test_op");
  std::shared_ptr<OpZent> a = registry.Create("rt_twice");
  std::shared_ptr<OpZent> b = registry.Create("rt_twice");
  EXPECT_EQ(a->OpDebugName(), "other");
  // The type is the one given to MakeOpCreator, independent of the class behind it.
  EXPECT_EQ(a->op_type(), "rt_twice");
  EXPECT_NE(a.get(), b.get()) << "every call makes a fresh operator";
  const std::vector<std::string> types = registry.OpTypes();
  EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
  // Replacing a creator must not list its type a second time.
  EXPECT_EQ(std::count(types.begin(), types.end(), "rt_twice"), 1);

  // Restoring an empty creator makes the type unknown again.
  registry.ReplaceForTest("rt_twice", OpCreator());
  EXPECT_EQ(registry.Create("rt_twice"), nullptr);
  const std::vector<std::string> after = registry.OpTypes();
  EXPECT_EQ(std::count(after.begin(), after.end(), "rt_twice"), 0);
}

TEST(OpCreatorRegistryDeathTest, ASecondCreatorForATypeIsFatal) {
  // Relies on conv2d being registered before the test starts, so this one call is already the
  // second. It runs in the death-test child and leaves this process's registry as it was.
  EXPECT_DEATH(RegisterOperator<TestOp>("conv2d"),
               test::LiteralPattern("operator type registered twice: conv2d"));
}

// An operator description with the given inputs and outputs, held with its
// program.
struct OneOpDesc {
  // Owns the message that op points into, so op is valid only as long as this member is.
  test::ProgramPtr program;
  const fbs::OpDescView* op = nullptr;

  // The description's type is "rt_desc" whatever type the test attaches it to. The builder is
  // local; what outlives the constructor is the program built from it.
  explicit OneOpDesc(const std::function<void(mw::OpDef&)>& fill) {
    mw::ProgramBuilder builder;
    fill(builder.AddBlock().AddOp("rt_desc"));
    program = test::BuildProgram(builder);
    op = program->GetBlock(0)->GetOp(0);
  }
};

// Registers one kernel per place under `type`, with the place as alias.
void RegisterPlaceKernels(const std::string& type) {
  // The registration order differs from the expected candidate order on purpose: ARM comes before
  // host, and host/any/any before host/float/NCHW, so a result in plain registration order would
  // fail.
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>(type, "arm/float/NCHW");
  test::RegisterAffineKernel<kARM, kFloat, kAnyL>(type, "arm/float/any");
  test::RegisterAffineKernel<kARM, kAnyP, kNCHW>(type, "arm/any/NCHW");
  test::RegisterAffineKernel<kARM, kAnyP, kAnyL>(type, "arm/any/any");
  test::RegisterAffineKernel<kARM, kInt8, kNCHW>(type, "arm/int8/NCHW");
  test::RegisterAffineKernel<kARM, kInt8, kAnyL>(type, "arm/int8/any");
  test::RegisterAffineKernel<kHost, kAnyP, kAnyL>(type, "host/any/any");
  test::RegisterAffineKernel<kHost, kFloat, kNCHW>(type, "host/float/NCHW");
  // Not expected in any result below: a request for float must not pick up a kernel of another
  // concrete precision.
  test::RegisterAffineKernel<kHost, PrecisionType::kInt32, kNCHW>(type, "host/int32/NCHW");
  // A second kernel under one key keeps its registration position.
  test::RegisterAffineKernel<kHost, kFloat, kNCHW>(type, "host/float/NCHW#2");
}

// Reduces the candidates to their aliases, in order, so that one comparison checks both selection
// and order.
std::vector<std::string> Aliases(const std::vector<std::unique_ptr<KernelBase>>& kernels) {
  std::vector<std::string> aliases;
  for (const auto& k : kernels) aliases.push_back(k->alias());
  return aliases;
}

// A requested place is widened to "any" precision and layout. ARM/float/NCHW also tries float/any,
// any/NCHW and any/any, in that order, which yields four kernels; the host place finds only its
// exact key, with two kernels, and any/any.
TEST(OpZentCreateKernels, WidensPlacesAndOrdersHostFirstExactFirst) {
  RegisterPlaceKernels("rt_order");
  test::RegisterTestOp("rt_order");
  test::XYScope s;
  OneOpDesc desc([](mw::OpDef& op) {
    op.Input("X", {"x"}).Output("Out", {"y"}).SetFloat("scale", 7.f);
  });
  auto op = OpCreatorRegistry::Global().Create("rt_order");
  // Attaching comes first because it fills the parameter record, here scale 7 and x, that the
  // candidates are given.
  ASSERT_TRUE(op->Attach(*desc.op, &s.scope));

  struct Case {
    std::vector<Place> places;
    std::vector<std::string> aliases;
  };
  // The int8 request brings no host kernels, since only the targets that are asked for are
  // widened. The x86 request shows that a list of places without any kernel gives an empty result
  // and is not fatal.
  const std::vector<Case> cases = {
      // The ARM place first in the argument, the host kernels first in the result.
      {{Place(kARM, kFloat, kNCHW), Place(kHost, kFloat, kNCHW)},
       {"host/float/NCHW", "host/float/NCHW#2", "host/any/any", "arm/float/NCHW",
        "arm/float/any", "arm/any/NCHW", "arm/any/any"}},
      {{Place(kARM, kInt8, kNCHW)},
       {"arm/int8/NCHW", "arm/int8/any", "arm/any/NCHW", "arm/any/any"}},
      // Duplicates collapse.
      {{Place(kARM, kAnyP, kAnyL), Place(kARM, kAnyP, kNCHW)}, {"arm/any/NCHW", "arm/any/any"}},
      {{Place(TargetType::kX86, kFloat, kNCHW)}, {}},
  };
  for (const Case& c : cases) {
    // The same operator is asked again for each case, so creating candidates must not use anything
    // up.
    auto kernels = op->CreateKernels(c.places);
    EXPECT_EQ(Aliases(kernels), c.aliases);
    for (const auto& k : kernels) {
      // Every candidate holds its own copy of the record.
      EXPECT_EQ(k->Param<TestParam>().scale, 7.f);
      EXPECT_EQ(k->Param<TestParam>().x, s.x);
    }
  }

  // Groups keep the registry place of their kernels.
  auto groups = op->CreateKernelGroups({Place(kARM, kInt8, kNCHW)});
  // One group for each of the four widened places: int8/NCHW, int8/any, any/NCHW and any/any.
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].place, Place(kARM, kInt8, kNCHW));
  // The last group reports any/any, where its kernel is registered, and not the int8/NCHW place
  // that was asked for.
  EXPECT_EQ(groups[3].place, Place(kARM, kAnyP, kAnyL));

  // A kernel type asks its one place, without widening.
  EXPECT_EQ(Aliases(op->CreateKernels({}, "whatever/x/4/1/1")),
            std::vector<std::string>({"arm/float/NCHW"}));
  // Neither the operator type nor the alias in the string takes part in the choice: "x" is no
  // registered alias, and "whatever" above is not this type. The three numbers select the place,
  // and both kernels under that key come back in registration order.
  EXPECT_EQ(Aliases(op->CreateKernels({}, "rt_order/x/1/1/1")),
            std::vector<std::string>({"host/float/NCHW", "host/float/NCHW#2"}));
}

TEST(OpZentCreateKernelsDeathTest, NamedPlaceWithoutKernelAndEmptyTypeAreFatal) {
  test::RegisterTestOp("rt_order_fatal");
  // This kernel would serve an ARM/float/NCHW request from a list of places, through widening. The
  // kernel type below names exactly that place and is not widened, so nothing is found and the
  // call is fatal.
  test::RegisterAffineKernel<kARM, kAnyP, kAnyL>("rt_order_fatal", "def");
  TestOp op("rt_order_fatal");
  EXPECT_DEATH(op.CreateKernels({}, "rt_order_fatal/def/4/1/1"),
               "Check failed: !kernels.empty\\(\\): no kernel for kernel type "
               "rt_order_fatal/def/4/1/1");
  // The type is checked on both paths, with a list of places and with a kernel type.
  TestOp untyped("");
  EXPECT_DEATH(untyped.CreateKernels({Place(kHost)}),
               "Check failed: !op_type_.empty\\(\\): op_type_ should be set first");
  EXPECT_DEATH(untyped.CreateKernels({}, "a/b/1/1/1"),
               "Check failed: !op_type_.empty\\(\\): op_type_ should be set first");
}

TEST(OpZentAttach, KeepsItsOwnCopyOfTheDescription) {
  test::RegisterTestOp("rt_attach");
  test::XYScope s;
  OneOpDesc desc([](mw::OpDef& op) { op.Input("X", {"x"}).Output("Out", {"y"}); });
  TestOp op("rt_attach");
  // A copy of the view with an address of its own, so the test can tell whether the operator kept
  // the caller's object.
  fbs::OpDescView view(*desc.op);
  ASSERT_TRUE(op.Attach(view, &s.scope));
  EXPECT_EQ(op.scope(), &s.scope);
  ASSERT_NE(op.op_info(), nullptr);
  // The operator must not hold the caller's view, which may go away after Attach.
  EXPECT_NE(static_cast<const fbs::OpDescView*>(op.op_info()), &view);
  EXPECT_EQ(op.op_info()->Type(), "rt_desc");
  // The copy is shallow: both views read one message, so the program that holds it has to outlive
  // the operator.
  EXPECT_EQ(op.op_info()->raw_desc(), desc.op->raw_desc()) << "reads the same message";
  EXPECT_EQ(op.param().x, s.x);
  EXPECT_EQ(op.param().out, s.y);
  EXPECT_EQ(op.OpInfoText(), "N/A");
  EXPECT_FALSE(op.RunsOnce());
}

TEST(OpZentAttach, ArgumentBinding) {
  test::XYScope s;
  // Covers three forms of an input slot: X with two arguments, Empty listed without arguments, and
  // Missing, used below, not in the description at all.
  OneOpDesc desc([](mw::OpDef& op) {
    op.Input("X", {"x", "y"}).Input("Empty", {}).Output("Out", {"y"}).Output("NoOut", {});
  });
  TestOp op("rt_bind");
  const TensorZent* in = nullptr;
  TensorZent* mut_in = nullptr;
  TensorZent* out = nullptr;
  EXPECT_TRUE(op.AttachInput(*desc.op, &s.scope, "X", false, &in));
  EXPECT_EQ(in, s.x) << "the first argument is bound";
  // The dispensable flag makes no difference when the argument is there. This call also binds
  // through a mutable pointer.
  EXPECT_TRUE(op.AttachInput(*desc.op, &s.scope, "X", true, &mut_in));
  EXPECT_EQ(mut_in, s.x);
  EXPECT_TRUE(op.AttachOutput(*desc.op, &s.scope, "Out", false, &out));
  EXPECT_EQ(out, s.y);

  // Absent and dispensable: untouched pointer, false.
  const TensorZent* sentinel = s.y;
  TensorZent* out_sentinel = s.x;
  for (const char* name : {"Empty", "Missing"}) {
    EXPECT_FALSE(op.AttachInput(*desc.op, &s.scope, name, true, &sentinel)) << name;
    EXPECT_EQ(sentinel, s.y);
  }
  for (const char* name : {"NoOut", "Missing"}) {
    EXPECT_FALSE(op.AttachOutput(*desc.op, &s.scope, name, true, &out_sentinel)) << name;
    EXPECT_EQ(out_sentinel, s.x);
  }
}

TEST(OpZentAttachDeathTest, MissingArgumentsAndVariablesAreFatal) {
  test::XYScope s;
  // The scope holds x and y but neither ghost variable, so these slots list names that cannot be
  // resolved.
  OneOpDesc desc([](mw::OpDef& op) {
    op.Input("X", {"x"}).Input("Ghost", {"ghost_in"}).Input("Empty", {});
    op.Output("Out", {"y"}).Output("GhostOut", {"ghost_out"}).Output("NoOut", {});
  });
  TestOp op("rt_bind_fatal");
  // The death statements run in child processes, so these pointers stay null here.
  const TensorZent* in = nullptr;
  TensorZent* out = nullptr;
  EXPECT_DEATH(op.Attach(*desc.op, nullptr), "Check failed: scope != nullptr");
  EXPECT_DEATH(op.AttachInput(*desc.op, &s.scope, "Empty", false, &in),
               "Check failed: is_dispensable \\|\\| is_have_input");
  EXPECT_DEATH(op.AttachInput(*desc.op, &s.scope, "Missing", false, &in),
               "Check failed: is_dispensable \\|\\| is_have_input");
  EXPECT_DEATH(op.AttachOutput(*desc.op, &s.scope, "NoOut", false, &out),
               "Check failed: is_dispensable \\|\\| is_have_output");
  // A listed variable that the scope lacks, dispensable or not.
  EXPECT_DEATH(op.AttachInput(*desc.op, &s.scope, "Ghost", true, &in),
               "Check failed: var: no variable called ghost_in found");
  // Dispensable excuses a slot without arguments, not a name that fails to resolve; the Ghost
  // input above is dispensable and still fatal.
  EXPECT_DEATH(op.AttachOutput(*desc.op, &s.scope, "GhostOut", false, &out),
               "Check failed: var: no variable called ghost_out found");
}

TEST(OpZentLookup, TensorAndVarLookups) {
  Scope scope;
  TensorZent* t = test::FloatVar(&scope, "t", DDim({3}));
  // Declared without a value, so it holds no tensor until the mutable lookup below makes one.
  scope.Var("fresh");
  EXPECT_EQ(OpZent::GetTensor(&scope, "t"), t);
  EXPECT_EQ(OpZent::GetVar(&scope, "t"), t);
  EXPECT_EQ(OpZent::GetMutableVar(&scope, "t"), t);
  // The mutable lookups create the tensor of an empty variable.
  TensorZent* fresh = OpZent::GetMutableTensor(&scope, "fresh");
  // The created tensor is stored in the variable, not only returned, so a later lookup finds the
  // same one.
  EXPECT_EQ(scope.FindTensor("fresh"), fresh);
  // Child scopes see their ancestors' variables.
  Scope* child = scope.NewScope();
  // The lookup starts in the empty child and goes up to its parent.
  EXPECT_EQ(OpZent::GetTensor(child, "t"), t);
}

TEST(OpZentLookupDeathTest, MissingOrForeignVariablesAreFatal) {
  Scope scope;
  *scope.Var("number")->GetMutable<int>() = 3;
  // The two families of lookups word their failure differently: GetTensor and GetMutableTensor say
  // "no variable called", GetVar and GetMutableVar say "No var found for".
  EXPECT_DEATH(OpZent::GetTensor(&scope, "nope"), "Check failed: var: no variable called nope found");
  EXPECT_DEATH(OpZent::GetMutableTensor(&scope, "nope"),
               "Check failed: var: no variable called nope found");
  EXPECT_DEATH(OpZent::GetVar(&scope, "nope"), "Check failed: var: No var found for nope");
  EXPECT_DEATH(OpZent::GetMutableVar(&scope, "nope"), "Check failed: var: No var found for nope");
  EXPECT_DEATH(OpZent::GetTensor(&scope, "number"),
               "the data type stored in 'Any' struct is different");
  // Only an empty variable gets a tensor made for it. One that already holds an int is refused,
  // not overwritten.
  EXPECT_DEATH(OpZent::GetMutableVar(&scope, "number"),
               "the data type stored in 'Any' struct is different");
}

// An operator of the type attached to x -> y of a fresh scope.
struct AttachedOp {
  // The member order matters: the operator points into the scope and the description, so it is
  // declared last, which builds it after them and destroys it before them.
  test::XYScope s;
  OneOpDesc desc{[](mw::OpDef& op) { op.Input("X", {"x"}).Output("Out", {"y"}); }};
  TestOp op;

  AttachedOp(const std::string& type, TestOpConfig config) : op(Configured(type, config)) {
    // A non-fatal check, because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(op.Attach(*desc.op, &s.scope));
  }

  // Called from the initializer list so that the type is registered with its configuration before
  // the operator is constructed.
  static const std::string& Configured(const std::string& type, TestOpConfig config) {
    test::RegisterTestOp(type, config);
    return type;
  }
};

// The cache remembers a single set of input shapes and LoDs. A call with the same set skips
// inference and writes the remembered output shapes back; any difference infers again and replaces
// the set.
TEST(OpZentShapeCache, HitsOnUnchangedInputsAndMissesOnAnyChange) {
  TestOpConfig config;
  config.uses_cache = true;
  AttachedOp a("rt_cache", config);
  // Taken by reference, so it follows the count as the operator runs.
  TestOpCounts& counts = CountsOf("rt_cache");
  TensorZent* x = a.s.x;
  TensorZent* y = a.s.y;
  x->Resize({2, 3});
  x->set_lod({{0, 1, 2}});

  EXPECT_TRUE(a.op.InferShapeCached());
  EXPECT_EQ(counts.infer, 1) << "the first run always infers";
  EXPECT_EQ(y->dims(), DDim({2, 3}));

  // Identical inputs: a hit, and the outputs get the cached shapes back.
  y->Resize({9});
  // The output is deliberately spoiled, so a hit that only skipped inference and did not restore
  // the shape and LoD would fail below.
  y->set_lod({{0, 9}});
  EXPECT_TRUE(a.op.InferShapeCached());
  EXPECT_EQ(counts.infer, 1);
  EXPECT_EQ(y->dims(), DDim({2, 3}));
  EXPECT_EQ(y->lod(), LoD({{0, 1, 2}}));

  struct Change {
    const char* what;
    DDim dims;
    LoD lod;
  };
  // Each row differs from the one before it in a single property, so each comparison is tested
  // alone. The second row returns to the first shape and must still miss, because that entry was
  // replaced.
  const std::vector<Change> changes = {
      {"one extent", DDim({2, 4}), LoD({{0, 1, 2}})},
      {"back to the first", DDim({2, 3}), LoD({{0, 1, 2}})},
      {"one LoD offset", DDim({2, 3}), LoD({{0, 2, 2}})},
      {"rank", DDim({2, 3, 1}), LoD({{0, 2, 2}})},
      {"LoD level count", DDim({2, 3, 1}), LoD({{0, 2, 2}, {0, 1}})},
      {"LoD level length", DDim({2, 3, 1}), LoD({{0, 2, 2}, {0, 1, 1}})},
  };
  // Starts at the one inference made above and grows by one for each row, reaching 7 after the six
  // rows.
  int expected = 1;
  for (const Change& c : changes) {
    x->Resize(c.dims);
    x->set_lod(c.lod);
    a.op.InferShapeCached();
    EXPECT_EQ(counts.infer, ++expected) << c.what << " is a miss";
    EXPECT_EQ(y->dims(), c.dims) << c.what;
    // Nothing changed since the last call, so the count must stay where it is.
    a.op.InferShapeCached();
    EXPECT_EQ(counts.infer, expected) << c.what << ": the refilled cache hits";
  }
  // The remembered set is replaced, not appended to, so it still holds one input and one output
  // after all the misses.
  EXPECT_EQ(a.op.cached_input_dims().size(), 1u);
  EXPECT_EQ(a.op.cached_output_dims().size(), 1u);
}

TEST(OpZentShapeCache, DisabledOrUnwatchedInfersEveryTime) {
  AttachedOp plain("rt_nocache", TestOpConfig());
  TestOpConfig unwatched;
  unwatched.uses_cache = true;
  // The cache is switched on but there are no bound tensors to compare. An empty comparison must
  // not count as a hit, or the shapes would never be inferred again.
  unwatched.binds = false;
  AttachedOp blind("rt_cache_blind", unwatched);
  // No shape changes between the rounds, so a working cache would infer once instead of three
  // times.
  for (int i = 0; i < 3; ++i) {
    plain.op.InferShapeCached();
    blind.op.InferShapeCached();
  }
  EXPECT_EQ(CountsOf("rt_nocache").infer, 3);
  // With the cache off, nothing is recorded either.
  EXPECT_TRUE(plain.op.cached_input_dims().empty());
  EXPECT_TRUE(plain.op.cached_output_dims().empty());
  EXPECT_EQ(CountsOf("rt_cache_blind").infer, 3);
}

TEST(OpZentRun, CreateFirstKernelRunsTheFirstCandidate) {
  test::RegisterAffineKernel<kARM, kFloat, kNCHW>("rt_own_kernel", "arm");
  test::RegisterAffineKernel<kHost, kAnyP, kAnyL>("rt_own_kernel", "host");
  TestOpConfig config;
  AttachedOp a("rt_own_kernel", config);
  // ARM is first both in registration and in the list, yet the host kernel must win, because
  // candidates are ordered host first. It is found by widening host/float/NCHW to any/any.
  a.op.CreateFirstKernel({Place(kARM, kFloat, kNCHW), Place(kHost, kFloat, kNCHW)});
  // The event log is shared, so it is emptied just before the calls whose events are compared.
  test::KernelEvents().clear();
  // Shapes are inferred before the run, the same order as in normal use, so the kernel finds its
  // output sized.
  a.op.InferShapeCached();
  EXPECT_TRUE(a.op.Run());
  EXPECT_EQ(test::KernelEvents(), std::vector<std::string>({"rt_own_kernel/host:prepare",
                                                            "rt_own_kernel/host:reinit",
                                                            "rt_own_kernel/host:run"}));
  EXPECT_EQ(a.s.y->data<float>()[1], 2.f);
}

TEST(OpZentDeathTest, DefaultsThatStop) {
  // The type has no kernel registered and none is created, which both kernel checks below depend
  // on.
  AttachedOp a("rt_defaults", TestOpConfig());
  EXPECT_DEATH(a.op.InferType(),
               "Error! rt_defaults::InferType\\(\\) function must be registered for op "
               "rt_defaults");
  // Run needs a kernel from an earlier CreateFirstKernel call.
  EXPECT_DEATH(a.op.Run(), "Check failed: kernel_");
  // CreateKernels may return an empty list, but this call has to pick one, so finding none is
  // fatal.
  EXPECT_DEATH(a.op.CreateFirstKernel({Place(kHost)}), "no kernel for rt_defaults");
}

TEST(OpInfo, ScaleAttributesByFullName) {
  OneOpDesc desc([](mw::OpDef& op) {
    op.Input("Input", {"x"}).Output("Output", {"y"});
    // An input scale can be a list, so the values are read back as a vector even when there is
    // only one, as for the output.
    op.SetFloats("Input0_scale", {0.5f, 0.25f}).SetFloats("Output0_scale", {2.f});
  });
  OpInfo info(*desc.op);
  // With true, the string is the attribute's own name and is looked up as given. That is why
  // "Out0_scale" below is not found although an output scale exists.
  EXPECT_TRUE(info.HasInputScale("Input0_scale", true));
  EXPECT_FALSE(info.HasInputScale("Filter0_scale", true));
  EXPECT_TRUE(info.HasOutputScale("Output0_scale", true));
  EXPECT_FALSE(info.HasOutputScale("Out0_scale", true));
  EXPECT_EQ(info.GetInputScale("Input0_scale", true), std::vector<float>({0.5f, 0.25f}));
  EXPECT_EQ(info.GetOutputScale("Output0_scale", true), std::vector<float>({2.f}));
}

TEST(OpInfoDeathTest, ScaleByVariableNameNeedsTheArgumentMaps) {
  // The description does carry the scale of x, as Input0_scale, so the deaths below come from
  // looking it up by variable name and not from an absent attribute.
  OneOpDesc desc([](mw::OpDef& op) { op.Input("Input", {"x"}).SetFloats("Input0_scale", {1.f}); });
  OpInfo info(*desc.op);
  const char* kReadOnly =
      "This additional interface is temporarily unavailable in flatbuffers read-only mode\\.";
  // With false, the string names a variable that would first have to be mapped to its argument
  // slot. The read-only description does not offer that mapping, so even the two Has calls stop
  // instead of answering false.
  EXPECT_DEATH(info.HasInputScale("x", false), kReadOnly);
  EXPECT_DEATH(info.HasOutputScale("x", false), kReadOnly);
  EXPECT_DEATH(info.GetInputScale("x", false), kReadOnly);
  EXPECT_DEATH(info.GetOutputScale("x", false), kReadOnly);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
