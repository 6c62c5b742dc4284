// The ARM element-wise kernels, created through the registry: every
// registration row over a table of shape pairs against a naive broadcasting
// reference, with the path each pair takes (equal shapes, per-channel
// broadcast, general walk); the integer results ARM defines on all three
// paths; the batches of the general walk; the fatal cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "backends/host/math/elementwise_op_func.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "kernels/arm/elementwise_compute.h"
#include "operators/params/elementwise.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/op_harness.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using kernels::arm::ElementwiseComputeBase;
using kernels::arm::ElementwisePath;
using kernels::arm::elementwise_path_name;
using kernels::host::BroadcastType;
using operators::ElementwiseParam;
using operators::FusionElementwiseActivationParam;
using P = ElementwisePath;

constexpr PrecisionType kF = PrecisionType::kFloat;
constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;

// The precision is half of the registry key and the element is the type the kernel computes on,
// and the two can differ. The row {"elementwise_add", kF, "int32", kI32} is looked up under float,
// told apart from its neighbours by the alias, and run on int32 data.
struct Registration {
  std::string op_type;
  PrecisionType precision;
  std::string alias;
  PrecisionType element;
};

// Every kernel of the unit, in registration order.
const std::vector<Registration>& Registrations() {
  // Rows that share an op_type and a precision have to stay in registration order, since the
  // registration test compares them with the registry's list index by index. For elementwise_add
  // under float that order is "def", "int32", "int64".
  static const std::vector<Registration> rows = {
      {"elementwise_add", kF, "def", kF},
      {"elementwise_add", kI32, "def", kI32},
      {"elementwise_add", kI64, "def", kI64},
      {"elementwise_add", kF, "int32", kI32},
      {"elementwise_add", kF, "int64", kI64},
      {"fusion_elementwise_add_activation", kF, "def", kF},
      {"elementwise_sub", kF, "def", kF},
      {"elementwise_sub", kI32, "def", kI32},
      {"elementwise_sub", kF, "int32", kI32},
      {"elementwise_sub", kF, "int64", kI64},
      {"fusion_elementwise_sub_activation", kF, "def", kF},
      {"elementwise_mul", kF, "def", kF},
      {"elementwise_mul", kI32, "def", kI32},
      {"elementwise_mul", kI64, "def", kI64},
      {"elementwise_mul", kF, "int32", kI32},
      {"elementwise_mul", kF, "int64", kI64},
      {"fusion_elementwise_mul_activation", kF, "def", kF},
      {"fusion_elementwise_mul_activation", kI64, "def", kI64},
      {"elementwise_max", kF, "def", kF},
      {"fusion_elementwise_max_activation", kF, "def", kF},
      {"elementwise_min", kF, "def", kF},
      {"fusion_elementwise_min_activation", kF, "def", kF},
      {"elementwise_div", kF, "def", kF},
      {"elementwise_div", kI32, "def", kI32},
      {"elementwise_div", kI64, "def", kI64},
      {"fusion_elementwise_div_activation", kF, "def", kF},
      {"elementwise_mod", kI64, "def", kI64},
      {"elementwise_mod", kF, "int64", kI64},
      {"elementwise_mod", kF, "int32_mod", kI32},
      {"elementwise_pow", kF, "def", kF},
      {"elementwise_pow", kI32, "def", kI32},
      {"elementwise_floordiv", kI32, "def", kI32},
      {"elementwise_floordiv", kI64, "def", kI64},
      {"elementwise_floordiv", kF, "def", kI32},
      {"elementwise_floordiv", kF, "int64", kI64},
  };
  return rows;
}

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that does not scan the rest of the name.
bool IsFused(const Registration& r) { return r.op_type.rfind("fusion_", 0) == 0; }

// "add" of "elementwise_add" and of "fusion_elementwise_add_activation".
std::string Operation(const Registration& r) {
  // The 12 is the length of "elementwise_", so the substring starts right behind it. The op_type
  // must contain that text: find's npos plus 12 would wrap round to 11 and cut the name at an
  // arbitrary place.
  std::string op = r.op_type.substr(r.op_type.find("elementwise_") + 12);
  const size_t fused = op.find("_activation");
  return fused == std::string::npos ? op : op.substr(0, fused);
}

// ---------------------------------------------------------------------------
// The reference, written out plainly.

