/*
 * Fills a tensor with evenly spaced values. Run reads the two ends as T and the count as int32,
 * then branches on Out's recorded precision, so the type of the ends and the type of the output
 * vary independently. Both branches obtain their values from Point and differ in how they form the
 * step and convert the result.
 */
#include "kernels/host/linspace_compute.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Reads the first element only and ignores others; an unbound, empty or wrongly typed tensor is
// fatal, with the null test first because the later checks dereference t.
template <typename T>
T FirstOf(const TensorZent* t, const char* what) {
  CHECK(t != nullptr) << "linspace: " << what << " is not bound";
  CHECK_GE(t->numel(), 1) << "linspace: " << what << " holds no value";
  CheckHolds<T>(t, what);
  T v;
  std::memcpy(&v, t->data<T>(), sizeof(T));
  return v;
}

template <typename T>
int32_t ToInt(T v) {
  if constexpr (std::is_floating_point<T>::value) {
    return arm_semantics::SaturatingCast<int32_t>(v);
  } else {
    return v;
  }
}

// Value i of num: a + step * i in the first half, b - step * (num - 1 - i)
// in the second, in double with one fused multiply-add.
inline double Point(double a, double b, double step, int32_t i, int32_t num) {
  // With a = 0, b = 1 and num = 5 the step is 0.25: i = 1 gives 0.25 from the start, i = 2 gives 1
  // - 0.25 * 2 = 0.5 from the end, and i = 4 gives exactly 1.
  return i < num / 2 ? std::fma(step, static_cast<double>(i), a)
                     : std::fma(-step, static_cast<double>(num - 1 - i), b);
}

}  // namespace

template <typename T, PrecisionType P>
void LinspaceCompute<T, P>::Run() {
  auto& param = this->Param();
  const T start = FirstOf<T>(param.Start, "Start");
  const T stop = FirstOf<T>(param.Stop, "Stop");
  const int32_t num = operators::ReadFirstInt32(param.Num, "Num");
  CHECK_GE(num, 0) << "linspace needs a num of at least 0";
  TensorZent* out = param.Out;
  // Read before mutable_data, which records its own element type as the tensor's precision.
  const PrecisionType precision = out->precision();
  out->Resize({num});
  if (precision == PrecisionType::kFloat) {
    const float a = static_cast<float>(start);
    const float b = static_cast<float>(stop);
    float* o = out->mutable_data<float>();
    if (num == 0) return;
    // A single value is the start; returning here also keeps num - 1 = 0 out of the division
    // below.
    if (num < 2) {
      o[0] = a;
      return;
    }
    // The difference is taken in float and widened afterwards, so the step carries float rounding.
    const double step = static_cast<double>(b - a) / static_cast<double>(num - 1);
    for (int32_t i = 0; i < num; ++i) o[i] = static_cast<float>(Point(a, b, step, i, num));
  } else if (precision == PrecisionType::kInt32) {
    const int32_t a = ToInt(start);
    const int32_t b = ToInt(stop);
    int32_t* o = out->mutable_data<int32_t>();
    if (num == 0) return;
    if (num < 2) {
      o[0] = a;
      return;
    }
    // The span is taken in int32 with wraparound, which avoids undefined signed overflow, and only
    // then becomes a double.
    const double step =
        static_cast<double>(arm_semantics::WrapSub(b, a)) / static_cast<double>(num - 1);
    for (int32_t i = 0; i < num; ++i) {
      // Fractions are cut off: 0 to 5 with num = 3 has step 2.5 and yields 0, 2, 5.
      o[i] = arm_semantics::SaturatingCast<int32_t>(Point(a, b, step, i, num));
    }
  } else {
    LOG(FATAL) << "Linspace op unsupport output data type: " << PrecisionToStr(precision);
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(linspace_compute) {
  using kernels::host::HostTensor;
  using kernels::host::LinspaceCompute;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  const KernelBindingType f32_nchw = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  // The rows differ in the type of Start and Stop; Run still takes the output type from Out
  // itself.
  RegisterHostKernel<LinspaceCompute<float, PrecisionType::kFloat>>("linspace", "float32",
                                                                    {f32, f32, i32, f32_nchw});
  RegisterHostKernel<LinspaceCompute<int32_t, PrecisionType::kInt32>>("linspace", "int32",
                                                                      {i32, i32, i32, f32_nchw});
}

}  // namespace zent
}  // namespace morvik
