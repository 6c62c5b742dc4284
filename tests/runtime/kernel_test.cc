// Kernel bases, the kernel registry and the kernel-type parser.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "core/kernel_registry.h"
#include "core/type_system.h"
#include "tests/runtime/test_ops.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::AffineKernel;
using test::KernelEvents;
using test::TestParam;

TEST(ParseKernelType, ReadsFiveParts) {
  struct Case {
    std::string value;
    std::string op_type, alias;
    // Plain integers, because the parser stores numbers such as 12 or -3 in the place without
    // checking that they name a target or precision.
    int target, precision, layout;
  };
  // Empty parts are skipped, so leading, doubled and trailing slashes change nothing. A number is
  // read as far as its digits go: "12abc" is 12, while "x7" and a lone sign are 0. Values beyond
  // the 32-bit range stop at its ends.
  const std::vector<Case> cases = {
      {"conv2d/def/4/1/1", "conv2d", "def", 4, 1, 1},
      {"/conv2d//def/4/1/1/", "conv2d", "def", 4, 1, 1},
      {"feed/def/1/4/2", "feed", "def", 1, 4, 2},
      {"scale/int32/12abc/-3/+2", "scale", "int32", 12, -3, 2},
      {"a/b/99999999999/-99999999999/x7", "a", "b", std::numeric_limits<int32_t>::max(),
       std::numeric_limits<int32_t>::min(), 0},
      {"a/b/-/+/2147483647", "a", "b", 0, 0, std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) {
    std::string op_type, alias;
    // Starts with unknown values and device 3, so a field the parser failed to write would stand
    // out, and the device can be seen to be untouched.
    Place place(TargetType::kUnk, PrecisionType::kUnk, DataLayoutType::kUnk, 3);
    ParseKernelType(c.value, &op_type, &alias, &place);
    EXPECT_EQ(op_type, c.op_type) << c.value;
    EXPECT_EQ(alias, c.alias) << c.value;
    EXPECT_EQ(static_cast<int>(place.target), c.target) << c.value;
    EXPECT_EQ(static_cast<int>(place.precision), c.precision) << c.value;
    EXPECT_EQ(static_cast<int>(place.layout), c.layout) << c.value;
    EXPECT_EQ(place.device, 3) << "the device is left as the caller set it";
  }
}

// Four parts and six are both refused, so extra parts are not ignored. "///" counts as 0 and not
// 4, since its empty parts are dropped before counting.
TEST(ParseKernelTypeDeathTest, WrongPartCountIsFatal) {
  std::string op_type, alias;
  Place place;
  EXPECT_DEATH(ParseKernelType("conv2d/def/4/1", &op_type, &alias, &place),
               "Check failed: \\(parts.size\\(\\) == 5u\\): 4!==5 ");
  EXPECT_DEATH(ParseKernelType("a/b/1/1/1/1", &op_type, &alias, &place),
               "Check failed: \\(parts.size\\(\\) == 5u\\): 6!==5 ");
  EXPECT_DEATH(ParseKernelType("///", &op_type, &alias, &place),
               "Check failed: \\(parts.size\\(\\) == 5u\\): 0!==5 ");
}

using HostFloatAffine = AffineKernel<TargetType::kHost, PrecisionType::kFloat,
                                     DataLayoutType::kNCHW>;

// The registry is global to the test program, so each test uses op type names of its own; a key
// registered again elsewhere would be fatal.
TEST(KernelCreatorRegistry, KeepsCreatorsInTheStatedOrderPerExactKey) {
  KernelCreatorRegistry& registry = KernelCreatorRegistry::Global();
  RegisterKernel<HostFloatAffine>("rt_reg_order", TargetType::kHost, PrecisionType::kFloat,
                                  DataLayoutType::kNCHW, "int32");
  RegisterKernel<HostFloatAffine>("rt_reg_order", TargetType::kHost, PrecisionType::kFloat,
                                  DataLayoutType::kNCHW, "def");
  RegisterKernel<HostFloatAffine>("rt_reg_order", TargetType::kHost, PrecisionType::kFloat,
                                  DataLayoutType::kNCHW, "int64");
  // The same class goes in under kAny although its template says float and NCHW: the key is made
  // from the arguments, not from the kernel class.
  RegisterKernel<HostFloatAffine>("rt_reg_order", TargetType::kHost, PrecisionType::kAny,
                                  DataLayoutType::kAny, "any");

  auto kernels = registry.Create("rt_reg_order", TargetType::kHost, PrecisionType::kFloat,
                                 DataLayoutType::kNCHW);
  // Three and not four, because the kAny row is a different key. The aliases come back as
  // registered; sorted by name, "def" would lead.
  ASSERT_EQ(kernels.size(), 3u);
  EXPECT_EQ(kernels[0]->alias(), "int32");
  EXPECT_EQ(kernels[1]->alias(), "def");
  EXPECT_EQ(kernels[2]->alias(), "int64");
  for (const auto& k : kernels) {
    EXPECT_EQ(k->op_type(), "rt_reg_order");
    EXPECT_FALSE(k->param().valid()) << "creators bind no parameter";
    EXPECT_EQ(k->context(), nullptr) << "creators install no context";
  }
  auto again = registry.Create("rt_reg_order", TargetType::kHost, PrecisionType::kFloat,
                               DataLayoutType::kNCHW);
  EXPECT_NE(kernels[0].get(), again[0].get()) << "one new kernel per creator and call";
  // The registry does no widening, and unknown names give nothing.
  EXPECT_EQ(registry.Create("rt_reg_order", TargetType::kHost, PrecisionType::kAny,
                            DataLayoutType::kAny).size(), 1u);
  EXPECT_TRUE(registry.Create("rt_reg_order", TargetType::kHost, PrecisionType::kFloat,
                              DataLayoutType::kAny).empty());
  EXPECT_TRUE(registry.Create("rt_reg_order", TargetType::kARM, PrecisionType::kFloat,
                              DataLayoutType::kNCHW).empty());
  EXPECT_TRUE(registry.Create("rt_never_registered", TargetType::kHost, PrecisionType::kFloat,
                              DataLayoutType::kNCHW).empty());

  // The listing: places in enum order (kFloat before kAny), then the
  // stated order; one kernel per exact key.
  std::vector<std::string> listed;
  // Keys covers every place of the op type, unlike Create, which takes one. Each key leads back
  // through CreateKernel to a kernel with the same alias.
  for (const KernelKey& key : registry.Keys("rt_reg_order")) {
    listed.push_back(key.alias + "@" + TargetToStr(key.place.target) + "/" +
                     PrecisionToStr(key.place.precision) + "/" +
                     DataLayoutToStr(key.place.layout));
    std::unique_ptr<KernelBase> k = registry.CreateKernel(key);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->alias(), key.alias);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"int32@host/float/NCHW", "def@host/float/NCHW",
                                              "int64@host/float/NCHW", "any@host/any/any"}));
  EXPECT_TRUE(registry.Keys("rt_never_registered").empty());
  EXPECT_EQ(registry.CreateKernel({"rt_reg_order", Place(TargetType::kHost), "none"}), nullptr);
}

