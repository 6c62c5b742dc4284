/*
 * Converts a tensor from one element type to another. Run picks a branch from the input and output
 * type codes, and each branch calls Convert, directly or through Copy, with a function for one
 * element. Convert checks that the tensor really holds the type the code promised, deals with
 * input and output sharing a buffer, and writes the result. Out is not resized here, so its
 * extents must already fit X.
 */
#include "kernels/host/cast_compute.h"

#include <cstdint>
#include <vector>

#include "kernels/operand_checks.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Model data-type codes.
constexpr int kBool = 0;
constexpr int kInt32 = 2;
constexpr int kInt64 = 3;
constexpr int kFloat = 5;
constexpr int kUInt8 = 20;
constexpr int kInt8 = 21;

// Bools are read as their bytes: a byte other than 0 and 1 is not a valid
// bool value.
template <typename T>
struct Stored {
  using type = T;
};
template <>
struct Stored<bool> {
  using type = uint8_t;
};

// Converts every element of x into out with f. The input is copied out
// first when both share storage: mutable_data may replace it (a wider
// output) or overwrite elements not read yet.
template <typename In, typename Out, typename F>
void Convert(const TensorZent* x, TensorZent* out, F f) {
  // The branch was chosen from a type code, not from the tensor, so a wrong code has to stop here
  // before the bytes are reinterpreted.
  CheckHolds<In>(x, "X");
  using S = typename Stored<In>::type;
  const size_t n = static_cast<size_t>(x->numel());
  const S* src = reinterpret_cast<const S*>(x->raw_data());
  // For bool inputs S is uint8_t, which avoids the packed std::vector<bool> and its missing
  // data().
  std::vector<S> copy;
  // In place from int8 to float, for example, writing dst[0] covers the bytes of src[0] to src[3],
  // three of them still unread.
  if (x->buffer() == out->buffer()) {
    copy.assign(src, src + n);
    src = copy.data();
  }
  Out* dst = out->mutable_data<Out>();
  for (size_t i = 0; i < n; ++i) dst[i] = f(src[i]);
}

template <typename T>
void Copy(const TensorZent* x, TensorZent* out) {
  // Input and output types are equal, so values pass unchanged; going through Convert keeps the
  // type check and the handling of shared storage.
  Convert<T, T>(x, out, [](typename Stored<T>::type v) { return static_cast<T>(v); });
}

}  // namespace

void CastCompute::Run() {
  operators::CastParam& param = Param();
  const TensorZent* x = param.X;
  TensorZent* out = param.Out;
  // This has to come before in_dtype is read for the branches below. For other inputs the given
  // code is used as it stands.
  if (x->precision() == PrecisionType::kFloat) param.in_dtype = kFloat;
  const int in = param.in_dtype;
  const int to = param.out_dtype;
  using arm_semantics::SaturatingCast;
  if (in == kFloat && to == kFloat) {
    Copy<float>(x, out);
  } else if (in == kInt64 && to == kInt64) {
    Copy<int64_t>(x, out);
  } else if (in == kInt8 && to == kFloat) {
    Convert<int8_t, float>(x, out, [](int8_t v) { return static_cast<float>(v); });
  } else if (in == kInt32 && to == kFloat) {
    Convert<int32_t, float>(x, out, [](int32_t v) { return static_cast<float>(v); });
  } else if (in == kUInt8 && to == kFloat) {
    Convert<uint8_t, float>(x, out, [](uint8_t v) { return static_cast<float>(v); });
  } else if (in == kInt64 && to == kInt32) {
    // Values outside the int32 range wrap instead of saturating: 4294967301, which is 2^32 + 5,
    // becomes 5.
    Convert<int64_t, int32_t>(x, out, arm_semantics::WrapNarrow<int32_t, int64_t>);
  } else if (in == kBool && to == kFloat) {
    // A nonzero byte becomes 1 here and true in the bool output, while the two integer outputs
    // take the byte's own value.
    Convert<bool, float>(x, out, [](uint8_t v) { return v != 0 ? 1.f : 0.f; });
  } else if (in == kBool && to == kInt64) {
    Convert<bool, int64_t>(x, out, [](uint8_t v) { return static_cast<int64_t>(v); });
  } else if (in == kBool && to == kInt32) {
    Convert<bool, int32_t>(x, out, [](uint8_t v) { return static_cast<int32_t>(v); });
  } else if (in == kBool && to == kBool) {
    Convert<bool, bool>(x, out, [](uint8_t v) { return v != 0; });
  } else if (in == kInt64 && to == kFloat) {
    Convert<int64_t, float>(x, out, [](int64_t v) { return static_cast<float>(v); });
  } else if (in == kInt32 && to == kInt64) {
    Convert<int32_t, int64_t>(x, out, [](int32_t v) { return static_cast<int64_t>(v); });
  } else if (in == kFloat && to == kInt32) {
    Convert<float, int32_t>(x, out, [](float v) { return SaturatingCast<int32_t>(v); });
  } else if (in == kFloat && to == kUInt8) {
    Convert<float, uint8_t>(x, out, [](float v) {
      // The value goes through int32 first, so it wraps rather than stopping at 255: 300 becomes
      // 300 - 256 = 44, and -1 becomes 255.
      return arm_semantics::WrapNarrow<uint8_t>(SaturatingCast<int32_t>(v));
    });
  } else if (in == kFloat && to == kInt64) {
    Convert<float, int64_t>(x, out, [](float v) { return SaturatingCast<int64_t>(v); });
  } else if (in == kFloat && to == kBool) {
    // NaN compares unequal to zero and so becomes true, as does a fraction such as 0.5.
    Convert<float, bool>(x, out, [](float v) { return v != 0.f; });
  } else if (in == kInt32 && to == kBool) {
    Convert<int32_t, bool>(x, out, [](int32_t v) { return v != 0; });
  } else if (in == kInt32 && to == kInt32) {
    Copy<int32_t>(x, out);
  } else {
    LOG(FATAL) << "other has not been implemented transform with dtype" << in << " X, dtype" << to
               << " Out";
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(cast_compute) {
  using kernels::host::HostTensor;
  // The binding leaves the precision open because one kernel serves all the pairs; the input type
  // is checked in Convert instead.
  const KernelBindingType t = HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::CastCompute>("cast", "def", {t, t});
}

}  // namespace zent
}  // namespace morvik