template <typename T>
T RefOp(const std::string& op, const std::string& act, T x, T y) {
  // These limits serve the integer branch alone. For a floating T, min() is the smallest positive
  // normal number and not the most negative value, so the float branch must not use it as a lower
  // bound.
  constexpr T kMin = std::numeric_limits<T>::min();
  constexpr T kMax = std::numeric_limits<T>::max();
  using U = typename std::make_unsigned<typename std::conditional<
      std::is_integral<T>::value, T, int32_t>::type>::type;
  // The chain of ifs below leaves r at zero for an operation name it does not list, so a new
  // operation needs its own line here before a row can be checked against it.
  T r{};
  // The sum and the tanh are taken in double and rounded once at the end. This returns before the
  // activation step at the bottom, which handles relu alone.
  if (op == "add" && act == "tanh") {
    return static_cast<T>(std::tanh(static_cast<double>(x) + static_cast<double>(y)));
  }
  // The branch has to be chosen at compile time because the integer side uses %, which does not
  // compile for float. The alias U falls back to int32_t for a floating T for a similar reason:
  // make_unsigned accepts no floating type.
  if constexpr (std::is_floating_point<T>::value) {
    if (op == "add") r = x + y;
    if (op == "sub") r = x - y;
    if (op == "mul") r = x * y;
    if (op == "div") r = x / y;
    // A comparison with NaN is false, so max and min both yield y when either operand is NaN:
    // max(NaN, 3) is 3 while max(3, NaN) is NaN. The order of the operands therefore matters to
    // the bit-for-bit checks.
    if (op == "max") r = x > y ? x : y;
    if (op == "min") r = x < y ? x : y;
    if (op == "pow") r = powf(x, y);
  } else {
    // Signed overflow is undefined in C++, so the three wrapping operations go through the
    // unsigned type and back. For int32, MAX + 1 becomes 2^31 as unsigned and MIN after the cast.
    if (op == "add") r = static_cast<T>(static_cast<U>(x) + static_cast<U>(y));
    if (op == "sub") r = static_cast<T>(static_cast<U>(x) - static_cast<U>(y));
    if (op == "mul") r = static_cast<T>(static_cast<U>(x) * static_cast<U>(y));
    T quotient = 0;
    // Both special cases must be settled before the plain division, as x / 0 and MIN / -1 are
    // undefined in C++ and may trap. The reference gives 0 for the first and MIN for the second.
    if (y == 0) {
      quotient = 0;
    } else if (x == kMin && y == -1) {
      quotient = kMin;
    } else {
      quotient = x / y;
    }
    if (op == "div") r = quotient;
    // A remainder by 0 returns x. The divisor -1 is answered with 0 directly, since MIN % -1 is as
    // undefined as MIN / -1.
    if (op == "mod") r = y == 0 ? x : (y == -1 ? 0 : x % y);
    if (op == "floordiv") {
      // The truncated quotient makes a round trip through double, which is exact for int32 but
      // loses low bits of an int64 above 2^53. The literal rounds to 2^63, so a quotient of int64
      // MAX, which also becomes 2^63, is caught and returned as kMax rather than cast out of
      // range.
      const double d = static_cast<double>(quotient);
      r = d >= 9223372036854775807.0 ? kMax : static_cast<T>(d);
    }
    if (op == "pow") {
      // The power is computed in double and brought back by saturating first and truncating last,
      // because casting an out-of-range double is undefined. For example 0 ^ -1 is infinity and
      // gives kMax, (-7) ^ 31 gives kMin, and 2 ^ -1 is 0.5 and gives 0.
      const double p = std::pow(static_cast<double>(x), static_cast<double>(y));
      if (std::isnan(p)) {
        r = 0;
      } else if (p >= static_cast<double>(kMax)) {
        r = kMax;
      } else if (p <= static_cast<double>(kMin)) {
        r = kMin;
      } else {
        r = static_cast<T>(p);
      }
    }
  }
  // NaN and negative zero both fail the comparison, so relu turns each of them into positive zero.
  if (act == "relu") return r > T(0) ? r : T(0);
  return r;
}

// X and Y aligned as the operators place them, and Out's dims.
struct Aligned {
  std::vector<int64_t> x, y, out;
};
// Pads the shorter shape with 1s to the longer one's rank, its first extent landing at the axis,
// or flush right for -1. {2,3,4,5} with {3,4} at axis 1 gives y = {1,3,4,1}. Shapes of equal rank
// ignore the axis. The axis must leave room for the shorter shape, since nothing here checks it.
Aligned Align(const std::vector<int64_t>& x, const std::vector<int64_t>& y, int axis) {
  const size_t r = std::max(x.size(), y.size());
  Aligned a{std::vector<int64_t>(r, 1), std::vector<int64_t>(r, 1), std::vector<int64_t>(r)};
  const std::vector<int64_t>& small = x.size() < y.size() ? x : y;
  const size_t at = axis == -1 ? r - small.size() : static_cast<size_t>(axis);
  for (size_t i = 0; i < x.size(); ++i) a.x[x.size() == r ? i : at + i] = x[i];
  for (size_t i = 0; i < y.size(); ++i) a.y[y.size() == r ? i : at + i] = y[i];
  // Where x is not 1 its extent wins without a look at y, so mismatched shapes such as {2,3} and
  // {3,2} still get an Out of {2,3}. That lets a death test bring them as far as the kernel.
  for (size_t i = 0; i < r; ++i) a.out[i] = a.x[i] == 1 ? a.y[i] : a.x[i];
  return a;
}

// Empty dims give 1, which is right for a rank 0 tensor holding one value, and any extent of 0
// gives 0.
int64_t Count(const std::vector<int64_t>& dims) {
  int64_t n = 1;
  for (int64_t d : dims) n *= d;
  return n;
}

// Out[o] = op(X[o broadcast into X], Y[o broadcast into Y]).
template <typename T>
std::vector<T> RefElementwise(const std::string& op, const std::string& act,
                              const std::vector<int64_t>& xd, const std::vector<T>& x,
                              const std::vector<int64_t>& yd, const std::vector<T>& y, int axis) {
  const Aligned a = Align(xd, yd, axis);
  const int64_t n = Count(a.out);
  std::vector<T> out(n);
  for (int64_t o = 0; o < n; ++o) {
    // Peels the output index from the last axis while xs and ys grow as the strides of the padded
    // shapes. With x {2,3,4} and y {3,1} padded to {1,3,1}, o = 17 splits into the indices 1, 1,
    // 1: xi = 1 + 1*4 + 1*12 = 17 and yi = 1.
    int64_t rest = o, xi = 0, yi = 0, xs = 1, ys = 1;
    for (int i = static_cast<int>(a.out.size()) - 1; i >= 0; --i) {
      const int64_t idx = rest % a.out[i];
      rest /= a.out[i];
      // An axis of extent 1 adds nothing to the offset, which is what repeats the operand along
      // it.
      if (a.x[i] != 1) xi += idx * xs;
      if (a.y[i] != 1) yi += idx * ys;
      xs *= a.x[i];
      ys *= a.y[i];
    }
    out[o] = RefOp<T>(op, act, x[xi], y[yi]);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Data and runs.

// Small values; integers with the limits, 0 and -1 sprinkled in, and
// divisors with 0, -1, 1 and 2. Float divisors are never 0.
template <typename T>
std::vector<T> Values(size_t n, uint32_t seed, bool divisor) {
  // The integer specials sit at fixed strides over random values from the range -10 to 10.
  // Operands get MIN at 0, MAX at 5, -7 at 10, and start over at 25; divisors get 0 at 0, -1 at 3,
  // 2 at 6, 1 at 9. An integer divisor of a single element is therefore 0.
  std::vector<T> v(n);
  if constexpr (std::is_floating_point<T>::value) {
    const std::vector<float> f = test::SmallInts(n, seed);
    for (size_t i = 0; i < n; ++i) v[i] = divisor && f[i] == 0.f ? 2.f : f[i];
  } else {
    const std::vector<int32_t> r = test::RandomInts(n, seed, -10, 10);
    const std::vector<T> xs = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), -7,
                               0, -1};
    const std::vector<T> ys = {0, -1, 2, 1};
    for (size_t i = 0; i < n; ++i) {
      v[i] = static_cast<T>(r[i]);
      if (!divisor && i % 5 == 0) v[i] = xs[(i / 5) % xs.size()];
      if (divisor && i % 3 == 0) v[i] = ys[(i / 3) % ys.size()];
    }
  }
  return v;
}

