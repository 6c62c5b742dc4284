// The kernels that compute in place, with Out the very tensor X that holds
// no data yet: each refuses X before it sizes Out, which would give the
// shared tensor storage nobody wrote and let the kernel read it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "operators/params/activation.h"
#include "operators/params/cast.h"
#include "operators/params/elementwise.h"
#include "operators/params/scale.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// The kernel is built by a function because each case needs its own tensor, which exists only
// inside the test loop.
struct InPlaceCase {
  const char* label;
  // The kernel with X and Out both bound to `v`.
  std::function<std::unique_ptr<KernelBase>(TensorZent* v)> kernel;
  std::string fatal;
};

// Serves the parameter types whose fields are named X and Out; the scale case fills `x` and
// `output` by hand.
template <typename P>
P XOut(TensorZent* v) {
  P p;
  p.X = v;
  p.Out = v;
  return p;
}

std::unique_ptr<KernelBase> ArmActivation(const std::string& type, TensorZent* v) {
  return test::ArmKernel(type, PrecisionType::kFloat, XOut<operators::ActivationParam>(v));
}

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
const Place kHostAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW);
// The shape in the text is the one the test gives the tensor: 2 x 3 elements of 4 bytes, 24 bytes
// that were never provided.
constexpr char kFourByteHole[] = "X {2,3} holds fewer bytes than its elements of 4 bytes";

TEST(InPlaceComputeDeathTest, AnUnwrittenInputIsRefusedBeforeOutIsSized) {
  const std::vector<InPlaceCase> cases = {
      {"ARM abs", [](TensorZent* v) { return ArmActivation("abs", v); }, kFourByteHole},
      {"ARM relu", [](TensorZent* v) { return ArmActivation("relu", v); }, kFourByteHole},
      {"ARM sign",
       [](TensorZent* v) {
         return test::ArmKernel("sign", PrecisionType::kFloat, XOut<operators::SignParam>(v));
       },
       kFourByteHole},
      {"ARM scale",
       [](TensorZent* v) {
         operators::ScaleParam p;
         p.x = v;
         p.output = v;
         return test::ArmKernel("scale", PrecisionType::kFloat, p);
       },
       std::string("scale ") + kFourByteHole},
      {"ARM clip",
       [](TensorZent* v) {
         operators::ClipParam p = XOut<operators::ClipParam>(v);
         p.max = 1.f;
         return test::ArmKernel("clip", PrecisionType::kFloat, p);
       },
       kFourByteHole},
      {"host abs",
       [](TensorZent* v) {
         return test::HostKernelFor("abs", kHostFloat, XOut<operators::ActivationParam>(v));
       },
       kFourByteHole},
      {"host cast float to float",
       [](TensorZent* v) {
         operators::CastParam p = XOut<operators::CastParam>(v);
         // Input and output types are equal, so the element size stays the same and the cast can
         // share one tensor.
         p.in_dtype = p.out_dtype = 5;
         return test::HostKernelFor("cast", kHostAny, p);
       },
       kFourByteHole},
      {"host increment",
       [](TensorZent* v) {
         return test::HostKernelFor("increment", kHostAny, XOut<operators::IncrementParam>(v));
       },
       kFourByteHole},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.label);
    TensorZent v;
    // Shape and precision are set, but nothing is written. Filling the tensor here would remove
    // the condition under test.
    v.Resize({2, 3});
    v.set_precision(PrecisionType::kFloat);
    std::unique_ptr<KernelBase> kernel = c.kernel(&v);
    ASSERT_NE(kernel, nullptr);
    // Checked before the launch: if the kernel did not report itself as in place, the refusal
    // below would say nothing about the shared tensor.
    ASSERT_TRUE(kernel->ComputesInPlace());
    // The death test runs the launch in a child process, so this process goes on to the next case.
    EXPECT_DEATH(kernel->Launch(), test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
