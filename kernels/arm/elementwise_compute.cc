/*
 * Runs the element-wise kernels by sending each call down the first route its shapes allow. A
 * kernel's Run hands elementwise_compute_template its vector routines and a scalar function. The
 * template tries equal dims, then a per-channel or one-value broadcast, then the same with the
 * operands exchanged, and last a general runner that walks the runs of an ElementwiseBatchArg.
 * is_fast_broadcast decides the middle routes and reduces the shapes to three counts. The route
 * taken is stored in path_, and the fused kernels look at act_type before they enter the template.
 */
#include "kernels/arm/elementwise_compute.h"

#include <cmath>
#include <string>
#include <vector>

#include "backends/arm/math/elementwise/elementwise_arith.h"
#include "backends/arm/math/elementwise/elementwise_one_value.h"
#include "backends/arm/math/elementwise/elementwise_steps.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/elementwise.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;
namespace steps = math::elementwise_steps;
using host::BroadcastType;
using host::ElementwiseBatchArg;
using operators::ElementwiseParam;
using operators::FusionElementwiseActivationParam;

// The switch has no default, so a compiler can warn when a path is added without a name. kNone and
// a value outside the enumeration both end at "none".
const char* elementwise_path_name(ElementwisePath path) {
  switch (path) {
    case ElementwisePath::kSameShape:
      return "same shape";
    case ElementwisePath::kBroadcast:
      return "broadcast";
    case ElementwisePath::kSwappedBroadcast:
      return "swapped broadcast";
    case ElementwisePath::kOneValue:
      return "one value";
    case ElementwisePath::kSwappedOneValue:
      return "swapped one value";
    case ElementwisePath::kGeneral:
      return "general";
    case ElementwisePath::kNone:
      break;
  }
  return "none";
}

// Tries to view x as pre x n x post with y holding the n values, so that one flat routine can walk
// it. y must match a contiguous stretch of x's extents that starts at axis, or that ends with x
// when axis is -1. For x {2, 3, 4, 5}, y {3, 4} and axis 1 the result is pre 2, n 12, post 5.
// After a false return the three outputs may be untouched or partly written, so they count only
// after true.
bool is_fast_broadcast(const DDim& x_dims, const DDim& y_dims, int axis, int* pre, int* n,
                       int* post) {
  const int64_t rx = static_cast<int64_t>(x_dims.size());
  // The start comes from y's full rank, before its trailing ones are dropped. For x {2, 3, 4, 5}
  // and y {3, 1, 1} with axis -1 it is 1, and the stripped y {3} gives pre 2, n 3, post 20.
  // Stripping first would put the start at 3 and compare 5 with 3.
  int64_t a = axis == -1 ? rx - static_cast<int64_t>(y_dims.size()) : axis;
  if (a < 0) {
    VLOG(4) << "Fast broadcast chk fail, for x_dims smaller.";
    return false;
  }
  std::vector<int64_t> y = y_dims.data();
  while (!y.empty() && y.back() == 1) y.pop_back();
  const int64_t m = static_cast<int64_t>(y.size());
  // Nothing is left of y when its extents are all 1 or its rank is 0. Moving the start to the end
  // of x then makes any axis that got this far fit: x {2, 3} and y {1} give pre 6, n 1, post 1.
  if (m == 0) a = rx;
  // Also keeps the index a + i below within x's rank. x {2, 3} with y {3, 4} and axis 1 would need
  // three extents and is refused.
  if (rx < a + m) {
    VLOG(4) << "Fast broadcast chk fail, for y's shape size doesnt follow the axis rule";
    return false;
  }
  // 32-bit products of the low 32 bits of each extent.
  auto times = [](int acc, int64_t extent) {
    return zent::arm_semantics::WrapMul(acc, static_cast<int>(static_cast<uint32_t>(extent)));
  };
  *pre = 1;
  *n = 1;
  *post = 1;
  for (int64_t i = 0; i < a; ++i) *pre = times(*pre, x_dims[i]);
  for (int64_t i = 0; i < m; ++i) {
    // Only trailing ones were dropped, so a 1 further forward must meet a 1 in x. y {1, 3} against
    // x {2, 3} stops here, at 2 against 1, and is left to the general path.
    if (x_dims[a + i] != y[i]) {
      VLOG(4) << "Fast broadcast chk fail, for dimension mismatch.";
      return false;
    }
    *n = times(*n, x_dims[a + i]);
  }
  for (int64_t i = a + m; i < rx; ++i) *post = times(*post, x_dims[i]);
  return true;
}

