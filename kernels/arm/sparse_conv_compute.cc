/*
 * Runs a 1x1 convolution with sparse weights, one routine call per image. PrepareForRun turns the
 * int8 forms' scales, bias and activation values into the units the routines work in, and must
 * come before Run, which reads them from scales_, scaled_bias_ and the param. Run then checks the
 * operands, has CheckEncoding validate the sparse arrays when the input dims are new, and picks
 * the routine from the element types and flag_semi.
 */
#include "kernels/arm/sparse_conv_compute.h"

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/sparse/sparse_conv.h"
#include "backends/arm/math/sparse/sparse_encoding.h"
#include "backends/arm/math/sparse/sparse_semi_conv.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/sparse_conv.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace {

namespace zmath = zent::arm::math;

// The shape-independent limits, tested at each launch before any tensor data is read. The
// activation type matters only when has_active is set.
void CheckComputable(const operators::SparseConvParam& param) {
  CHECK(param.strides == std::vector<int32_t>({1, 1}))
      << "sparse_conv2d computes stride 1 only";
  CHECK(param.paddings != nullptr) << "sparse_conv2d: no paddings";
  for (int32_t pad : *param.paddings) {
    CHECK_EQ(pad, 0) << "sparse_conv2d computes without padding";
  }
  const operators::ActivationParam& act = param.fused_activation;
  const ActivationType t = act.active_type;
  CHECK(!act.has_active || t == ActivationType::kRelu || t == ActivationType::kRelu6 ||
        t == ActivationType::kLeakyRelu || t == ActivationType::kHardSwish)
      << "sparse_conv2d fuses relu, relu6, leaky_relu and hard_swish only, not activation "
      << static_cast<int>(t);
}

}  // namespace

// Fills the state that Run reads for int8 input. The float form leaves scales_ empty and takes its
// bias straight from the param.
template <PrecisionType PIn, PrecisionType POut>
void SparseConvCompute<PIn, POut>::PrepareForRun() {
  if (!kInt8In) return;
  operators::SparseConvParam& param = this->Param();
  // This runs ahead of Run's own operand checks, so OcNonZeros is tested here before its first dim
  // is taken as the output channel count.
  CheckHolds<int32_t>(param.oc_nonzeros, "OcNonZeros");
  CHECK_GE(param.oc_nonzeros->dims().size(), 1U) << "sparse_conv2d: OcNonZeros has no dims";
  const int64_t oc = param.oc_nonzeros->dims()[0];
  scales_ = param.weight_scale;
  if (scales_.size() == 1) {
    scales_.resize(oc > 0 ? static_cast<size_t>(oc) : 0, scales_[0]);
  } else if (kInt8Out) {
    // Both branches demand exactly one scale per output channel; they differ in the message alone.
    CHECK_EQ(static_cast<int64_t>(scales_.size()), oc)
        << "weights scale size " << scales_.size() << " must equal to filter size " << oc;
  } else {
    CHECK(static_cast<int64_t>(scales_.size()) == oc)
        << "weights scale size must equal to filter size";
  }
  // With float output the results stay in real units, so the bias and the activation values need
  // no change and the input scale is the only factor.
  if (!kInt8Out) {
    for (float& s : scales_) s *= param.input_scale;
    return;
  }
  const float inv_output = 1.f / param.output_scale;
  // Turns an integer product into output steps: weight scale 0.02, input scale 0.5 and output
  // scale 0.1 give 0.02 * 0.5 / 0.1 = 0.1.
  for (float& s : scales_) s = s * param.input_scale * inv_output;
  if (param.bias != nullptr) {
    const float* bias = OptionalFloats(param.bias, oc, "Bias", "output channel");
    // The divided bias goes to a tensor of the kernel's own, leaving param.bias as it was;
    // has_scaled_bias_ tells Run to use it. A bias of 0.3 at output scale 0.1 becomes 3.
    scaled_bias_.Resize(param.bias->dims());
    float* out = scaled_bias_.mutable_data<float>();
    for (int64_t c = 0; c < oc; ++c) out[c] = bias[c] / param.output_scale;
    has_scaled_bias_ = true;
  }
  // These values are divided in place in the param, so this step must happen once per param: a
  // relu6 clip of 6 at output scale 0.05 becomes 120, and a second pass would divide it again.
  operators::ActivationParam& act = param.fused_activation;
  if (act.active_type == ActivationType::kRelu6) {
    act.relu_clipped_coef /= param.output_scale;
  } else if (act.active_type == ActivationType::kHardSwish) {
    act.hard_swish_threshold /= param.output_scale;
    act.hard_swish_scale /= param.output_scale;
    act.hard_swish_offset /= param.output_scale;
  }
}

// Describes the encoding to the checker: the index arrays by pointer and element count, the
// weights by count alone, since their values are not passed. The unsigned view of OcNonZeros is
// the same one Run gives the routines.
template <PrecisionType PIn, PrecisionType POut>
void SparseConvCompute<PIn, POut>::CheckEncoding(int64_t oc, int64_t ic, int64_t plane) {
  const operators::SparseConvParam& param = this->Param();
  zmath::SparseEncodingView view;
  view.M = oc;
  view.K = ic;
  view.N = plane;
  view.first_ic = param.first_ic;
  view.paired = param.flag_semi == 1;
  view.element_bytes = sizeof(InT);
  view.oc_nonzeros = reinterpret_cast<const uint32_t*>(param.oc_nonzeros->data<int32_t>());
  view.oc_nonzeros_count = param.oc_nonzeros->numel();
  view.diffs = param.diffs->data<int32_t>();
  view.diffs_count = param.diffs->numel();
  view.weights_count = param.nonzero_weights->numel();
  zmath::CheckSparseEncoding(view);
}

