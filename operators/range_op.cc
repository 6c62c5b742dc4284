#include "operators/range_op.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// |b - a| for a < b or a > b, exact whatever the magnitudes.
template <typename T>
uint64_t Distance(T a, T b) {
  return a < b ? static_cast<uint64_t>(b) - static_cast<uint64_t>(a)
               : static_cast<uint64_t>(a) - static_cast<uint64_t>(b);
}

template <typename T>
uint64_t Magnitude(T v) {
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

template <typename T>
int64_t GetSize(T start, T end, T step) {
  CHECK(!std::equal_to<T>()(step, 0)) << "The step of range op should not be 0.";
  CHECK(((start < end) && (step > 0)) || ((start > end) && (step < 0)))
      << "The step should be greater than 0 while start < end. And the step should be less "
         "than 0 while start > end.";
  if constexpr (std::is_floating_point<T>::value) {
    return arm_semantics::SaturatingCast<int64_t>(std::ceil(std::abs((end - start) / step)));
  } else {
    // The rounded-up quotient of the distance by the step, without the
    // overflow of end - start.
    const uint64_t distance = Distance(start, end);
    const uint64_t stride = Magnitude(step);
    const uint64_t count = distance / stride + (distance % stride != 0 ? 1 : 0);
    CHECK_LE(count, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        << "The range holds too many elements.";
    return static_cast<int64_t>(count);
  }
}

template int64_t GetSize<int32_t>(int32_t, int32_t, int32_t);
template int64_t GetSize<int64_t>(int64_t, int64_t, int64_t);
template int64_t GetSize<float>(float, float, float);

namespace {

template <typename T>
int64_t RangeSize(const RangeParam& param) {
  return GetSize(ReadFirstValue<T>(param.Start, "Start"), ReadFirstValue<T>(param.End, "End"),
                 ReadFirstValue<T>(param.Step, "Step"));
}

}  // namespace

bool RangeOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.Start);
  CHECK_OR_FALSE(param_.End);
  CHECK_OR_FALSE(param_.Step);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool RangeOpZent::InferShapeImpl() const {
  int64_t count = 0;
  const PrecisionType precision = param_.Start->precision();
  switch (precision) {
    case PrecisionType::kInt64:
      count = RangeSize<int64_t>(param_);
      break;
    case PrecisionType::kInt32:
      count = RangeSize<int32_t>(param_);
      break;
    case PrecisionType::kFloat:
      count = RangeSize<float>(param_);
      break;
    default:
      LOG(FATAL) << "not supported precision type of range: " << PrecisionToStr(precision);
  }
  param_.Out->Resize({count});
  return true;
}

bool RangeOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Start = BindInput(op_desc, scope, "Start");
  param_.End = BindInput(op_desc, scope, "End");
  param_.Step = BindInput(op_desc, scope, "Step");
  param_.Out = BindOutput(op_desc, scope, "Out");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(range_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::RangeOpZent>("range");
}