// ---------------------------------------------------------------------------
// Scalar operations.

template <typename T>
T scalar_add(T x, T y) {
  // The rule for one pair lives in steps::Add, which AddRun and AddConstantRun also pass to
  // Cascade, so a change there reaches the scalar and the vector form together.
  return steps::Add<T>::Scalar(x, y);
}
template <typename T>
T scalar_sub(T x, T y) {
  return steps::Sub<T>::Scalar(x, y);
}
template <typename T>
T scalar_mul(T x, T y) {
  return steps::Mul<T>::Scalar(x, y);
}
template <typename T>
T scalar_div(T x, T y) {
  return steps::Div<T>::Scalar(x, y);
}
template <typename T>
T scalar_mod(T x, T y) {
  return steps::Mod<T>::Scalar(x, y);
}
template <typename T>
T scalar_floordiv(T x, T y) {
  return steps::FloorDiv<T>::Scalar(x, y);
}
// Pow is specialised for float and int32_t, the two element types its registrations use.
template <>
float scalar_pow<float>(float x, float y) {
  return steps::Pow<float>::Scalar(x, y);
}
template <>
int32_t scalar_pow<int32_t>(int32_t x, int32_t y) {
  return steps::Pow<int32_t>::Scalar(x, y);
}
// std::fmax and std::fmin return the other operand when one is NaN, so scalar_max(NaN, 2) is 2 in
// either order; with std::max the result would depend on the order.
float scalar_max(float x, float y) { return std::fmax(x, y); }
float scalar_min(float x, float y) { return std::fmin(x, y); }
// The clamp turns a NaN into 0: infinity plus minus infinity gives 0 here. The float relu forms
// below share this, so 0 / 0 in scalar_div_relu is 0 as well, while 1 / 0 stays infinite.
float scalar_add_relu(float x, float y) { return std::fmax(x + y, 0.f); }
float scalar_sub_relu(float x, float y) { return std::fmax(x - y, 0.f); }
float scalar_div_relu(float x, float y) { return std::fmax(x / y, 0.f); }
float scalar_max_relu(float x, float y) { return std::fmax(std::fmax(x, y), 0.f); }
float scalar_min_relu(float x, float y) { return std::fmax(std::fmin(x, y), 0.f); }
template <>
float scalar_mul_relu<float>(float x, float y) {
  return std::fmax(x * y, 0.f);
}
template <>
int64_t scalar_mul_relu<int64_t>(int64_t x, int64_t y) {
  // A plain signed product that overflows is undefined in C++, hence WrapMul. The clamp sees the
  // wrapped value: 2^62 times 2 wraps to a negative number and yields 0.
  const int64_t r = zent::arm_semantics::WrapMul(x, y);
  return r < 0 ? 0 : r;
}
float scalar_add_tanh(float x, float y) { return tanhf(x + y); }

// The template bodies are in this source file, so other files can link only the element types
// listed here. Mod and floordiv have no float form.
template float scalar_add<float>(float, float);
template int32_t scalar_add<int32_t>(int32_t, int32_t);
template int64_t scalar_add<int64_t>(int64_t, int64_t);
template float scalar_sub<float>(float, float);
template int32_t scalar_sub<int32_t>(int32_t, int32_t);
template int64_t scalar_sub<int64_t>(int64_t, int64_t);
template float scalar_mul<float>(float, float);
template int32_t scalar_mul<int32_t>(int32_t, int32_t);
template int64_t scalar_mul<int64_t>(int64_t, int64_t);
template float scalar_div<float>(float, float);
template int32_t scalar_div<int32_t>(int32_t, int32_t);
template int64_t scalar_div<int64_t>(int64_t, int64_t);
template int32_t scalar_mod<int32_t>(int32_t, int32_t);
template int64_t scalar_mod<int64_t>(int64_t, int64_t);
template int32_t scalar_floordiv<int32_t>(int32_t, int32_t);
template int64_t scalar_floordiv<int64_t>(int64_t, int64_t);

// ---------------------------------------------------------------------------
// General-path runners.