// The registrations happen in the child process of each death test, so they leave nothing in this
// process's registry. The second case registers outside any unit, which is why the message gives
// the second unit as ''.
TEST(KernelCreatorRegistryDeathTest, TheSameKeyTwiceAndASecondUnitAreFatal) {
  EXPECT_DEATH(
      {
        RegisterKernel<HostFloatAffine>("rt_reg_twice", TargetType::kHost,
                                        PrecisionType::kFloat, DataLayoutType::kNCHW, "def");
        RegisterKernel<HostFloatAffine>("rt_reg_twice", TargetType::kHost,
                                        PrecisionType::kFloat, DataLayoutType::kNCHW, "def");
      },
      test::LiteralPattern("kernel registered twice: rt_reg_twice/def on host/float/NCHW"));
  // A library op type's table is its unit's alone.
  EXPECT_DEATH(RegisterKernel<HostFloatAffine>("feed", TargetType::kHost, PrecisionType::kFloat,
                                               DataLayoutType::kNCHW, "other"),
               test::LiteralPattern("kernels of feed register from two units, 'feed_compute' "
                                    "and '': one unit states their order"));
}

// The third registration repeats alias "a", which RegisterKernel would treat as fatal. Here it
// takes over the first row, so there are still two kernels and "a" stays ahead of "b".
TEST(KernelCreatorRegistry, ReplaceForTestKeepsThePlaceOfTheRowItReplaces) {
  KernelCreatorRegistry& registry = KernelCreatorRegistry::Global();
  using ArmAffine = AffineKernel<TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW>;
  for (const char* alias : {"a", "b", "a"}) {
    RegisterKernelForTest<ArmAffine>("rt_reg_replace", TargetType::kHost, PrecisionType::kFloat,
                                     DataLayoutType::kNCHW, alias);
  }
  auto kernels = registry.Create("rt_reg_replace", TargetType::kHost, PrecisionType::kFloat,
                                 DataLayoutType::kNCHW);
  ASSERT_EQ(kernels.size(), 2u);
  EXPECT_EQ(kernels[0]->alias(), "a");
  EXPECT_EQ(kernels[1]->alias(), "b");
  EXPECT_EQ(registry.UnitOf("rt_reg_replace"), "");
  EXPECT_EQ(registry.UnitOf("feed"), "feed_compute");
}

