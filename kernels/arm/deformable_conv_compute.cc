/*
 * Computes deformable convolution by gathering the sampled input into columns and multiplying them
 * by the filter, chunk by chunk. ReInitWhenNeeded has to run before Run, because it sets
 * use_packed_ and fills packed_weights_, which Run only reads. Run derives the dimensions again on
 * each call and fills columns_, then writes the products to Output directly or by way of
 * chunk_out_. The registration at the end also adds the host kernel of the same operator.
 */
#include "kernels/arm/deformable_conv_compute.h"

#include <cstdint>
#include <cstring>

#include "backends/arm/math/conv/deformable_im2col.h"
#include "backends/arm/math/conv/weight_pack.h"
#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/gemm/sgemv.h"
#include "core/device_info.h"
#include "kernels/arm/operand_checks.h"
#include "kernels/deformable_conv_operands.h"
#include "kernels/host/deformable_conv_compute.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace {

constexpr char kKernelName[] = "deformable_conv arm";

// The batch field is the chunk's image count, not the whole batch. Run has already moved the
// input, offset and mask pointers to the chunk's first image, so passing d.num would read past the
// last image in any later chunk.
zent::arm::math::DeformableIm2colArgs Im2colArgs(const DeformableConvDims& d, int images) {
  zent::arm::math::DeformableIm2colArgs a;
  a.channels = d.c_in;
  a.height = d.height;
  a.width = d.width;
  a.kernel_h = d.kh;
  a.kernel_w = d.kw;
  a.pad_h = d.pad_h;
  a.pad_w = d.pad_w;
  a.stride_h = d.stride_h;
  a.stride_w = d.stride_w;
  a.dilation_h = d.dilation_h;
  a.dilation_w = d.dilation_w;
  a.deformable_groups = d.deformable_groups;
  a.batch = images;
  a.out_h = d.out_h;
  a.out_w = d.out_w;
  return a;
}

}  // namespace

void DeformableConvCompute::PrepareForRun() { ReInitWhenNeeded(); }

void DeformableConvCompute::ReInitWhenNeeded() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  const operators::DeformableConvParam& param = Param();
  const DeformableConvDims d = CheckDeformableConvOperands(param, kKernelName);
  const DDim& in_dims = param.x->dims();
  const DDim& filter_dims = param.conv_param.filter->dims();
  // Only dims are compared, so new filter values under unchanged dims keep the earlier packed
  // copy.
  if (in_dims == last_input_dims_ && filter_dims == last_filter_dims_) return;
  // Every chunk but a last single image has the widest chunk's columns.
  const int64_t widest = static_cast<int64_t>(d.step) * d.out_h * d.out_w;
  // A product of one column uses the plain filter, so packing pays only if some chunk can be
  // wider. A step of 1 with a 1 x 1 output gives 1 and skips it; a step of 4 with the same output
  // gives 4 and packs.
  use_packed_ = widest > 1;
  if (use_packed_) {
    trans_gemm_weights<float>(*param.conv_param.filter, &packed_weights_, d.groups,
                              &context()->GetArmContext());
    ++pack_count_;
  }
  last_input_dims_ = in_dims;
  last_filter_dims_ = filter_dims;
}

