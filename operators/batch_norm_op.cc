/*
 * Binds the tensors and attributes of batch normalisation, validates ranks and derives the output
 * dims from X. The is_test flag read in AttachImpl steers all three methods: the four statistics
 * outputs are bound, tested and resized under the same condition. CheckShape has to pass before
 * InferShapeImpl, which indexes X's dims and uses the pointers untested.
 */
#include "operators/batch_norm_op.h"

#include "operators/is_test_attr.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool BatchNormOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  param_.bias = BindInput(op_desc, scope, "Bias");
  param_.scale = BindInput(op_desc, scope, "Scale");
  param_.mean = BindInput(op_desc, scope, "Mean");
  param_.variance = BindInput(op_desc, scope, "Variance");
  param_.y = BindOutput(op_desc, scope, "Y");
  // X is the one input whose dims InferShapeImpl reads, so a change in another input's dims would
  // not alter the inferred shapes.
  watched_inputs_.push_back(param_.x);
  watched_outputs_.push_back(param_.y);

  param_.is_test = ReadIsTest(op_desc, "BatchNormOP");
  OptionalAttr(op_desc, "use_global_stats", &param_.use_global_stats);
  // In test form these four pointers are not bound here, so code that uses them must sit behind
  // the same flag.
  if (!param_.is_test) {
    param_.mean_out = BindOutput(op_desc, scope, "MeanOut");
    param_.variance_out = BindOutput(op_desc, scope, "VarianceOut");
    param_.saved_mean = BindOutput(op_desc, scope, "SavedMean");
    param_.saved_variance = BindOutput(op_desc, scope, "SavedVariance");
  }
  param_.epsilon = Attr<float>(op_desc, "epsilon");
  param_.momentum = Attr<float>(op_desc, "momentum");
  const std::string data_layout = Attr<std::string>(op_desc, "data_layout");
  CHECK_EQ(data_layout, "NCHW") << "TODO(trelk): Only support NCHW.";
  return true;
}

// Null tensors make this return false, while a wrong rank trips a fatal CHECK with a message.
bool BatchNormOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.bias);
  CHECK_OR_FALSE(param_.scale);
  CHECK_OR_FALSE(param_.mean);
  CHECK_OR_FALSE(param_.variance);
  CHECK_OR_FALSE(param_.y);
  if (!param_.is_test) {
    CHECK_OR_FALSE(param_.mean_out);
    CHECK_OR_FALSE(param_.variance_out);
    CHECK_OR_FALSE(param_.saved_mean);
    CHECK_OR_FALSE(param_.saved_variance);
  }
  const DDim& x_dims = param_.x->dims();
  // The lower bound of 2 is what makes x_dims[1] a valid read in InferShapeImpl.
  CHECK(x_dims.size() >= 2 && x_dims.size() <= 5) << "Input X must have 2 to 5 dimensions.";
  const DDim& scale_dims = param_.scale->dims();
  const DDim& bias_dims = param_.bias->dims();
  const DDim& mean_dims = param_.mean->dims();
  const DDim& variance_dims = param_.variance->dims();
  CHECK_EQ(scale_dims.size(), 1UL) << "Input Scale must have 1 dimensions.";
  CHECK_EQ(bias_dims.size(), 1UL) << "Input Bias must have 1 dimensions.";
  CHECK_EQ(mean_dims.size(), 1UL) << "Input Mean must have 1 dimensions.";
  CHECK_EQ(variance_dims.size(), 1UL) << "Input Variance must have 1 dimensions.";
  return true;
}

// With X {8, 16, 32, 32}, channels is 16: Y becomes {8, 16, 32, 32} and, in training, each
// statistics output becomes {16}.
bool BatchNormOp::InferShapeImpl() const {
  if (param_.data_layout != DataLayoutType::kNCHW) {
    LOG(FATAL) << "Unknown storage order: " << DataLayoutToStr(param_.data_layout);
  }
  const DDim& x_dims = param_.x->dims();
  const int64_t channels = x_dims[1];
  if (!param_.is_test) {
    param_.mean_out->Resize({channels});
    param_.variance_out->Resize({channels});
    param_.saved_mean->Resize({channels});
    param_.saved_variance->Resize({channels});
  }
  param_.y->Resize(x_dims);
  // Y may be the same tensor as X, which then already carries the LoD.
  if (param_.y != param_.x) param_.y->set_lod(param_.x->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(batch_norm_op) {
  RegisterOperator<BatchNormOp>("batch_norm");
  // Both types build the same class, so OpDebugName reports "batch_norm" for either.
  RegisterOperator<BatchNormOp>("sync_batch_norm");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