// The registry hands back every kernel under one key, and the alias picks among them. The chosen
// kernel gets a fresh ARM context before it is returned, and an alias that is not found gives
// nullptr, which the caller has to check.
std::unique_ptr<KernelBase> CreateKernel(const Registration& r) {
  std::vector<std::unique_ptr<KernelBase>> kernels = KernelCreatorRegistry::Global().Create(
      r.op_type, TargetType::kARM, r.precision, DataLayoutType::kNCHW);
  for (std::unique_ptr<KernelBase>& k : kernels) {
    if (k->alias() != r.alias) continue;
    k->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
    // k is a reference into the vector, so it is not moved implicitly on return; without std::move
    // this would try to copy a unique_ptr and fail to compile.
    return std::move(k);
  }
  return nullptr;
}

// The base class is a template over parameter and element type, so the path can be read only after
// finding the matching instance by dynamic_cast. When none matches, path keeps the caller's value
// and the result is false.
template <typename ParamT>
bool ReadPath(const KernelBase* k, ElementwisePath* path) {
  if (auto* f = dynamic_cast<const ElementwiseComputeBase<ParamT, kF>*>(k)) {
    *path = f->path();
  } else if (auto* i = dynamic_cast<const ElementwiseComputeBase<ParamT, kI32>*>(k)) {
    *path = i->path();
  } else if (auto* l = dynamic_cast<const ElementwiseComputeBase<ParamT, kI64>*>(k)) {
    *path = l->path();
  } else {
    return false;
  }
  return true;
}

// Tries the plain parameter type first and the fused one second. A kernel derived from neither
// reports kNone, the same value a kernel has before its first launch.
ElementwisePath PathOf(const KernelBase* k) {
  ElementwisePath path = P::kNone;
  if (!ReadPath<operators::ElementwiseParam>(k, &path)) {
    ReadPath<operators::FusionElementwiseActivationParam>(k, &path);
  }
  return path;
}

// The loop runs over the values and not over the dims, so callers must pass Count(dims) of them:
// one for rank 0 and none for a shape with a zero extent.
template <typename T>
void Fill(TensorZent* t, const std::vector<int64_t>& dims, const std::vector<T>& values) {
  t->Resize(dims);
  T* d = t->mutable_data<T>();
  for (size_t i = 0; i < values.size(); ++i) d[i] = values[i];
}

// One kernel run of Out = X op Y; Out gets the broadcast dims.
template <typename T>
struct KernelRun {
  // The parameters point at these tensors, so they are declared before the kernel: members are
  // destroyed in reverse order, and the kernel goes first.
  TensorZent x, y, out;
  std::unique_ptr<KernelBase> kernel;
  ElementwisePath path{P::kNone};

  // Construction does the whole run, so a test reads path and values() straight afterwards. A
  // missing kernel is recorded as a failure and leaves path at kNone, with Out sized but never
  // computed.
  KernelRun(const Registration& r, const std::string& act, const std::vector<int64_t>& xd,
      const std::vector<T>& xv, const std::vector<int64_t>& yd, const std::vector<T>& yv,
      int axis) {
    Fill(&x, xd, xv);
    Fill(&y, yd, yv);
    // No shape inference runs in this harness, so Out's dims are set here, before the launch.
    out.Resize(Align(xd, yd, axis).out);
    kernel = CreateKernel(r);
    if (kernel == nullptr) {
      ADD_FAILURE() << "no kernel " << r.op_type << " " << r.alias;
      return;
    }
    FusionElementwiseActivationParam param;
    param.X = &x;
    param.Y = &y;
    param.Out = &out;
    param.axis = axis;
    param.act_type = act;
    if (IsFused(r)) {
      kernel->SetParam(param);
    } else {
      // The fused parameter derives from the plain one, so one object is filled for both families.
      // The cast makes SetParam see the base type for plain kernels, the type their
      // ElementwiseComputeBase is built on.
      kernel->SetParam(static_cast<const ElementwiseParam&>(param));
    }
    kernel->Launch();
    path = PathOf(kernel.get());
  }
  std::vector<T> values() const {
    return std::vector<T>(out.data<T>(), out.data<T>() + out.numel());
  }
};

// Both expected paths are listed because the same shapes can lead to different ones. With x {6}
// and y {2,6}, an add may treat y as the large left operand and broadcast x, while a sub has to
// keep its order and falls to the general walk.
struct ShapeCase {
  std::vector<int64_t> x, y;
  int axis;
  // The path of operations that may swap their operands, and of the rest.
  ElementwisePath swapping, fixed;
};