namespace {

// ForEachRun relies on this check: its switch treats whatever is neither of the two named cases as
// a constant y.
void CheckRunType(BroadcastType type) {
  if (type != BroadcastType::kYConstantRun && type != BroadcastType::kXConstantRun &&
      type != BroadcastType::kBothContiguousRun) {
    LOG(FATAL) << "Un supported bcast type";
  }
}

// z = x + y along a run where both advance, and where y is one value.
template <typename T>
void AddRun(const T* x, const T* y, T* z, int64_t n) {
  // Both lambdas take the same offset k, one for a whole vector and one for a single element,
  // which keeps y in step with x.
  steps::Cascade<T, steps::Add<T>>(
      x, z, n, [y](int64_t k) { return steps::Simd<T>::Load(y + k); },
      [y](int64_t k) { return y[k]; });
}
template <typename T>
void AddConstantRun(const T* x, T v, T* z, int64_t n) {
  // The constant is spread over a vector once, before the loop, and both lambdas ignore their
  // offset.
  const typename steps::Simd<T>::V vv = steps::Simd<T>::Dup(v);
  steps::Cascade<T, steps::Add<T>>(
      x, z, n, [vv](int64_t) { return vv; }, [v](int64_t) { return v; });
}

// Every run of the general path, batch by batch: both(x, y, z, len) where
// both operands advance, x_constant(...) where x is one value, y_constant(...)
// where y is.
template <typename T, typename Both, typename XConstant, typename YConstant>
void ForEachRun(const ElementwiseBatchArg<T>& arg, Both both, XConstant x_constant,
                YConstant y_constant) {
  // The type is checked once, ahead of the loop, so an unsupported one is fatal even when there
  // are no batches. With BatchNum 2 and run_length 3 the chosen callback is called twice and
  // handles 3 elements each time.
  CheckRunType(arg.broadcast_type);
  const int64_t batches = arg.BatchNum();
  const int64_t len = arg.run_length;
  for (int64_t i = 0; i < batches; ++i) {
    const T* x = arg.XBatchStart(i);
    const T* y = arg.YBatchStart(i);
    T* z = arg.ZBatchStart(i);
    switch (arg.broadcast_type) {
      case BroadcastType::kBothContiguousRun:
        both(x, y, z, len);
        break;
      case BroadcastType::kXConstantRun:
        x_constant(x, y, z, len);
        break;
      // Only kYConstantRun can arrive here, as CheckRunType has refused the rest.
      default:
        y_constant(x, y, z, len);
        break;
    }
  }
}

}  // namespace

template <typename T>
void batch_elementwise_neon_add(const ElementwiseBatchArg<T>& arg) {
  // The x-constant callback passes y as the array and x[0] as the constant. That exchange is right
  // only because addition commutes; an operation such as subtraction needs
  // batch_elementwise_scalar, which keeps the order.
  ForEachRun(
      arg, [](const T* x, const T* y, T* z, int64_t len) { AddRun<T>(x, y, z, len); },
      [](const T* x, const T* y, T* z, int64_t len) { AddConstantRun<T>(y, x[0], z, len); },
      [](const T* x, const T* y, T* z, int64_t len) { AddConstantRun<T>(x, y[0], z, len); });
}

template <typename T>
void batch_elementwise_scalar(const ElementwiseBatchArg<T>& arg, T (*op)(T, T)) {
  ForEachRun(
      arg,
      [op](const T* x, const T* y, T* z, int64_t len) {
        for (int64_t k = 0; k < len; ++k) z[k] = op(x[k], y[k]);
      },
      [op](const T* x, const T* y, T* z, int64_t len) {
        // The constant stays the left operand, so subtraction gives x[0] - y[k] and not the
        // reverse.
        for (int64_t k = 0; k < len; ++k) z[k] = op(x[0], y[k]);
      },
      [op](const T* x, const T* y, T* z, int64_t len) {
        for (int64_t k = 0; k < len; ++k) z[k] = op(x[k], y[0]);
      });
}

template void batch_elementwise_neon_add<float>(const ElementwiseBatchArg<float>&);
template void batch_elementwise_neon_add<int32_t>(const ElementwiseBatchArg<int32_t>&);
template void batch_elementwise_neon_add<int64_t>(const ElementwiseBatchArg<int64_t>&);
template void batch_elementwise_scalar<float>(const ElementwiseBatchArg<float>&,
                                              float (*)(float, float));
