/*
 * Reorders 4-D tensors between NCHW and NHWC for float and int8 elements. Both kernel classes
 * forward to ConvertLayout, whose template flag fixes the direction at compile time and with it
 * the meaning of the input extents. It checks the extents, resizes the output and then either
 * copies the data or calls the matching transposition. Input of another rank is not converted: the
 * output shares its buffer.
 */
#include "kernels/arm/layout_compute.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "backends/arm/math/layout/layout.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace {

namespace math = zent::arm::math;

// The primary template has no definition, so a precision without a specialisation below fails to
// compile.
template <PrecisionType P>
struct ElementOf;
template <>
struct ElementOf<PrecisionType::kFloat> {
  using type = float;
};
template <>
struct ElementOf<PrecisionType::kInt8> {
  using type = int8_t;
};

int ExtentAsInt(int64_t v, const char* what) {
  CHECK(v >= 0 && v <= std::numeric_limits<int>::max())
      << "layout: " << what << " " << v << " does not fit a 32-bit extent";
  return static_cast<int>(v);
}

// Converts x into y. The input extents are (n, c, h, w) for NCHW input,
// (n, h, w, c) for NHWC input.
template <PrecisionType P, bool kToNhwc>
void ConvertLayout(const operators::LayoutParam& param) {
  using T = typename ElementOf<P>::type;
  const TensorZent* x = param.x;
  TensorZent* y = param.y;
  const DDim& dims = x->dims();
  // This is a warning and not a failure. The return keeps the code below from indexing dimensions
  // that may not exist.
  if (dims.size() != 4) {
    LOG(WARNING) << (kToNhwc ? "NCHW to NHWC" : "NHWC to NCHW")
                 << " should guarantee that the input dims should be 4, but received "
                 << dims.size();
    y->ShareBufferWith(*x);
    return;
  }
  const int n = ExtentAsInt(dims[0], "batch");
  const int c = ExtentAsInt(kToNhwc ? dims[1] : dims[3], "channels");
  const int h = ExtentAsInt(kToNhwc ? dims[2] : dims[1], "height");
  const int w = ExtentAsInt(kToNhwc ? dims[3] : dims[2], "width");
  // The transpositions see height and width as one run of pixels, so the product must fit an int
  // as well. It is formed in 64 bits, so 65536 x 65536 is rejected and does not wrap to 0.
  const int size = ExtentAsInt(int64_t{h} * w, "plane");
  CheckHolds<T>(x, "x");
  if (kToNhwc) {
    y->Resize({n, h, w, c});
  } else {
    y->Resize({n, c, h, w});
  }
  // The storage is requested after the Resize, so that it matches the new shape.
  T* out = y->template mutable_data<T>(TargetType::kARM);
  const T* in = x->data<T>();
  // With one channel both layouts store the elements in the same order, so a plain copy is enough.
  if (c == 1) {
    std::memcpy(out, in, static_cast<size_t>(x->numel()) * sizeof(T));
  } else if (kToNhwc) {
    math::nchw2nhwc<T>(n, c, size, in, out);
  } else {
    math::nhwc2nchw<T>(n, c, size, in, out);
  }
}

}  // namespace

template <PrecisionType P>
void NCHWToNHWCCompute<P>::Run() {
  ConvertLayout<P, true>(this->Param());
}

template <PrecisionType P>
void NHWCToNCHWCompute<P>::Run() {
  ConvertLayout<P, false>(this->Param());
}

// Run is defined in this .cc, so other translation units can link only to the precisions
// instantiated here.
template class NCHWToNHWCCompute<PrecisionType::kFloat>;
template class NCHWToNHWCCompute<PrecisionType::kInt8>;
template class NHWCToNCHWCompute<PrecisionType::kFloat>;
template class NHWCToNCHWCompute<PrecisionType::kInt8>;

MORVIK_REGISTER_KERNELS(layout_compute) {
  constexpr PrecisionType kFloat = PrecisionType::kFloat;
  constexpr PrecisionType kInt8 = PrecisionType::kInt8;
  constexpr DataLayoutType kNCHW = DataLayoutType::kNCHW;
  constexpr DataLayoutType kNHWC = DataLayoutType::kNHWC;
  // Both operator names get the same four kernels. The alias tells direction and precision apart,
  // and each pair of bindings lists the input layout before the output layout.
  for (const char* op : {"layout", "layout_once"}) {
    RegisterArmKernel<NCHWToNHWCCompute<kFloat>>(op, "nchw2nhwc",
                                                 {ArmTensor(kFloat, kNCHW), ArmTensor(kFloat, kNHWC)});
    RegisterArmKernel<NHWCToNCHWCompute<kFloat>>(op, "nhwc2nchw",
                                                 {ArmTensor(kFloat, kNHWC), ArmTensor(kFloat, kNCHW)});
    RegisterArmKernel<NCHWToNHWCCompute<kInt8>>(op, "int8_nchw2nhwc",
                                                {ArmTensor(kInt8, kNCHW), ArmTensor(kInt8, kNHWC)});
    RegisterArmKernel<NHWCToNCHWCompute<kInt8>>(op, "int8_nhwc2nchw",
                                                {ArmTensor(kInt8, kNHWC), ArmTensor(kInt8, kNCHW)});
  }
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