const std::vector<ShapeCase>& ShapeCases() {
  static const std::vector<ShapeCase> cases = {
      {{2, 3, 4}, {2, 3, 4}, -1, P::kSameShape, P::kSameShape},
      {{2, 19}, {2, 19}, 5, P::kSameShape, P::kSameShape},  // equal dims ignore the axis
      {{0, 3}, {0, 3}, -1, P::kSameShape, P::kSameShape},
      {{2, 3, 37}, {3, 1}, -1, P::kBroadcast, P::kBroadcast},  // pre 2, n 3, post 37
      {{2, 3, 4, 5}, {3, 4}, 1, P::kBroadcast, P::kBroadcast},
      {{2, 3}, {1, 1}, -1, P::kOneValue, P::kOneValue},  // one value for all
      {{3, 5, 7}, {1}, -1, P::kOneValue, P::kOneValue},
      {{2, 3, 37}, {}, -1, P::kOneValue, P::kOneValue},    // rank 0
      {{2, 3, 4}, {1}, 1, P::kOneValue, P::kOneValue},
      {{0, 3}, {1}, -1, P::kOneValue, P::kOneValue},
      {{1}, {2, 3, 5}, -1, P::kSwappedOneValue, P::kGeneral},
      {{1, 1}, {3, 4}, -1, P::kSwappedOneValue, P::kGeneral},
      {{3, 4}, {1, 1, 1}, -1, P::kGeneral, P::kGeneral},  // y of a higher rank
      {{3, 29}, {29}, -1, P::kBroadcast, P::kBroadcast},    // inner 1
      {{6}, {2, 6}, -1, P::kSwappedBroadcast, P::kGeneral},
      {{3, 4}, {1, 3, 4}, -1, P::kSwappedBroadcast, P::kGeneral},
      {{2, 1, 37}, {2, 3, 1}, -1, P::kGeneral, P::kGeneral},  // y constant along runs
      {{2, 3, 1}, {2, 1, 37}, -1, P::kGeneral, P::kGeneral},  // x constant along runs
      {{2, 3, 37}, {2, 1, 37}, -1, P::kGeneral, P::kGeneral}, // both advance
      {{2, 3, 1}, {1, 3, 1}, -1, P::kGeneral, P::kGeneral},
      {{2}, {2, 5}, 0, P::kGeneral, P::kGeneral},  // X placed at axis 0
      {{0, 3}, {1, 3}, -1, P::kGeneral, P::kGeneral},
  };
  return cases;
}

// These operations give the same value with their operands exchanged, NaN aside, so a small X can
// be served by the paths written for a small Y. Subtraction, division, power and the like would
// change their result.
bool Swaps(const std::string& op) {
  return op == "add" || op == "mul" || op == "max" || op == "min";
}

// Plain rows return one empty name rather than an empty list, so that the loop over activations
// still runs once for them. Tanh is tried with add alone; the death tests expect sub to refuse it.
std::vector<std::string> Activations(const Registration& r) {
  if (!IsFused(r)) return {""};
  if (Operation(r) == "add") return {"relu", "tanh"};
  return {"relu"};
}

// Runs one row over each activation and shape pair, checking the path as well as the values, since
// a pair sent down the wrong path could still compute the right numbers.
template <typename T>
void ExpectRowMatches(const Registration& r) {
  const std::string op = Operation(r);
  uint32_t seed = 1;
  for (const std::string& act : Activations(r)) {
    for (const ShapeCase& c : ShapeCases()) {
      SCOPED_TRACE(r.op_type + " " + r.alias + " " + act + " x " + DDim(c.x).ToString() + " y " +
                   DDim(c.y).ToString() + " axis " + std::to_string(c.axis));
      const std::vector<T> xv = Values<T>(Count(c.x), seed++, false);
      // Y is generated as a divisor for all operations, not just division, so float runs never
      // divide by zero and integer runs meet 0 and -1 in every operation.
      const std::vector<T> yv = Values<T>(Count(c.y), seed++, true);
      KernelRun<T> run(r, act, c.x, xv, c.y, yv, c.axis);
      ElementwisePath want = Swaps(op) ? c.swapping : c.fixed;
      if (act == "tanh" && want != P::kSameShape) want = P::kGeneral;  // no broadcast form
      EXPECT_EQ(run.path, want) << elementwise_path_name(run.path);
      // The output carries the element type and not the precision of the registry key: the float
      // row with alias "int64" must leave an int64 tensor.
      EXPECT_EQ(run.out.precision(), r.element);
      const std::vector<T> expected = RefElementwise<T>(op, act, c.x, xv, c.y, yv, c.axis);
      if constexpr (std::is_floating_point<T>::value) {
        if (op == "div" || act == "tanh") {
          // Broadcast division multiplies by 1 / y; tanh goes through exp.
          EXPECT_TRUE(test::ExpectNear(expected, run.values(), 1e-5f));
          continue;
        }
      }
      // The remaining operations must agree to the last bit. That includes float pow, whose
      // reference is powf in single precision.
      EXPECT_TRUE(test::BitEqual(expected, run.values()));
    }
  }
}

// The data type follows the element field, as neither precision nor alias is a reliable guide:
// elementwise_floordiv under float with alias "def" works on int32.
void ExpectRow(const Registration& r) {
  if (r.element == kF) ExpectRowMatches<float>(r);
  if (r.element == kI32) ExpectRowMatches<int32_t>(r);
  if (r.element == kI64) ExpectRowMatches<int64_t>(r);
}

// ---------------------------------------------------------------------------