template void batch_elementwise_scalar<int32_t>(const ElementwiseBatchArg<int32_t>&,
                                                int32_t (*)(int32_t, int32_t));
template void batch_elementwise_scalar<int64_t>(const ElementwiseBatchArg<int64_t>&,
                                                int64_t (*)(int64_t, int64_t));

// ---------------------------------------------------------------------------
// The path choice shared by every kernel.

namespace {

template <typename T>
using ScalarOp = T (*)(T, T);

// The general path's runner of the addition kernels, and of all others.
template <typename T>
struct NeonAddRunner {
  // The scalar function is accepted and ignored so that both runners have the same signature and
  // the template can call either.
  static void Run(const ElementwiseBatchArg<T>& arg, ScalarOp<T>) {
    batch_elementwise_neon_add<T>(arg);
  }
};
template <typename T>
struct ScalarRunner {
  static void Run(const ElementwiseBatchArg<T>& arg, ScalarOp<T> op) {
    batch_elementwise_scalar<T>(arg, op);
  }
};

// Out must have the dims of the operand the routine walks: it writes as
// many elements as that operand has.
void CheckOutDims(const TensorZent* out, const DDim& dims) {
  CHECK(out->dims() == dims) << "Out's dims " << out->dims() << " are not the broadcast dims "
                             << dims;
}

// Every extent 1, any rank (rank 0 too): one value.
bool IsOneValue(const DDim& dims) {
  for (size_t i = 0; i < dims.size(); ++i) {
    if (dims[i] != 1) return false;
  }
  return true;
}

// The routines of one kernel: same shape, per-channel broadcast and one
// value (both null for tanh).
template <typename T>
struct Routines {
  math::ElementwiseFn<T> same;
  math::ElementwiseBroadcastFn<T> broadcast;
  math::ElementwiseOneValueFn<T> one_value;
};

// One element-wise run of the kernel's parameter record P: the same-shape
// routine for equal dims, the broadcast routine (given, and fast broadcast
// holds; with the operands swapped when allow_swap and axis is -1), or, on
// those dims, the one-value routine when the per-channel operand holds one
// value; else the general path with Runner. Returns the path taken.
template <typename P, typename T, bool allow_swap, template <typename> class Runner>
ElementwisePath elementwise_compute_template(KernelBase* kernel, const Routines<T>& routines,
                                             ScalarOp<T> op) {
  const math::ElementwiseFn<T> same = routines.same;
  const math::ElementwiseBroadcastFn<T> broadcast = routines.broadcast;
  const math::ElementwiseOneValueFn<T> one_value = routines.one_value;
  const P& param = kernel->Param<P>();
  const TensorZent* x = param.X;
  const TensorZent* y = param.Y;
  TensorZent* out = param.Out;
  // Out first: when it is an operand, growing it must not leave a stale
  // pointer behind.
  T* z = out->mutable_data<T>();
  CheckHolds<T>(x, "X");
  CheckHolds<T>(y, "Y");
  const T* xd = x->data<T>();
  const T* yd = y->data<T>();
  const DDim x_dims = x->dims();
  const DDim y_dims = y->dims();
  // Tested first because equal dims would also pass is_fast_broadcast: {2, 3} with {2, 3} and axis
  // -1 gives pre 1, n 6, post 1. It also means that two tensors of dims {1} report kSameShape and
  // not kOneValue.
  if (same != nullptr && x_dims == y_dims) {
    CheckOutDims(out, x_dims);
    same(xd, yd, z, static_cast<int>(x_dims.Product()));
    return ElementwisePath::kSameShape;
  }
  int pre = 1, n = 1, post = 1;
  if (broadcast != nullptr && is_fast_broadcast(x_dims, y_dims, param.axis, &pre, &n, &post)) {
    CheckOutDims(out, x_dims);
    // y was accepted with all its extents 1, so pre already covers the whole of x and n and post
    // are 1. The one-value routine gets the same work as a flat count.
    if (one_value != nullptr && IsOneValue(y_dims)) {
      one_value(xd, yd[0], z, x_dims.Product());
      return ElementwisePath::kOneValue;
    }
    broadcast(xd, yd, z, pre, n, post);
    return ElementwisePath::kBroadcast;
  }
  // Reached when y does not fit into x, for example x {3} and y {2, 3}, which gives pre 2, n 3,
  // post 1 with y as the walked operand. An explicit axis names y's place within x and has no
  // meaning the other way round, so only -1 qualifies. Out must then have y's dims.
  if (broadcast != nullptr && allow_swap && param.axis == -1 &&
      is_fast_broadcast(y_dims, x_dims, -1, &pre, &n, &post)) {
    CheckOutDims(out, y_dims);
    if (one_value != nullptr && IsOneValue(x_dims)) {
      one_value(yd, xd[0], z, y_dims.Product());
      return ElementwisePath::kSwappedOneValue;
    }
    broadcast(yd, xd, z, pre, n, post);
    return ElementwisePath::kSwappedBroadcast;
  }
  // Takes the shapes the fast routes refused, such as x {2, 3} with y {2, 1} and axis 0 for a
  // kernel whose broadcast routine is null, or ones that need both operands stretched. The routine
  // sets built in this file all have a same-shape routine, so the fatal line below concerns a set
  // without one.
  if (same != nullptr) {
    const ElementwiseBatchArg<T> arg = host::make_elementwise_batch_arg<T>(x, y, out, param.axis);
    Runner<T>::Run(arg, op);
    return ElementwisePath::kGeneral;
  }
  LOG(FATAL) << "unsupported elementwise_compute called";
  return ElementwisePath::kNone;
}

// The fused kernels that accept only "relu".
template <typename T, bool allow_swap>
ElementwisePath RunReluOnly(KernelBase* kernel, const Routines<T>& routines, ScalarOp<T> op) {
  // The activation is tested before the template asks for Out's buffer. The comparison is exact,
  // so "Relu" is fatal too.
  const std::string& act = kernel->Param<FusionElementwiseActivationParam>().act_type;
  if (act != "relu") LOG(FATAL) << "unsupported Activation type: " << act;
  return elementwise_compute_template<FusionElementwiseActivationParam, T, allow_swap,
                                      ScalarRunner>(kernel, routines, op);
}

// The three routines of an operation name, e.g. add_relu, for element type T.
#define MORVIK_ELEMENTWISE_ROUTINES(name, T)                              \
  Routines<T> {                                                           \
    math::elementwise_##name<T>, math::elementwise_##name##_broadcast<T>, \
        math::elementwise_##name##_one_value<T>                           \
  }

}  // namespace