void DeformableConvCompute::Run() {
  MORVIK_CHECK_KERNEL_CONTEXT();
  const operators::DeformableConvParam& param = Param();
  const DeformableConvDims d = CheckDeformableConvOperands(param, kKernelName);
  auto* ctx = &context()->GetArmContext();
  DeviceInfo::Global().ReserveWorkspace(0);
  const FusedActivation act(param.conv_param.activation_param);
  const float* bias =
      param.conv_param.bias != nullptr ? param.conv_param.bias->data<float>() : nullptr;
  const float* plain = param.conv_param.filter->data<float>();
  const float* packed = use_packed_ ? packed_weights_.data<float>() : nullptr;
  const int m = d.m();
  const int k = d.k();
  // Groups in the packed filter lie this far apart; those in the plain filter lie m * k apart.
  const int64_t packed_group = sgemm_packed_group_size(m, k);
  const int64_t plane_out = d.plane_out();
  const int64_t image_out = d.image_out();
  columns_.Resize({d.column_floats()});
  float* columns = columns_.mutable_data<float>();
  // With a step of 1 each chunk is a single image written straight to Output, and chunk_out_ is
  // never used.
  if (d.step > 1) chunk_out_.Resize({image_out * d.step});
  float* out = param.output->mutable_data<float>();
  const float* input = param.x->data<float>();
  const float* offset = param.offset->data<float>();
  const float* mask = param.mask->data<float>();

  for (int first = 0; first < d.num; first += d.step) {
    const int images = d.ChunkImages(first);
    const int ncol = static_cast<int>(images * plane_out);
    zent::arm::math::deformable_im2col(
        input + first * d.image_in(), offset + first * d.image_offset(),
        mask + first * d.image_mask(), Im2colArgs(d, images), columns);
    // One image writes straight into Output; a wider chunk goes through
    // chunk_out_ and is reordered into per-image order.
    float* dst = images == 1 ? out + first * image_out : chunk_out_.mutable_data<float>();
    for (int g = 0; g < d.groups; ++g) {
      // Group offsets use this chunk's own ncol, so a shorter last chunk lies closely packed at
      // the front of the buffer and not at the widest chunk's spacing.
      const float* col_g = columns + static_cast<int64_t>(g) * k * ncol;
      float* out_g = dst + static_cast<int64_t>(g) * m * ncol;
      const float* bias_g = bias != nullptr ? bias + static_cast<int64_t>(g) * m : nullptr;
      // This depends on the current chunk, not on use_packed_: with a 1 x 1 output, 5 images and a
      // step of 4, the first chunk takes the packed product and the last image comes here.
      if (ncol == 1) {
        sgemv(plain + static_cast<int64_t>(g) * m * k, col_g, out_g, false, m, k, bias != nullptr,
              bias_g, 0.f, act, ctx);
      } else {
        CHECK(packed != nullptr) << kKernelName << ": the filter is not packed";
        sgemm_prepack(false, m, ncol, k, packed + g * packed_group, col_g, ncol, 0.f, out_g, ncol,
                      bias_g, bias != nullptr, act, ctx);
      }
    }
    if (images == 1) continue;
    const float* src = chunk_out_.data<float>();
    // In the chunk, the planes of one output channel lie together for all images; Output wants all
    // channels of one image together. With 2 channels, 2 images and planes of 3 floats, channel 1
    // of image 0 moves from offset (1 * 2 + 0) * 3 = 6 to offset 3.
    for (int row = 0; row < d.c_out; ++row) {
      for (int b = 0; b < images; ++b) {
        std::memcpy(out + (first + b) * image_out + row * plane_out,
                    src + (static_cast<int64_t>(row) * images + b) * plane_out,
                    sizeof(float) * plane_out);
      }
    }
  }
}

}  // namespace arm
}  // namespace kernels

// Both kernels share the operator name and the alias "def"; the host one spells out float and NCHW
// for its six bindings.
MORVIK_REGISTER_KERNELS(deformable_conv_compute) {
  kernels::arm::RegisterArmKernel<kernels::arm::DeformableConvCompute>(
      "deformable_conv", "def",
      {kernels::arm::ArmTensor(), kernels::arm::ArmTensor(), kernels::arm::ArmTensor(),
       kernels::arm::ArmTensor(), kernels::arm::ArmTensor(), kernels::arm::ArmTensor()});
  kernels::host::RegisterHostKernel<kernels::host::DeformableConvComputeHost>(
      "deformable_conv", "def",
      {kernels::host::HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW),
       kernels::host::HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW),
       kernels::host::HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW),
       kernels::host::HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW),
       kernels::host::HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW),
       kernels::host::HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW)});
}

}  // namespace zent
}  // namespace morvik