// The list at the end of the call declares the types of the kernel's arguments, here one tensor
// and one tensor list over the same place.
TEST(KernelCreatorRegistry, RegistrationFetchesTheDeclaredTypes) {
  // A type nothing else asks for: the registration creates its descriptor.
  RegisterKernel<HostFloatAffine>(
      "rt_reg_types", TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW, "def",
      {TensorTypeOf(TargetType::kHost, PrecisionType::kFP64, DataLayoutType::kNHWC),
       TensorListTypeOf(TargetType::kHost, PrecisionType::kFP64, DataLayoutType::kNHWC)});
  const Type* t =
      Type::GetTensorType(TargetType::kHost, PrecisionType::kFP64, DataLayoutType::kNHWC);
  const Type* l =
      Type::GetTensorListType(TargetType::kHost, PrecisionType::kFP64, DataLayoutType::kNHWC);
  EXPECT_EQ(t->kind(), Type::kTensor);
  EXPECT_EQ(l->kind(), Type::kTensorList);
  EXPECT_EQ(t->device(), 0);
}

// The name is the op type followed by target, precision and layout. The alias is no part of it,
// and kInt64 is printed as int64_t. These kernels are built directly, without the registry.
TEST(KernelZent, PlaceAndNameFollowTheTemplateArguments) {
  AffineKernel<TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny> feed_like;
  feed_like.set_op_type("feed");
  EXPECT_EQ(feed_like.name(), "feed:host/any/any");
  EXPECT_EQ(feed_like.place(),
            Place(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny, 0));

  AffineKernel<TargetType::kARM, PrecisionType::kInt64, DataLayoutType::kNCHW> arm;
  arm.set_op_type("split");
  EXPECT_EQ(arm.name(), "split:arm/int64_t/NCHW");
  EXPECT_EQ(arm.target(), TargetType::kARM);
  EXPECT_EQ(arm.precision(), PrecisionType::kInt64);
  EXPECT_EQ(arm.layout(), DataLayoutType::kNCHW);
  EXPECT_EQ(arm.doc(), "");
  EXPECT_EQ(arm.AuxObject(), nullptr);
}

// The first launch records prepare, reinit and run, and the three later ones reinit and run, which
// makes nine events in all.
TEST(KernelBase, LaunchPreparesOnceAndReinitialisesEveryTime) {
  HostFloatAffine kernel;
  kernel.set_op_type("k");
  kernel.set_alias("a");
  // Needed even though the values do not matter: launching this kernel without a parameter is
  // fatal, as the last test shows.
  kernel.SetParam(TestParam());
  // The event list is shared by all test kernels, so entries of earlier tests have to go before
  // counting.
  KernelEvents().clear();
  for (int i = 0; i < 4; ++i) kernel.Launch();
  const std::vector<std::string> expected = {"k/a:prepare", "k/a:reinit", "k/a:run",
                                             "k/a:reinit",  "k/a:run",    "k/a:reinit",
                                             "k/a:run",     "k/a:reinit", "k/a:run"};
  EXPECT_EQ(KernelEvents(), expected);
}

TEST(KernelBase, ParamIsTheKernelsOwnCopy) {
  HostFloatAffine kernel;
  TestParam param;
  param.scale = 3.f;
  kernel.SetParam(param);
  // Changes the caller's struct after the copy was taken, so the kernel must still report 3.
  param.scale = 5.f;
  EXPECT_EQ(kernel.Param<TestParam>().scale, 3.f);
  // The non-const accessor gives a reference into the stored copy, so this write lasts. The const
  // reference below selects the const accessor, which has to see the same object.
  kernel.Param<TestParam>().bias = 2.f;
  const HostFloatAffine& ckernel = kernel;
  EXPECT_EQ(ckernel.Param<TestParam>().bias, 2.f);
}

TEST(KernelBase, SetContextReplacesTheHolder) {
  HostFloatAffine kernel;
  kernel.SetContext(KernelContextFactory::Global().NewContext(TargetType::kHost));
  // Only tested for null and not used after the second SetContext, since the holder it points to
  // is replaced there.
  KernelContext* first = kernel.context();
  ASSERT_NE(first, nullptr);
  kernel.context()->GetHostContext();
  kernel.SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  ASSERT_NE(kernel.context(), nullptr);
  kernel.context()->GetArmContext();
}

// A kernel class that computes nothing.
class IdleKernel
    : public KernelZent<TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW> {};

// IdleKernel overrides nothing, so Launch gets as far as the base class's Run. It was given no
// parameter either, and that is not what fails.
TEST(KernelBaseDeathTest, DefaultRunAndWrongParamTypeAreFatal) {
  IdleKernel idle;
  EXPECT_DEATH(idle.Launch(), "Check failed: false: Not Implemented");

  HostFloatAffine kernel;
  EXPECT_DEATH(kernel.Launch(), "Check failed: \\(\\(type_ == nullptr\\) == false\\)");
  // The kernel now has a parameter, but a float instead of a TestParam, so the failure moves from
  // the empty check above to the type check.
  kernel.SetParam(1.5f);
  EXPECT_DEATH(kernel.Launch(), "the data type stored in 'Any' struct is different");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