template <typename T, PrecisionType PType>
void ElementwiseAddCompute<T, PType>::Run() {
  // Exchange is allowed because x + y equals y + x; this is the one kernel that uses the vector
  // runner on the general path.
  this->path_ = elementwise_compute_template<ElementwiseParam, T, true, NeonAddRunner>(
      this, MORVIK_ELEMENTWISE_ROUTINES(add, T), scalar_add<T>);
}
template <typename T, PrecisionType PType>
void ElementwiseSubCompute<T, PType>::Run() {
  // No exchange here, nor in div, mod, pow and floordiv: the swapped route would compute y - x.
  // For x {3} and y {2, 3} the call goes to the general path, where the scalar function keeps the
  // operand order.
  this->path_ = elementwise_compute_template<ElementwiseParam, T, false, ScalarRunner>(
      this, MORVIK_ELEMENTWISE_ROUTINES(sub, T), scalar_sub<T>);
}
template <typename T, PrecisionType PType>
void ElementwiseMulCompute<T, PType>::Run() {
  this->path_ = elementwise_compute_template<ElementwiseParam, T, true, ScalarRunner>(
      this, MORVIK_ELEMENTWISE_ROUTINES(mul, T), scalar_mul<T>);
}
template <typename T, PrecisionType PType>
void ElementwiseDivCompute<T, PType>::Run() {
  this->path_ = elementwise_compute_template<ElementwiseParam, T, false, ScalarRunner>(
      this, MORVIK_ELEMENTWISE_ROUTINES(div, T), scalar_div<T>);
}
template <typename T, PrecisionType PType>
void ElementwiseModCompute<T, PType>::Run() {
  this->path_ = elementwise_compute_template<ElementwiseParam, T, false, ScalarRunner>(
      this, MORVIK_ELEMENTWISE_ROUTINES(mod, T), scalar_mod<T>);
}
template <typename T, PrecisionType PType>
void ElementwisePowCompute<T, PType>::Run() {
  this->path_ = elementwise_compute_template<ElementwiseParam, T, false, ScalarRunner>(
      this, MORVIK_ELEMENTWISE_ROUTINES(pow, T), scalar_pow<T>);
}
template <typename T, PrecisionType PType>
void ElementwiseFloorDivCompute<T, PType>::Run() {
  this->path_ = elementwise_compute_template<ElementwiseParam, T, false, ScalarRunner>(
      this, MORVIK_ELEMENTWISE_ROUTINES(floordiv, T), scalar_floordiv<T>);
}
void ElementwiseMaxCompute::Run() {
  path_ = elementwise_compute_template<ElementwiseParam, float, true, ScalarRunner>(
      this, MORVIK_ELEMENTWISE_ROUTINES(max, float), scalar_max);
}
void ElementwiseMinCompute::Run() {
  path_ = elementwise_compute_template<ElementwiseParam, float, true, ScalarRunner>(
      this, MORVIK_ELEMENTWISE_ROUTINES(min, float), scalar_min);
}