TEST(ElementwiseCompute, RegistrationsInOrderWithTheirPrecisionAndAlias) {
  // Rows of one key in registration order.
  std::vector<std::vector<Registration>> keys;
  // Groups the table by registry key while keeping the order inside each group, so that each group
  // can be laid beside the list the registry returns for that key.
  for (const Registration& r : Registrations()) {
    bool placed = false;
    for (auto& key : keys) {
      if (key[0].op_type == r.op_type && key[0].precision == r.precision) {
        key.push_back(r);
        placed = true;
      }
    }
    if (!placed) keys.push_back({r});
  }
  for (const auto& key : keys) {
    std::vector<std::unique_ptr<KernelBase>> kernels = KernelCreatorRegistry::Global().Create(
        key[0].op_type, TargetType::kARM, key[0].precision, DataLayoutType::kNCHW);
    // This is an assertion rather than an expectation because the loop below indexes kernels by
    // the table's size. It also catches a kernel registered under a known key but absent from the
    // table.
    ASSERT_EQ(kernels.size(), key.size()) << key[0].op_type;
    for (size_t i = 0; i < key.size(); ++i) {
      EXPECT_EQ(kernels[i]->alias(), key[i].alias);
      EXPECT_EQ(kernels[i]->op_type(), key[i].op_type);
      EXPECT_EQ(kernels[i]->precision(), key[i].precision);
      EXPECT_EQ(kernels[i]->target(), TargetType::kARM);
      EXPECT_EQ(kernels[i]->layout(), DataLayoutType::kNCHW);
      EXPECT_EQ(PathOf(kernels[i].get()), P::kNone);
    }
  }
}

TEST(ElementwiseCompute, EveryRowOverTheShapeTableMatchesTheNaiveBroadcast) {
  test::ScopedDevice dev;
  for (const Registration& r : Registrations()) ExpectRow(r);
}

// The ARM results where C++ is undefined, for every integer pair of the
// specials, through the same-shape, broadcast and general paths.
template <typename T>
void ExpectIntegerSemantics(const Registration& r) {
  constexpr T kMin = std::numeric_limits<T>::min();
  constexpr T kMax = std::numeric_limits<T>::max();
  std::vector<T> xs = {7, -7, kMin, kMax, 0, -1, 2};
  // 2^53 + 1 is the first positive integer a double cannot hold, so it shows whether a result went
  // through double. It becomes column 7 and exists for 64-bit elements alone; the cast is there so
  // that the line also compiles for int32.
  if (sizeof(T) == 8) xs.push_back(static_cast<T>((int64_t{1} << 53) + 1));
  const std::vector<T> ys = {0, -1, 2, 1, -2, 31, 3};
  const int64_t nx = xs.size(), ny = ys.size();
  // Row c of the cross product is xs op ys[c].
  std::vector<T> tiled_x, repeated_y;
  for (int64_t c = 0; c < ny; ++c) {
    for (int64_t k = 0; k < nx; ++k) {
      tiled_x.push_back(xs[k]);
      repeated_y.push_back(ys[c]);
    }
  }
  const std::string op = Operation(r);
  std::vector<T> expected;
  for (int64_t c = 0; c < ny; ++c) {
    for (int64_t k = 0; k < nx; ++k) expected.push_back(RefOp<T>(op, "", xs[k], ys[c]));
  }
  // The same pairs are laid out three ways, each giving row c and column k in the same order, so
  // one expected vector serves all. With int32 that is 49 elements: two equal flat shapes, then
  // {7,7} with {7} at axis 0, then {1,7} with {7,1}.
  KernelRun<T> same(r, "", {ny * nx}, tiled_x, {ny * nx}, repeated_y, -1);
  KernelRun<T> broadcast(r, "", {ny, nx}, tiled_x, {ny}, ys, 0);
  KernelRun<T> general(r, "", {1, nx}, xs, {ny, 1}, ys, -1);
  EXPECT_EQ(same.path, P::kSameShape);
  EXPECT_EQ(broadcast.path, P::kBroadcast);
  EXPECT_EQ(general.path, P::kGeneral);
  for (const KernelRun<T>* run : {&same, &broadcast, &general}) {
    EXPECT_TRUE(test::BitEqual(expected, run->values())) << elementwise_path_name(run->path);
  }
  // Spot values: row c, column k is xs[k] op ys[c].
  auto at = [&](int64_t c, int64_t k) { return general.values()[c * nx + k]; };
  if (op == "div") {
    EXPECT_EQ(at(0, 0), 0);      // 7 / 0
    EXPECT_EQ(at(2, 1), -3);     // -7 / 2
    EXPECT_EQ(at(1, 2), kMin);   // MIN / -1
  }
  if (op == "mod") {
    EXPECT_EQ(at(0, 0), 7);      // 7 % 0
    EXPECT_EQ(at(2, 1), -1);     // -7 % 2
    EXPECT_EQ(at(1, 2), 0);      // MIN % -1
  }
  if (op == "floordiv") {
    EXPECT_EQ(at(2, 1), -3);  // truncating, not -4
    EXPECT_EQ(at(0, 0), 0);
    // Here (2^53 + 1) / 1 comes back as 2^53, since the quotient passes through double.
    if (sizeof(T) == 8) {
      EXPECT_EQ(at(3, 7), static_cast<T>(int64_t{1} << 53));
    }
  }
  if (op == "add") {
    EXPECT_EQ(at(3, 3), kMin);  // MAX + 1 wraps
  }
  // The table has integer pow for int32 only, so kMax is 2^31 - 1 here and 2 ^ 31 is just past it.
  // For int64 the same spot value would be wrong.
  if (op == "pow") {
    EXPECT_EQ(at(1, 6), 0);      // 2 ^ -1 truncates 0.5
    EXPECT_EQ(at(5, 6), kMax);   // 2 ^ 31 saturates
    EXPECT_EQ(at(0, 4), 1);      // 0 ^ 0
  }
}