template <PrecisionType PIn, PrecisionType POut>
void SparseConvCompute<PIn, POut>::Run() {
  operators::SparseConvParam& param = this->Param();
  this->EnsureArmContext();
  CheckComputable(param);
  CheckHolds<InT>(param.x, "Input");
  CheckHolds<InT>(param.nonzero_weights, "NonZeroWeights");
  CheckHolds<int32_t>(param.diffs, "Diffs");
  CheckHolds<int32_t>(param.oc_nonzeros, "OcNonZeros");
  const DDim& in = param.x->dims();
  const DDim& out_dims = param.output->dims();
  CHECK(in.size() == 4 && out_dims.size() == 4)
      << "sparse_conv2d: input " << in << " and output " << out_dims << " must be 4-dim";
  const int64_t batch = in[0];
  const int64_t ic = in[1];
  const int64_t oc = out_dims[1];
  const int64_t plane = out_dims[2] * out_dims[3];
  CHECK_EQ(out_dims[0], batch) << "sparse_conv2d: output batch";
  // Height and width count only through their product, because a channel is handled as one run of
  // plane values.
  CHECK_EQ(in[2] * in[3], plane) << "sparse_conv2d: the input plane " << in
                                 << " must equal the output's " << out_dims;
  CHECK(param.oc_nonzeros->dims().size() >= 1 && param.oc_nonzeros->dims()[0] == oc)
      << "sparse_conv2d: OcNonZeros " << param.oc_nonzeros->dims() << " must hold " << oc
      << " channels";
  // These extents are narrowed to int for the routines further down, so the range test has to
  // precede the casts.
  CHECK(oc <= INT32_MAX && plane <= INT32_MAX) << "sparse_conv2d: extents must fit 32 bits";
  // The key is the full input dims: going from {1, 8, 16, 16} to {1, 8, 32, 32} raises plane from
  // 256 to 1024 and triggers a new check. The dims are recorded after CheckEncoding returns.
  if (!encoding_checked_ || !(checked_dims_ == in)) {
    CheckEncoding(oc, ic, plane);
    checked_dims_ = in;
    encoding_checked_ = true;
  }
  const float* bias = has_scaled_bias_ ? scaled_bias_.data<float>()
                                       : OptionalFloats(param.bias, oc, "Bias", "output channel");
  // scales_ was sized from OcNonZeros in PrepareForRun; this ties it to the current output
  // channels before its bare pointer goes to the routine.
  if (kInt8In) CHECK_EQ(static_cast<int64_t>(scales_.size()), oc) << "sparse_conv2d: scales";

  const InT* x = param.x->data<InT>();
  const InT* w = param.nonzero_weights->data<InT>();
  const int32_t* diffs = param.diffs->data<int32_t>();
  const uint32_t* ocnz = reinterpret_cast<const uint32_t*>(param.oc_nonzeros->data<int32_t>());
  OutT* y = param.output->template mutable_data<OutT>();
  const bool paired = param.flag_semi == 1;
  // Built after PrepareForRun has rescaled the param, so for int8 output its limits are already in
  // output steps.
  const FusedActivation act(param.fused_activation);
  const int M = static_cast<int>(oc);
  const int K = static_cast<int>(ic);
  const int N = static_cast<int>(plane);
  for (int64_t b = 0; b < batch; ++b) {
    // Each image starts first_ic channels in. With ic 8, first_ic 2 and plane 16, image 1 begins
    // at (8 + 2) * 16 = 160; with oc 4 its output begins at 64.
    const InT* xb = x + (b * ic + param.first_ic) * plane;
    OutT* yb = y + b * oc * plane;
    // The branch is chosen at compile time because the pointer types differ per form: the calls of
    // the discarded branches would not match InT and OutT.
    if constexpr (!kInt8In) {
      (paired ? zmath::sparse_semi_conv_fp32 : zmath::sparse_conv_fp32)(w, xb, diffs, ocnz, bias,
                                                                        yb, M, K, N, act);
    } else if constexpr (!kInt8Out) {
      (paired ? zmath::sparse_semi_conv_int8_fp32 : zmath::sparse_conv_int8_fp32)(
          w, xb, diffs, ocnz, bias, scales_.data(), yb, M, K, N, act);
    } else {
      (paired ? zmath::sparse_semi_conv_int8_int8 : zmath::sparse_conv_int8_int8)(
          w, xb, diffs, ocnz, bias, scales_.data(), yb, M, K, N, act);
    }
  }
}

template class SparseConvCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
template class SparseConvCompute<PrecisionType::kInt8, PrecisionType::kFloat>;
template class SparseConvCompute<PrecisionType::kInt8, PrecisionType::kInt8>;

MORVIK_REGISTER_KERNELS(sparse_conv_compute) {
  const KernelBindingType f = ArmTensor();
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  const KernelBindingType i32 = ArmTensor(PrecisionType::kInt32);
  // The first two bindings follow InT and the last follows OutT; the two int32 bindings and the
  // fifth, float one are the same in all three rows.
  RegisterArmKernel<SparseConvCompute<PrecisionType::kFloat, PrecisionType::kFloat>>(
      "sparse_conv2d", "def", {f, f, i32, i32, f, f});
  RegisterArmKernel<SparseConvCompute<PrecisionType::kInt8, PrecisionType::kFloat>>(
      "sparse_conv2d", "int8_fp32_out", {i8, i8, i32, i32, f, f});
  RegisterArmKernel<SparseConvCompute<PrecisionType::kInt8, PrecisionType::kInt8>>(
      "sparse_conv2d", "int8_int8_out", {i8, i8, i32, i32, f, i8});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
