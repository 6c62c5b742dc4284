/*
 * Turns the pool2d attributes into a parameter record and derives the output shape from it.
 * Attaching normalizes the paddings to four entries and refuses strides and windows that are not
 * positive. Shape inference then settles the paddings before it computes any extent, since the
 * extents depend on them. The paddings live behind a shared pointer, so even the const
 * InferShapeImpl rewrites them for whoever else holds that pointer.
 */
#include "operators/pool_op.h"

#include <limits>

#include "core/op_registry.h"
#include "operators/conv_op.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

void UpdatePadding(std::vector<int32_t>* paddings, bool global_pooling, bool adaptive,
                   const std::string& padding_algorithm, const DDim& x_dims,
                   const std::vector<int32_t>& strides, const std::vector<int32_t>& ksize) {
  if (padding_algorithm == "SAME") {
    // Entry 2 * i is the padding before dimension i and 2 * i + 1 the one after it; x_dims[i + 2]
    // skips batch and channels. The strides drive the loop, so ksize needs at least as many
    // entries and paddings twice as many.
    for (size_t i = 0; i < strides.size(); ++i) {
      SamePadding(x_dims[i + 2], strides[i], ksize[i], &(*paddings)[2 * i],
                  &(*paddings)[2 * i + 1]);
    }
  } else if (padding_algorithm == "VALID") {
    for (int32_t& pad : *paddings) pad = 0;
  }
  // This runs last so that it also overrides what "SAME" has just computed.
  if (global_pooling || adaptive) {
    for (int32_t& pad : *paddings) pad = 0;
  }
}

int32_t PoolOutputSize(int32_t in, int32_t ksize, int32_t pad_begin, int32_t pad_end,
                       int32_t stride, bool ceil_mode) {
  // The stride is a divisor below, and callers other than PoolOpZent may not have tested it.
  CHECK_GT(stride, 0) << "pool2d: every stride must be positive";
  // Widening the first operand makes the whole sum 64-bit. For in = 8, ksize = 3, no padding and
  // stride 2, the span is 5 and the extent 5 / 2 + 1 = 3.
  int64_t span = int64_t{in} - ksize + pad_begin + pad_end;
  // Adding stride - 1 rounds the division up: in the same example the span becomes 6 and the
  // extent 4, the last window being partial.
  if (ceil_mode) span += stride - 1;
  return CheckedExtent(span / stride + 1, "pool2d");
}

bool PoolOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", "scope->FindVar(x)");
  param_.output = BindOutput(op_desc, scope, "Out", "scope->FindVar(out)");
  watched_inputs_.push_back(param_.x);
  watched_outputs_.push_back(param_.output);

  param_.pooling_type = Attr<std::string>(op_desc, "pooling_type");
  param_.ksize = Attr<std::vector<int32_t>>(op_desc, "ksize");
  param_.global_pooling = Attr<bool>(op_desc, "global_pooling");
  param_.strides = Attr<std::vector<int32_t>>(op_desc, "strides");
  std::vector<int32_t> paddings = Attr<std::vector<int32_t>>(op_desc, "paddings");

  OptionalAttr(op_desc, "exclusive", &param_.exclusive);
  OptionalAttr(op_desc, "adaptive", &param_.adaptive);
  OptionalAttr(op_desc, "ceil_mode", &param_.ceil_mode);
  OptionalAttr(op_desc, "use_quantizer", &param_.use_quantizer);
  OptionalAttr(op_desc, "padding_algorithm", &param_.padding_algorithm);

  param_.paddings = PoolPaddings(std::move(paddings));

  for (int32_t stride : param_.strides) {
    CHECK_GT(stride, 0) << "pool2d: every stride must be positive";
  }
  for (int32_t k : param_.ksize) {
    CHECK_GT(k, 0) << "pool2d: every ksize must be positive";
  }
  CheckPaddingAlgorithm(param_.padding_algorithm, "pool2d");
  // Four paddings cover two spatial dimensions only: 3-D pooling is refused.
  CHECK_EQ(param_.paddings->size(), 2 * param_.strides.size())
      << "pool2d: two paddings per stride are needed";
  return true;
}

std::shared_ptr<std::vector<int32_t>> PoolPaddings(std::vector<int32_t> paddings) {
  if (paddings.size() == 2) {
    // From here on the code can index a begin and an end padding for each of two spatial
    // dimensions.
    paddings = ExpandPaddings(paddings);
  } else if (paddings.size() != 4) {
    LOG(FATAL) << "Paddings size should be the same or twice as the inputs size.";
  }
  return std::make_shared<std::vector<int32_t>>(std::move(paddings));
}

bool PoolOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  const DDim& x_dims = param_.x->dims();
  const std::vector<int32_t>& ksize = param_.ksize;
  const std::vector<int32_t>& strides = param_.strides;
  const std::vector<int32_t>& paddings = *param_.paddings;
  CHECK_OR_FALSE(x_dims.size() == 4 || x_dims.size() == 5);
  // AttachImpl leaves four paddings and therefore two strides, so ksize must have two entries as
  // well and a 5-D input, though let through above, fails here.
  CHECK_OR_FALSE(x_dims.size() - ksize.size() == 2U);
  CHECK_OR_FALSE(ksize.size() == strides.size());
  CHECK_OR_FALSE(paddings.size() == 4L);
  return true;
}

bool PoolOpZent::InferShapeImpl() const {
  const DDim x_dims = param_.x->dims();
  std::vector<int32_t>& paddings = *param_.paddings;
  // It must come before the extents are computed, and it is repeated on each inference because
  // "SAME" depends on the current input dims.
  UpdatePadding(&paddings, param_.global_pooling, param_.adaptive, param_.padding_algorithm,
                x_dims, param_.strides, param_.ksize);
  // A local copy, so that a global window taken from this input does not replace the attribute in
  // param_.
  std::vector<int32_t> ksize = param_.ksize;
  if (param_.global_pooling) {
    // The window follows the input's rank; the strides and paddings do not.
    CHECK_EQ(x_dims.size(), param_.strides.size() + 2)
        << "pool2d: global pooling needs one stride per spatial dimension";
    ksize.resize(x_dims.size() - 2);
    // With the window as large as the input and the paddings zeroed, each extent below comes out
    // as 1, in ceil mode too: (stride - 1) / stride + 1 = 1.
    for (size_t i = 0; i < ksize.size(); ++i) ksize[i] = static_cast<int32_t>(x_dims[i + 2]);
  }
  std::vector<int64_t> output_shape{x_dims[0], x_dims[1]};
  if (param_.adaptive) {
    // In the adaptive form ksize is the output size itself: [1, 64, 20, 30] with ksize {7, 7}
    // gives [1, 64, 7, 7], whatever the strides.
    output_shape.insert(output_shape.end(), ksize.begin(), ksize.end());
  } else {
    for (size_t i = 0; i < ksize.size(); ++i) {
      // Tested before the cast to 32 bits, which would otherwise hand a truncated extent to
      // PoolOutputSize.
      CHECK_LE(x_dims[i + 2], std::numeric_limits<int32_t>::max())
          << "pool2d: spatial extents must fit 32 bits, input " << x_dims;
      output_shape.push_back(PoolOutputSize(static_cast<int32_t>(x_dims[i + 2]), ksize[i],
                                            paddings[2 * i], paddings[2 * i + 1], param_.strides[i],
                                            param_.ceil_mode));
    }
  }
  param_.output->Resize(DDim(output_shape));
  return true;
}

MORVIK_REGISTER_OPERATORS(pool_op) { RegisterOperator<PoolOpZent>("pool2d"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