TEST(ElementwiseCompute, IntegerResultsAreArmsOnAllThreePaths) {
  test::ScopedDevice dev;
  for (const Registration& r : Registrations()) {
    // Fused rows are left out because the expected values are built without an activation, and
    // float rows because the specials are integer limits.
    if (r.element == kF || IsFused(r)) continue;
    SCOPED_TRACE(r.op_type + " " + r.alias);
    if (r.element == kI32) ExpectIntegerSemantics<int32_t>(r);
    if (r.element == kI64) ExpectIntegerSemantics<int64_t>(r);
  }
  // The fused int64 product: -3 * 4 gives 0.
  const Registration mul_relu = {"fusion_elementwise_mul_activation", kI64, "def", kI64};
  KernelRun<int64_t> run(mul_relu, "relu", {3}, {-3, 3, std::numeric_limits<int64_t>::max()}, {3},
                   {4, 4, 2}, -1);
  EXPECT_EQ(run.values(), (std::vector<int64_t>{0, 12, 0}));  // MAX * 2 wraps to -2
}

TEST(ElementwiseCompute, AddTanhSaturatesToPlusMinusOneForLargeSums) {
  test::ScopedDevice dev;
  const Registration add_act = {"fusion_elementwise_add_activation", kF, "def", kF};
  std::vector<float> x(38), y(38);
  for (int i = 0; i < 38; ++i) {
    // X and Y share a sign, so the sums have magnitude 100 + 5i, from 100 to 285. A
    // single-precision exp overflows at about 88.7, so a tanh built on it must deal with the range
    // explicitly to give 1 rather than NaN.
    x[i] = (i % 2 ? 1.f : -1.f) * (60.f + 5.f * i);
    y[i] = (i % 2 ? 1.f : -1.f) * 40.f;
  }
  KernelRun<float> same(add_act, "tanh", {2, 19}, x, {2, 19}, y, -1);
  // The first 19 values of y serve both rows, and in the second row they have the opposite sign to
  // x. The sums are still large there, 155 - 40 = 115 at i = 19, so the sign of x decides the
  // result.
  KernelRun<float> general(add_act, "tanh", {2, 19}, x, {19}, std::vector<float>(y.begin(), y.begin() + 19),
                     -1);
  EXPECT_EQ(same.path, P::kSameShape);
  EXPECT_EQ(general.path, P::kGeneral);
  for (const KernelRun<float>* run : {&same, &general}) {
    const std::vector<float> v = run->values();
    for (int i = 0; i < 38; ++i) EXPECT_EQ(v[i], i % 2 ? 1.f : -1.f) << i;
  }
}