template <typename T, PrecisionType PType>
void ElementwiseAddActivationCompute<T, PType>::Run() {
  // The body works on float whatever T is, and so do the sub and div activations; their
  // registrations use float only. An activation other than "tanh" goes to RunReluOnly, which
  // refuses all but "relu".
  const std::string& act = this->Param().act_type;
  if (act == "tanh") {
    // No broadcast form: shapes that differ take the general path.
    this->path_ =
        elementwise_compute_template<FusionElementwiseActivationParam, float, true, ScalarRunner>(
            this, Routines<float>{math::elementwise_add_tanh<float>, nullptr, nullptr},
            scalar_add_tanh);
    return;
  }
  this->path_ =
      RunReluOnly<float, true>(this, MORVIK_ELEMENTWISE_ROUTINES(add_relu, float), scalar_add_relu);
}
template <typename T, PrecisionType PType>
void ElementwiseSubActivationCompute<T, PType>::Run() {
  this->path_ = RunReluOnly<float, false>(this, MORVIK_ELEMENTWISE_ROUTINES(sub_relu, float),
                                          scalar_sub_relu);
}
template <typename T, PrecisionType PType>
void ElementwiseMulActivationCompute<T, PType>::Run() {
  // Unlike the other fused kernels this one passes T on, which is what lets the int64 registration
  // work on int64 data.
  this->path_ =
      RunReluOnly<T, true>(this, MORVIK_ELEMENTWISE_ROUTINES(mul_relu, T), scalar_mul_relu<T>);
}
template <typename T, PrecisionType PType>
void ElementwiseDivActivationCompute<T, PType>::Run() {
  this->path_ = RunReluOnly<float, false>(this, MORVIK_ELEMENTWISE_ROUTINES(div_relu, float),
                                          scalar_div_relu);
}
void ElementwiseMaxActivationCompute::Run() {
  path_ =
      RunReluOnly<float, true>(this, MORVIK_ELEMENTWISE_ROUTINES(max_relu, float), scalar_max_relu);
}
void ElementwiseMinActivationCompute::Run() {
  path_ =
      RunReluOnly<float, true>(this, MORVIK_ELEMENTWISE_ROUTINES(min_relu, float), scalar_min_relu);
}

#undef MORVIK_ELEMENTWISE_ROUTINES

// ---------------------------------------------------------------------------
// Registrations.

namespace {

constexpr PrecisionType kF = PrecisionType::kFloat;
constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;

// One row: X, Y and Out all of the element type's precision; the kernel
// class's own precision must be the row's.
template <typename KernelT>
void Register(const char* op_type, PrecisionType precision, const char* alias,
              PrecisionType element) {
  // The precision argument is not passed on to RegisterArmKernel, so a row that disagrees with its
  // class would otherwise go unnoticed. The element type is separate: a kF kernel may bind int32
  // tensors, as the "int32" rows do.
  CHECK(precision == KernelT::kPrecision) << op_type << "/" << alias;
  RegisterArmKernel<KernelT>(op_type, alias,
                             {ArmTensor(element), ArmTensor(element), ArmTensor(element)});
}

}  // namespace

