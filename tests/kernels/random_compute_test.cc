// The random kernels on the host: uniform_random (float and double, the
// same tensor on every run with a seed, a new one without, the refused
// dtypes), gaussian_random (known values, its three shape sources, the
// drawn seed) and sampling_id (known ids, the engine kept between runs,
// its sign-extended seed).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/host/math/random.h"
#include "operators/params/random.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/log_recorder.h"

namespace morvik {
namespace zent {
namespace {

namespace rnd = host::math;

// Launches the random kernels and compares their output with fixed values, or with a second engine
// that the test seeds and steps itself through SeededEngine and MapToInterval. RunUniform and
// RunGauss build a new kernel on every call, so equal results there come from the seed alone.
// RunSampling launches a kernel that the caller holds, so what that kernel keeps between runs can
// be seen.
const Place kAnyAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
const Place kFloatNchw(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// The param is taken by value, so setting Out leaves the caller's copy alone. The result is read
// as float, so a run that writes double cannot go through here.
std::vector<float> RunUniform(operators::UniformRandomParam p, TensorZent* out) {
  p.Out = out;
  test::HostKernelFor("uniform_random", kAnyAny, p)->Launch();
  return test::Values<float>(*out);
}

TEST(UniformRandomCompute, SeededFloatAndDouble) {
  operators::UniformRandomParam p;
  p.seed = 1;
  TensorZent out;
  // The param is given no shape; the kernel fills Out in the shape it already has.
  out.Resize({3, 5});
  const std::vector<float> first = RunUniform(p, &out);
  EXPECT_EQ(out.precision(), PrecisionType::kFloat);
  uint32_t bits;
  std::memcpy(&bits, &first[0], 4);
  // Comparing the bits pins the first value exactly, where a decimal literal would hide the
  // rounding.
  EXPECT_EQ(bits, 0xbf3b7486u);
  // Every element is the next draw of one engine seeded once.
  rnd::RandomEngine e = rnd::SeededEngine(1);
  // Taking the draws in element order ties position to draw: a kernel that seeds again per element
  // or per row would fail from the second element or row on.
  for (float v : first) EXPECT_EQ(v, rnd::MapToInterval<float>(e(), -1.f, 1.f));
  EXPECT_EQ(RunUniform(p, &out), first);

  p.dtype = 6;
  p.min = 2.f;
  p.max = 3.f;
  // Launched directly because dtype 6 writes double and RunUniform would read the result as float.
  p.Out = &out;
  test::HostKernelFor("uniform_random", kAnyAny, p)->Launch();
  EXPECT_EQ(out.precision(), PrecisionType::kFP64);
  const std::vector<double> d = test::Values<double>(out);
  rnd::RandomEngine e6 = rnd::SeededEngine(1);
  for (double v : d) EXPECT_EQ(v, rnd::MapToInterval<double>(e6(), 2.0, 3.0));

  // seed -1 is zero-extended.
  p.dtype = 5;
  // The range is put back to -1 to 1 after the double case used 2 to 3.
  p.min = -1.f;
  p.max = 1.f;
  p.seed = -1;
  const std::vector<float> neg = RunUniform(p, &out);
  EXPECT_EQ(neg[0], rnd::MapToInterval<float>(3814183646661098318ull, -1.f, 1.f));
}

TEST(UniformRandomCompute, SeedZeroDrawsANewSeedEachRun) {
  operators::UniformRandomParam p;
  TensorZent out;
  out.Resize({16});
  const std::vector<float> a = RunUniform(p, &out);
  const std::vector<float> b = RunUniform(p, &out);
  // The param keeps its default seed here, and with 16 values an accidental match is practically
  // impossible.
  EXPECT_NE(a, b);
  for (float v : a) {
    EXPECT_GE(v, -1.f);
    EXPECT_LE(v, 1.f);
  }
}

// The information line of the refused dtype, then the fatal stop (the run
// would otherwise go on with an Out never written).
TEST(UniformRandomComputeDeathTest, OtherDtypesAreFatal) {
  operators::UniformRandomParam p;
  TensorZent out;
  out.Resize({2});
  p.Out = &out;
  for (int32_t dtype : {2, 3, 0}) {
    p.dtype = dtype;
    // The pattern between the two messages accepts any text, line breaks included, so both must
    // appear and the information line must come first.
    EXPECT_DEATH(test::HostKernelFor("uniform_random", kAnyAny, p)->Launch(),
                 "Unsupported data type for uniform_random op:" + std::to_string(dtype) +
                     "(.|\n)*uniform_random writes dtype 5");
  }
}

std::vector<float> RunGauss(operators::GaussRandomParam p, TensorZent* out) {
  p.Out = out;
  test::HostKernelFor("gaussian_random", kFloatNchw, p)->Launch();
  return test::Values<float>(*out);
}

TEST(GaussRandomCompute, KnownValuesAndParameters) {
  operators::GaussRandomParam p;
  p.seed = 5;
  p.std = 1.f;
  p.shape = {4};
  TensorZent out;
  const std::vector<float> known = {0.0840528384f, -0.224140421f, -1.10060835f, 0.704857528f};
  // Out was never resized by the test, so the kernel takes the extent from shape. The comparison
  // is exact, with no tolerance.
  EXPECT_EQ(RunGauss(p, &out), known);
  EXPECT_EQ(RunGauss(p, &out), known);
  // An odd count uses the first value of the last pair.
  p.shape = {3};
  EXPECT_EQ(RunGauss(p, &out), std::vector<float>(known.begin(), known.begin() + 3));
  p.shape = {2, 2};
  p.mean = 10.f;
  p.std = 2.f;
  const std::vector<float> scaled = RunGauss(p, &out);
  // Scaling comes after the draw: the same normal values are multiplied by std and then shifted by
  // the mean, so the first is about 0.084 * 2 + 10 = 10.168.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(scaled[i], known[i] * 2.f + 10.f);
  p.std = 0.f;
  // A zero deviation is accepted and leaves the mean in every element.
  EXPECT_EQ(RunGauss(p, &out), std::vector<float>(4, 10.f));
}

TEST(GaussRandomCompute, ShapeSources) {
  TensorZent shape_tensor, s2, s3;
  test::SetTensor<int64_t>(&shape_tensor, {2}, {2, 2});
  test::SetTensor<int32_t>(&s2, {1}, {2});
  test::SetTensor<int64_t>(&s3, {1}, {3});
  operators::GaussRandomParam p;
  p.seed = 9;
  p.shape = {4};
  TensorZent out;
  // One tensor per extent, with int32 and int64 mixed; the list wins over shape, which still says
  // {4}.
  p.ShapeTensorList = {&s2, &s3};
  RunGauss(p, &out);
  EXPECT_EQ(out.dims(), DDim({2, 3}));
  // The list stays set, so the result {2, 2} shows that ShapeTensor takes precedence over both
  // other sources.
  p.ShapeTensor = &shape_tensor;
  RunGauss(p, &out);
  EXPECT_EQ(out.dims(), DDim({2, 2}));
  // This time the extents are int32. A zero among them is valid and gives an empty Out rather than
  // a failure.
  test::SetTensor<int32_t>(&shape_tensor, {3}, {1, 0, 5});
  EXPECT_TRUE(RunGauss(p, &out).empty());
  EXPECT_EQ(out.dims(), DDim({1, 0, 5}));
}

TEST(GaussRandomComputeDeathTest, BadShapeTensors) {
  TensorZent shape_tensor;
  operators::GaussRandomParam p;
  TensorZent out;
  p.Out = &out;
  p.ShapeTensor = &shape_tensor;
  test::SetTensor<int32_t>(&shape_tensor, {2}, {3, -1});
  EXPECT_DEATH(test::HostKernelFor("gaussian_random", kFloatNchw, p)->Launch(), "negative extent");
  // Each extent fits in 64 bits and none is negative, but the product is 2 to the power 100, so
  // the element count has to be checked while multiplying.
  test::SetTensor<int64_t>(&shape_tensor, {3}, {int64_t{1} << 40, int64_t{1} << 40, 1 << 20});
  EXPECT_DEATH(test::HostKernelFor("gaussian_random", kFloatNchw, p)->Launch(), "overflow");
  // A float tensor is refused as a source of extents.
  test::SetTensor<float>(&shape_tensor, {1}, {2.f});
  EXPECT_DEATH(test::HostKernelFor("gaussian_random", kFloatNchw, p)->Launch(), "ShapeTensor");
}

TEST(GaussRandomCompute, SeedZeroIsDrawnAndLogged) {
  // The seed lines are verbose logging, so the level has to be raised before the first run; it is
  // cleared again ahead of the checks so that later tests do not inherit it.
  setenv("GLOG_v", "4", 1);
  operators::GaussRandomParam p;
  p.shape = {8};
  p.std = 1.f;
  TensorZent out;
  test::LogRecorder log;
  const std::vector<float> a = RunGauss(p, &out);
  const std::vector<float> b = RunGauss(p, &out);
  p.seed = 5;
  RunGauss(p, &out);
  unsetenv("GLOG_v");
  EXPECT_NE(a, b);
  const std::string prefix = "Use default random engine with random seed = ";
  int drawn = 0;
  for (const auto& r : log.records) {
    const size_t at = r.text.find(prefix);
    if (at == std::string::npos) continue;
    ++drawn;
    EXPECT_LT(std::stoull(r.text.substr(at + prefix.size())), uint64_t{1} << 53);
  }
  // The third run has a fixed seed and logs "with fixed random seed", which the prefix does not
  // match, so two lines remain.
  EXPECT_EQ(drawn, 2);
  EXPECT_TRUE(log.Contains("Use default random engine with fixed random seed = 5"));
}

std::vector<int64_t> RunSampling(KernelBase* k, TensorZent* out) {
  k->Launch();
  return test::Values<int64_t>(*out);
}

TEST(SamplingIdCompute, KnownIdsAndSeeds) {
  TensorZent x, out;
  std::vector<float> rows;
  for (int i = 0; i < 6; ++i) rows.insert(rows.end(), {0.2f, 0.3f, 0.5f});
  test::SetTensor<float>(&x, {6, 3}, rows);
  // One id is written per row of x, so Out has six elements for the 6 x 3 input.
  out.Resize({6});
  operators::SamplingIdParam p;
  p.x = &x;
  p.out = &out;
  p.seed = 7;
  auto k = test::HostKernelFor("sampling_id", kAnyAny, p, "float32");
  const std::vector<int64_t> want = {2, 2, 0, 2, 0, 0};
  EXPECT_EQ(RunSampling(k.get(), &out), want);
  // The same kernel runs twice and gives the same ids, so a nonzero seed restarts the draws on
  // every run.
  EXPECT_EQ(RunSampling(k.get(), &out), want);
  EXPECT_EQ(out.precision(), PrecisionType::kInt64);

  // The ids follow the walk over a plain reference of the draws; seed -1
  // is sign-extended.
  p.seed = -1;
  p.min = 0.f;
  p.max = 1.5f;  // a draw past the row's sum takes the last class
  auto kn = test::HostKernelFor("sampling_id", kAnyAny, p, "float32");
  const std::vector<int64_t> got = RunSampling(kn.get(), &out);
  // All 64 bits are set, which is what -1 becomes when its sign is extended; uniform_random treats
  // the same seed differently.
  rnd::RandomEngine e = rnd::SeededEngine(~uint64_t{0});
  for (int i = 0; i < 6; ++i) {
    const float r = rnd::MapToInterval<float>(e(), 0.f, 1.5f);
    // Class weights are taken off the draw one after another until it falls below zero: 0.4 - 0.2
    // - 0.3 is negative and gives class 1, while 0.6 leaves 0.1 and gives class 2. Subtracting in
    // this order, rather than comparing with 0.5, keeps the rounding of the walk.
    const int64_t id = r < 0.2f ? 0 : r - 0.2f - 0.3f < 0 ? 1 : 2;
    EXPECT_EQ(got[static_cast<size_t>(i)], id) << r;
  }
}

TEST(SamplingIdCompute, SeedZeroKeepsTheEngineGoing) {
  TensorZent x, out;
  test::SetTensor<float>(&x, {16, 4}, std::vector<float>(64, 0.25f));
  out.Resize({16});
  operators::SamplingIdParam p;
  p.x = &x;
  p.out = &out;
  auto k = test::HostKernelFor("sampling_id", kAnyAny, p, "float32");
  const std::vector<int64_t> a = RunSampling(k.get(), &out);
  const std::vector<int64_t> b = RunSampling(k.get(), &out);
  // Both runs use one kernel with the default seed. Over 16 rows of four equally likely classes,
  // two matching results by chance would be about one in four billion.
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