// An operand of one value, at the ranks it may take: every row against the
// plain operation bit for bit, NaN, infinities, signed zeros and the
// integer limits included. The results are the per-channel broadcast's with
// rows of one element: float division multiplies by the single-precision
// 1 / v, and with X the one value (operations that may swap) the large
// operand is the left one.
template <typename T>
std::vector<T> OneValueSpecials() {
  // The reciprocals of 3 and 255 are not exact in binary, so multiplying by 1 / v can differ in
  // the last bit from a true division, and the bitwise comparison notices which was used.
  if constexpr (std::is_floating_point<T>::value) {
    const T inf = std::numeric_limits<T>::infinity();
    return {3, 255, -0.5, 0, -T(0), inf, -inf, std::numeric_limits<T>::quiet_NaN()};
  } else {
    return {3, 0, -1, 2, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
  }
}

template <typename T>
void ExpectOneValueRow(const Registration& r) {
  const std::string op = Operation(r);
  const std::string act = IsFused(r) ? "relu" : "";
  const std::vector<int64_t> large = {3, 5, 7};
  std::vector<T> data = Values<T>(105, 7, false);
  const std::vector<T> specials = OneValueSpecials<T>();
  // Every fourth element takes a special, which makes 27 places in 105 elements. That is enough
  // for each special to appear in the large operand, and so to meet each value of v.
  for (size_t i = 0; i < data.size(); i += 4) data[i] = specials[(i / 4) % specials.size()];
  for (T v : specials) {
    std::vector<T> want(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
      want[i] = RefOp<T>(op, act, data[i], v);
      // The compile-time branch also keeps 1 / v away from integers, where v = 0 would be an
      // undefined division. Under relu the test q > 0 sends a NaN quotient to 0.
      if constexpr (std::is_floating_point<T>::value) {
        const T q = data[i] * (T(1) / v);
        if (op == "div") want[i] = act == "relu" ? (q > 0 ? q : T(0)) : q;
      }
    }
    // The highest rank tried equals that of the large operand. A one-value operand of higher rank
    // takes the general walk instead, as the shape table shows for {3,4} with {1,1,1}.
    const std::vector<std::vector<int64_t>> ranks = {{1}, {1, 1, 1}, {}};
    for (const std::vector<int64_t>& one : ranks) {
      SCOPED_TRACE(r.op_type + " " + r.alias + " y " + DDim(one).ToString() + " v " +
                   std::to_string(v));
      KernelRun<T> run(r, act, large, data, one, {v}, -1);
      EXPECT_EQ(run.path, P::kOneValue) << elementwise_path_name(run.path);
      EXPECT_EQ(run.out.dims(), DDim(large));
      EXPECT_TRUE(test::BitEqual(want, run.values()));
      // The same expected values are reused because a swapping kernel keeps the large operand on
      // the left. It shows for max with v = 3 and a NaN element: NaN > 3 is false and gives 3,
      // whereas x op y in the written order would give NaN.
      if (!Swaps(op)) continue;
      KernelRun<T> swapped(r, act, one, {v}, large, data, -1);
      EXPECT_EQ(swapped.path, P::kSwappedOneValue) << elementwise_path_name(swapped.path);
      EXPECT_EQ(swapped.out.dims(), DDim(large));
      EXPECT_TRUE(test::BitEqual(want, swapped.values())) << "x one value";
    }
  }
}

TEST(ElementwiseCompute, OneValueOperandsOfEveryRankBitForBit) {
  test::ScopedDevice dev;
  for (const Registration& r : Registrations()) {
    if (r.element == kF) ExpectOneValueRow<float>(r);
    if (r.element == kI32) ExpectOneValueRow<int32_t>(r);
    if (r.element == kI64) ExpectOneValueRow<int64_t>(r);
  }
}

TEST(ElementwiseCompute, SameResultsAtOneThreeAndFourThreads) {
  test::ScopedDevice dev;
  // These rows and the shapes below cover float and int32, a fused activation, and the same-shape,
  // broadcast, general and one-value paths. The paths are left at kNone in the shapes because this
  // test does not check them.
  const std::vector<Registration> rows = {{"elementwise_add", kF, "def", kF},
                                          {"elementwise_div", kF, "def", kF},
                                          {"fusion_elementwise_max_activation", kF, "def", kF},
                                          {"elementwise_mul", kI32, "def", kI32}};
  // The last splits its 16-element blocks over the team.
  const std::vector<ShapeCase> shapes = {{{4, 5, 33}, {4, 5, 33}, -1, P::kNone, P::kNone},
                                         {{4, 5, 33}, {5, 1}, -1, P::kNone, P::kNone},
                                         {{4, 1, 33}, {1, 5, 1}, -1, P::kNone, P::kNone},
                                         {{4, 5, 1001}, {1}, -1, P::kNone, P::kNone}};
  for (const Registration& r : rows) {
    const std::string act = IsFused(r) ? "relu" : "";
    for (const ShapeCase& c : shapes) {
      SCOPED_TRACE(r.op_type + " x " + DDim(c.x).ToString());
      if (r.element == kF) {
        const std::vector<float> xv = test::RandomFloats(Count(c.x), 3);
        const std::vector<float> yv = Values<float>(Count(c.y), 4, true);
        // Each call of the lambda builds a new KernelRun, and so a new kernel and context, while
        // the input data stays fixed. The largest shape has 20020 elements, which is 1251 blocks
        // of 16 and a tail of 4.
        test::RunAtThreadCounts<float>(dev, [&] {
          return KernelRun<float>(r, act, c.x, xv, c.y, yv, -1).values();
        });
      } else {
        const std::vector<int32_t> xv = Values<int32_t>(Count(c.x), 3, false);
        const std::vector<int32_t> yv = Values<int32_t>(Count(c.y), 4, true);
        test::RunAtThreadCounts<int32_t>(dev, [&] {
          return KernelRun<int32_t>(r, act, c.x, xv, c.y, yv, -1).values();
        });
      }
    }
  }
}

// The batches of the general walk.
TEST(ElementwiseBroadcast, BatchesOfTheGeneralWalk) {
  // A batch is one innermost run, so run_length times batches is the size of Out. In the first
  // case Out is {2,3,4} and batch 4 is row (1,1): X starts at 1*4 = 4, Y at 1*3 + 1 = 4 and Out at
  // 4*4 = 16.
  struct Case {
    std::vector<int64_t> x, y;
    int axis;
    BroadcastType type;
    int64_t run_length, batches;
    // Batch i starts at these offsets of X, Y and Out.
    int64_t i, x_offset, y_offset, z_offset;
  };
  const std::vector<Case> cases = {
      {{2, 1, 4}, {2, 3, 1}, -1, BroadcastType::kYConstantRun, 4, 6, 4, 4, 4, 16},
      {{3, 4}, {1, 3, 4}, -1, BroadcastType::kBothContiguousRun, 12, 1, 0, 0, 0, 0},
      {{2, 3, 4}, {4}, -1, BroadcastType::kBothContiguousRun, 4, 6, 5, 20, 0, 20},
      {{2, 3, 1}, {1, 3, 1}, -1, BroadcastType::kBothContiguousRun, 3, 2, 1, 3, 0, 3},
      {{2}, {2, 5}, 0, BroadcastType::kXConstantRun, 5, 2, 1, 1, 5, 5},
      {{2, 3, 1}, {2, 1, 37}, -1, BroadcastType::kXConstantRun, 37, 6, 4, 4, 37, 148},
      {{0, 4}, {4}, -1, BroadcastType::kBothContiguousRun, 4, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DDim(c.x).ToString() + " " + DDim(c.y).ToString());
    TensorZent x, y, out;
    Fill(&x, c.x, std::vector<float>(Count(c.x)));
    Fill(&y, c.y, std::vector<float>(Count(c.y)));
    out.Resize(Align(c.x, c.y, c.axis).out);
    const kernels::host::ElementwiseBatchArg<float> arg =
        kernels::host::make_elementwise_batch_arg<float>(&x, &y, &out, c.axis);
    EXPECT_EQ(arg.broadcast_type, c.type);
    EXPECT_EQ(arg.run_length, c.run_length);
    EXPECT_EQ(arg.BatchNum(), c.batches);
    EXPECT_EQ(arg.z_data, out.data<float>());
    // With a zero extent there are no batches, so there is no start offset to ask for.
    if (c.batches == 0) continue;
    EXPECT_EQ(arg.XBatchStart(c.i) - x.data<float>(), c.x_offset);
    EXPECT_EQ(arg.YBatchStart(c.i) - y.data<float>(), c.y_offset);
    EXPECT_EQ(arg.ZBatchStart(c.i) - out.data<float>(), c.z_offset);
  }
}

TEST(ElementwiseBroadcast, FastBroadcastCounts) {
  // The large operand is seen as pre x n x post, with Y supplying the n values. {2,3,4,5} with
  // {3,4} at axis 1 gives 2, 3*4 = 12 and 5. In {2,3,4} with {3,1} the trailing 1 of Y joins post,
  // leaving 2, 3 and 4.
  struct Case {
    std::vector<int64_t> x, y;
    int axis;
    bool fast;
    int pre, n, post;
  };
  const std::vector<Case> cases = {
      {{2, 3, 4, 5}, {3, 4}, 1, true, 2, 12, 5},
      {{2, 3, 4}, {3, 1}, -1, true, 2, 3, 4},
      {{2, 3}, {1, 1}, -1, true, 6, 1, 1},
      {{6}, {2, 6}, -1, false, 0, 0, 0},      // x smaller
      {{2, 6}, {6}, -1, true, 2, 6, 1},
      {{2, 1, 4}, {2, 3, 1}, -1, false, 0, 0, 0},  // dimension mismatch
      {{2, 3, 4}, {3, 4}, 2, false, 0, 0, 0},      // y does not fit at the axis
      {{2, 3, 4}, {3}, -2, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int pre = 0, n = 0, post = 0;
    EXPECT_EQ(kernels::arm::is_fast_broadcast(DDim(c.x), DDim(c.y), c.axis, &pre, &n, &post),
              c.fast)
        << DDim(c.x) .ToString() << " " << DDim(c.y).ToString();
    // The counts mean something only when the function returns true, so they are not compared for
    // a refusal.
    if (!c.fast) continue;
    EXPECT_EQ(pre, c.pre);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(post, c.post);
  }
}

TEST(ElementwiseComputeDeathTest, UnsupportedActivationsAndShapes) {
  test::ScopedDevice dev;
  const Registration sub_act = {"fusion_elementwise_sub_activation", kF, "def", kF};
  const Registration add_act = {"fusion_elementwise_add_activation", kF, "def", kF};
  const Registration mul_act = {"fusion_elementwise_mul_activation", kI64, "def", kI64};
  const Registration sub = {"elementwise_sub", kF, "def", kF};
  const std::vector<float> v(64, 1.f);
  EXPECT_DEATH(KernelRun<float>(sub_act, "tanh", {3}, {1, 2, 3}, {3}, {1, 2, 3}, -1),
               test::LiteralPattern("unsupported Activation type: tanh"));
  EXPECT_DEATH(KernelRun<float>(add_act, "sigmoid", {3}, {1, 2, 3}, {3}, {1, 2, 3}, -1),
               test::LiteralPattern("unsupported Activation type: sigmoid"));
  EXPECT_DEATH(KernelRun<int64_t>(mul_act, "relu6", {1}, {1}, {1}, {1}, -1),
               test::LiteralPattern("unsupported Activation type: relu6"));
  // Float data given to the int64 kernel a model names.
  const Registration add_int64 = {"elementwise_add", kF, "int64", kI64};
  // Three floats take 12 bytes where three int64 elements need 24, so the kernel has to stop
  // before it reads past the buffer.
  EXPECT_DEATH(KernelRun<float>(add_int64, "", {3}, {1, 2, 3}, {3}, {1, 2, 3}, -1),
               test::LiteralPattern("X {3} holds fewer bytes than its elements of 8 bytes"));
  EXPECT_DEATH(KernelRun<float>(sub, "", {2, 3}, {v.begin(), v.begin() + 6}, {3, 2},
                          {v.begin(), v.begin() + 6}, -1),
               test::LiteralPattern("Wrong broadcast type"));
}

// Out's dims as a test sets them, to reach the walk's own checks.
void RunWithOut(const std::vector<int64_t>& xd, const std::vector<int64_t>& yd, int axis,
                const std::vector<int64_t>& out_dims) {
  TensorZent x, y, out;
  Fill(&x, xd, std::vector<float>(Count(xd), 1.f));
  Fill(&y, yd, std::vector<float>(Count(yd), 1.f));
  // Out's dims are taken as given and not from Align, whose indexing assumes an operand that fits
  // at its axis.
  out.Resize(out_dims);
  // Subtraction is not one of the swapping operations, so X and Y keep their places and a smaller
  // X is not moved to the right.
  std::unique_ptr<KernelBase> kernel = CreateKernel({"elementwise_sub", kF, "def", kF});
  ElementwiseParam param;
  param.X = &x;
  param.Y = &y;
  param.Out = &out;
  param.axis = axis;
  kernel->SetParam(param);
  kernel->Launch();
}

TEST(ElementwiseComputeDeathTest, AxisAndOutDimsThatDoNotFit) {
  test::ScopedDevice dev;
  // The axis places Y past the end of Out's dims, or before them.
  EXPECT_DEATH(RunWithOut({2, 3, 4}, {3, 4}, 2, {2, 3, 4}),
               test::LiteralPattern("Check failed: begin >= 0 && begin + rank <= r: a rank 2 "
                                    "operand does not fit at axis 2 of rank 3"));
  EXPECT_DEATH(RunWithOut({2, 3, 4}, {3, 4}, -5, {2, 3, 4}),
               test::LiteralPattern("does not fit at axis -5 of rank 3"));
  EXPECT_DEATH(RunWithOut({2, 3, 4}, {2, 3, 4, 5}, -1, {2, 3, 4}),
               test::LiteralPattern("a rank 4 operand does not fit at axis -1 of rank 3"));
  // Both operands have rank 1 and land on axis 0, where Out has 3. X fits, but Y's extent 4 is
  // neither 3 nor 1.
  EXPECT_DEATH(RunWithOut({3}, {4}, 0, {3, 4}),
               test::LiteralPattern("X/Y and OUT dim size mismatch"));
  // On the last axis both operands have extent 1 while Out has 4, so neither of them advances
  // along the innermost run and no batch type describes it.
  EXPECT_DEATH(RunWithOut({2, 1, 1}, {1, 3, 1}, -1, {2, 3, 4}),
               test::LiteralPattern("Unsupported broadcast type detected."));
  // An Out larger than the broadcast would be written or read past X and Y.
  EXPECT_DEATH(RunWithOut({2, 1, 4}, {2, 3, 1}, -1, {2, 5, 4}),
               test::LiteralPattern("Out's extent 1 is not the broadcast of {2,1,4} and {2,3,1}"));
  EXPECT_DEATH(RunWithOut({2, 3}, {3}, -1, {4, 3}),
               test::LiteralPattern("Out's dims {4,3} are not the broadcast dims {2,3}"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