// The same integer kernel body may appear twice, once under its own precision and once under kF,
// with the tensors bound as integers in both.
MORVIK_REGISTER_KERNELS(elementwise_compute) {
  Register<ElementwiseAddCompute<float, kF>>("elementwise_add", kF, "def", kF);
  Register<ElementwiseAddCompute<int32_t, kI32>>("elementwise_add", kI32, "def", kI32);
  Register<ElementwiseAddCompute<int64_t, kI64>>("elementwise_add", kI64, "def", kI64);
  Register<ElementwiseAddCompute<int32_t, kF>>("elementwise_add", kF, "int32", kI32);
  Register<ElementwiseAddCompute<int64_t, kF>>("elementwise_add", kF, "int64", kI64);
  Register<ElementwiseAddActivationCompute<float, kF>>("fusion_elementwise_add_activation", kF,
                                                       "def", kF);
  Register<ElementwiseSubCompute<float, kF>>("elementwise_sub", kF, "def", kF);
  Register<ElementwiseSubCompute<int32_t, kI32>>("elementwise_sub", kI32, "def", kI32);
  Register<ElementwiseSubCompute<int32_t, kF>>("elementwise_sub", kF, "int32", kI32);
  // Subtraction of int64 tensors is registered under kF only, so it is found by the alias "int64"
  // and not by a kI64 row.
  Register<ElementwiseSubCompute<int64_t, kF>>("elementwise_sub", kF, "int64", kI64);
  Register<ElementwiseSubActivationCompute<float, kF>>("fusion_elementwise_sub_activation", kF,
                                                       "def", kF);
  Register<ElementwiseMulCompute<float, kF>>("elementwise_mul", kF, "def", kF);
  Register<ElementwiseMulCompute<int32_t, kI32>>("elementwise_mul", kI32, "def", kI32);
  Register<ElementwiseMulCompute<int64_t, kI64>>("elementwise_mul", kI64, "def", kI64);
  Register<ElementwiseMulCompute<int32_t, kF>>("elementwise_mul", kF, "int32", kI32);
  Register<ElementwiseMulCompute<int64_t, kF>>("elementwise_mul", kF, "int64", kI64);
  Register<ElementwiseMulActivationCompute<float, kF>>("fusion_elementwise_mul_activation", kF,
                                                       "def", kF);
  Register<ElementwiseMulActivationCompute<int64_t, kI64>>("fusion_elementwise_mul_activation",
                                                           kI64, "def", kI64);
  Register<ElementwiseMaxCompute>("elementwise_max", kF, "def", kF);
  Register<ElementwiseMaxActivationCompute>("fusion_elementwise_max_activation", kF, "def", kF);
  Register<ElementwiseMinCompute>("elementwise_min", kF, "def", kF);
  Register<ElementwiseMinActivationCompute>("fusion_elementwise_min_activation", kF, "def", kF);
  Register<ElementwiseDivCompute<float, kF>>("elementwise_div", kF, "def", kF);
  Register<ElementwiseDivCompute<int32_t, kI32>>("elementwise_div", kI32, "def", kI32);
  Register<ElementwiseDivCompute<int64_t, kI64>>("elementwise_div", kI64, "def", kI64);
  Register<ElementwiseDivActivationCompute<float, kF>>("fusion_elementwise_div_activation", kF,
                                                       "def", kF);
  Register<ElementwiseModCompute<int64_t, kI64>>("elementwise_mod", kI64, "def", kI64);
  Register<ElementwiseModCompute<int64_t, kF>>("elementwise_mod", kF, "int64", kI64);
  // Aliases of int32 tensors under kF differ by operator: "int32" for add, sub and mul,
  // "int32_mod" here and "def" for floordiv. A lookup has to use the string of the row itself.
  Register<ElementwiseModCompute<int32_t, kF>>("elementwise_mod", kF, "int32_mod", kI32);
  Register<ElementwisePowCompute<float, kF>>("elementwise_pow", kF, "def", kF);
  Register<ElementwisePowCompute<int32_t, kI32>>("elementwise_pow", kI32, "def", kI32);
  Register<ElementwiseFloorDivCompute<int32_t, kI32>>("elementwise_floordiv", kI32, "def", kI32);
  Register<ElementwiseFloorDivCompute<int64_t, kI64>>("elementwise_floordiv", kI64, "def", kI64);
  Register<ElementwiseFloorDivCompute<int32_t, kF>>("elementwise_floordiv", kF, "def", kI32);
  Register<ElementwiseFloorDivCompute<int64_t, kF>>("elementwise_floordiv", kF, "int64", kI64);
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
