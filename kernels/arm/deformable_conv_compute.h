// "deformable_conv" on ARM (float, NCHW): per chunk of im2col_step images
// the deformable columns (serial), then per group a product with the
// group's bias and the fused activation: sgemv on the plain filter for a
// chunk of one column, sgemm_prepack on the packed filter otherwise. The
// filter is packed again only when the dims of Input or Filter change.
#pragma once

#include "core/dim.h"
#include "core/tensor.h"
#include "kernels/arm/arm_kernel.h"
#include "operators/params/deformable_conv.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class DeformableConvCompute : public ArmKernel<operators::DeformableConvParam> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  bool weights_packed() const { return use_packed_; }
  // How often the filter was packed.
  int pack_count() const { return pack_count_; }

 private:
  DDim last_input_dims_;
  DDim last_filter_dims_;
  bool use_packed_{false};
  int pack_count_{0};
  TensorZent packed_weights_;
  TensorZent columns_;
  // A chunk's products in [group, M, images, oh, ow] order, before they go
  // to Output image by image.
  TensorZent chunk_out_;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
