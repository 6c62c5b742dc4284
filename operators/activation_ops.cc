#include "operators/activation_ops.h"

#include "core/op_registry.h"
#include "operators/interim_bind.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

using ReadAttrs = void (*)(const fbs::OpDescView& op_desc, Scope* scope, ActivationParam* p);

struct ActivationRow {
  const char* op_type;
  ActivationType type;
  ReadAttrs read;  // null: nothing to read
};

// Checked in this order; the first equal name wins. relu_clipped keeps
// kIdentity: its kernel knows its function by its registration.
const ActivationRow kActivationRows[] = {
    {"relu", ActivationType::kRelu, nullptr},
    {"leaky_relu", ActivationType::kLeakyRelu,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->leaky_relu_alpha = d.GetAttr<float>("alpha");
     }},
    {"relu_clipped", ActivationType::kIdentity,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->relu_clipped_coef = d.GetAttr<float>("Relu_clipped_coef");
     }},
    {"prelu", ActivationType::kPRelu,
     [](const fbs::OpDescView& d, Scope* scope, ActivationParam* p) {
       p->prelu_mode = d.GetAttr<std::string>("mode");
       p->prelu_alpha = LookupTensor(scope, d.Input("Alpha"));
     }},
    {"swish", ActivationType::kSwish,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->swish_beta = d.GetAttr<float>("beta");
     }},
    {"hard_sigmoid", ActivationType::kHardSigmoid,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->hard_sigmoid_slope = d.GetAttr<float>("slope");
       p->hard_sigmoid_offset = d.GetAttr<float>("offset");
     }},
    {"sigmoid", ActivationType::kSigmoid, nullptr},
    {"tanh", ActivationType::kTanh, nullptr},
    {"exp", ActivationType::kExp, nullptr},
    {"log", ActivationType::kLog, nullptr},
    {"abs", ActivationType::kAbs, nullptr},
    {"hard_swish", ActivationType::kHardSwish,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->hard_swish_threshold = d.GetAttr<float>("threshold");
       p->hard_swish_scale = d.GetAttr<float>("scale");
       p->hard_swish_offset = d.GetAttr<float>("offset");
     }},
    {"reciprocal", ActivationType::kReciprocal, nullptr},
    {"thresholded_relu", ActivationType::kThresholdedRelu,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->thresholded_relu_threshold = d.GetAttr<float>("threshold");
     }},
    {"elu", ActivationType::kElu,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->elu_alpha = d.GetAttr<float>("alpha");
     }},
    {"relu6", ActivationType::kRelu6,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->relu6_threshold = d.GetAttr<float>("threshold");
     }},
    {"gelu", ActivationType::kGelu,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       if (d.ContainsAttr("approximate")) p->gelu_approximate = d.GetAttr<bool>("approximate");
     }},
    {"erf", ActivationType::kErf, nullptr},
    {"softplus", ActivationType::kSoftplus,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->softplus_threshold = d.GetAttr<float>("threshold");
       p->softplus_beta = d.GetAttr<float>("beta");
     }},
    {"mish", ActivationType::kMish,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->relu6_threshold = d.GetAttr<float>("threshold");
     }},
};

}  // namespace

bool ActivationOp::CheckShape() const {
  MORVIK_SOFT_CHECK(param_.X);
  MORVIK_SOFT_CHECK(param_.Out);
  return true;
}

bool ActivationOp::InferShapeImpl() const {
  if (param_.Out != param_.X) {
    param_.Out->Resize(param_.X->dims());
    param_.Out->set_lod(param_.X->lod());
  }
  return true;
}

bool ActivationOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = LookupTensor(scope, op_desc.Input("X"));
  for (const ActivationRow& row : kActivationRows) {
    if (op_type_ != row.op_type) continue;
    param_.active_type = row.type;
    if (row.read != nullptr) row.read(op_desc, scope, &param_);
    break;
  }
  VLOG(4) << "opdesc.Type():" << op_desc.Type();
  param_.Out = LookupTensor(scope, op_desc.Output("Out"));
  return true;
}

MORVIK_REGISTER_OPERATORS(activation_ops) {
  for (const char* type :
       {"square", "relu_clipped", "swish", "log", "exp", "abs", "floor", "hard_sigmoid", "sqrt",
        "rsqrt", "softsign", "gelu", "hard_swish", "reciprocal", "mish", "sigmoid", "tanh", "relu",
        "leaky_relu", "relu6", "prelu", "thresholded_relu", "elu", "erf", "softplus"}) {
    RegisterOperator<ActivationOp>(type);
  }
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
