/*
 * Binds the fully connected operator, validates input, weights and bias, and derives the output
 * shape. The op_type attribute picks between two forms: plain "fc" flattens the input at
 * in_num_col_dims, while the matmul forms multiply along its last dimension. CheckShape and
 * InferShapeImpl must treat that choice and padded weights alike.
 */
#include "operators/fc_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

bool IsMatmulForm(const std::string& op_type) {
  return op_type == "matmul" || op_type == "matmul_v2";
}

}  // namespace

// Folds the dims before k into rows and the rest into columns: {2, 3, 4} with k = 1 gives {2, 12},
// and with k = 2 gives {6, 4}.
DDim FlattenDimsTo2D(const DDim& dims, int k) {
  const int rank = static_cast<int>(dims.size());
  return DDim({dims.Slice(0, k).Product(), dims.Slice(k, rank).Product()});
}

bool FcOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = BindInput(op_desc, scope, "Input");
  param_.w = BindInput(op_desc, scope, "W");
  // A copy taken while attaching, which InferShapeImpl prefers to the tensor's own dims. It stays
  // empty if W is missing or has no shape yet, and the live dims are then used.
  param_.w_dims = param_.w != nullptr ? param_.w->dims() : DDim();
  param_.bias = BindOptionalInput(op_desc, scope, "Bias");
  param_.output = BindOutput(op_desc, scope, "Out", "scope->FindVar(out)");
  param_.in_num_col_dims = Attr<int32_t>(op_desc, "in_num_col_dims");
  watched_inputs_.push_back(param_.input);
  watched_outputs_.push_back(param_.output);

  OptionalAttr(op_desc, "activation_type", &param_.activation_type);
  OptionalAttr(op_desc, "padding_weights", &param_.padding_weights);
  // Each activation brings its own extra arguments: prelu requires a mode and may have an Alpha
  // tensor, relu6 requires its alpha number.
  if (param_.activation_type == "prelu") {
    param_.prelu_mode = Attr<std::string>(op_desc, "prelu_mode");
    param_.prelu_alpha = BindOptionalInput(op_desc, scope, "Alpha");
  } else if (param_.activation_type == "relu6") {
    param_.alpha = Attr<float>(op_desc, "alpha");
  }

  ReadInt8Block(op_desc, {"Input0_scale", "W0_scale", "Out0_scale"}, &param_);
  OptionalAttr(op_desc, "op_type", &param_.op_type);
  return true;
}

bool FcOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.output);
  CHECK_OR_FALSE(param_.w);

  const DDim& input_dims = param_.input->dims();
  const DDim& w_dims = param_.w->dims();
  CHECK_EQ_OR_FALSE(w_dims.size(), 2UL);
  // Padded weights are stored 4 columns wider than the real output, so a stored width of 68 means
  // 64 outputs. The bias is compared with the real width.
  const int64_t w_dims_1 = param_.padding_weights ? w_dims[1] - 4 : w_dims[1];

  if (param_.bias != nullptr) {
    const DDim& bias_dims = param_.bias->dims();
    if (bias_dims.size() == 2) {
      CHECK_EQ_OR_FALSE(bias_dims[0], 1);
      CHECK_EQ_OR_FALSE(bias_dims[1], w_dims_1);
    } else if (bias_dims.size() == 1) {
      CHECK_EQ_OR_FALSE(bias_dims[0], w_dims_1);
    }
  }

  // The matmul forms need the rows of W to equal the last input extent: input {2, 3, 4} goes with
  // W {4, 5}. The size test allows equality, since shape inference ignores in_num_col_dims for
  // them.
  if (IsMatmulForm(param_.op_type)) {
    CHECK_GE_OR_FALSE(input_dims.size(), static_cast<size_t>(param_.in_num_col_dims));
    CHECK_EQ_OR_FALSE(w_dims[0], input_dims[input_dims.size() - 1]);
  } else {
    // Strictly greater, so at least one dimension remains to be flattened into the columns.
    CHECK_GT_OR_FALSE(input_dims.size(), static_cast<size_t>(param_.in_num_col_dims));
  }
  return true;
}

bool FcOpZent::InferShapeImpl() const {
  const DDim& input_dims = param_.input->dims();
  const DDim& w_dims = param_.w_dims.empty() ? param_.w->dims() : param_.w_dims;
  const int64_t w_dims_1 = param_.padding_weights ? w_dims[1] - 4 : w_dims[1];

  // The "matmul" forms flatten at the last dimension of this run's input.
  const int32_t in_num_col_dims = IsMatmulForm(param_.op_type)
                                      ? static_cast<int32_t>(input_dims.size()) - 1
                                      : param_.in_num_col_dims;
  // The leading input dims are kept and the output width is appended. Input {2, 3, 4} with
  // in_num_col_dims 1 and W {12, 5} gives {2, 5}; a matmul form with W {4, 5} gives {2, 3, 5}.
  std::vector<int64_t> out_dims;
  for (int i = 0; i < in_num_col_dims; ++i) out_dims.push_back(input_dims[i]);
  out_dims.push_back(w_dims_1);

  param_.output->Resize(DDim(out_dims));
  if (param_.output != param_.input) param_.output->set_lod(param_.input->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(fc_op) { RegisterOperator<FcOpZent>("fc"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
