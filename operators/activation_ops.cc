/*
 * One operator class serves a whole family of activations, with a table standing in for per-type
 * subclasses. AttachImpl binds X, looks the operator's type up in the table to set the activation
 * code and read that type's attributes, then binds Out. CheckShape needs both tensors bound, and
 * InferShapeImpl copies X's shape and LoD to Out. The registration at the end binds every type
 * name to this class, including names without a table row.
 */
#include "operators/activation_ops.h"

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

using ReadAttrs = void (*)(const fbs::OpDescView& op_desc, Scope* scope, ActivationParam* p);

// A row ties a type name to its code and an attribute reader. The readers are lambdas without
// captures, which convert to plain function pointers, so whatever they need must come in as
// arguments.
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
       // Attributes land in fields of one shared ActivationParam, so each reader touches just the
       // fields of its own type.
       p->leaky_relu_alpha = Attr<float>(d, "alpha");
     }},
    {"relu_clipped", ActivationType::kIdentity,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->relu_clipped_coef = Attr<float>(d, "Relu_clipped_coef");
     }},
    {"prelu", ActivationType::kPRelu,
     [](const fbs::OpDescView& d, Scope* scope, ActivationParam* p) {
       p->prelu_mode = Attr<std::string>(d, "mode");
       // The slope is a tensor rather than a number, which is why readers receive the scope as
       // well as the description.
       p->prelu_alpha = BindInput(d, scope, "Alpha");
     }},
    {"swish", ActivationType::kSwish,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->swish_beta = Attr<float>(d, "beta");
     }},
    {"hard_sigmoid", ActivationType::kHardSigmoid,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->hard_sigmoid_slope = Attr<float>(d, "slope");
       p->hard_sigmoid_offset = Attr<float>(d, "offset");
     }},
    {"sigmoid", ActivationType::kSigmoid, nullptr},
    {"tanh", ActivationType::kTanh, nullptr},
    {"exp", ActivationType::kExp, nullptr},
    {"log", ActivationType::kLog, nullptr},
    {"abs", ActivationType::kAbs, nullptr},
    {"hard_swish", ActivationType::kHardSwish,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->hard_swish_threshold = Attr<float>(d, "threshold");
       p->hard_swish_scale = Attr<float>(d, "scale");
       p->hard_swish_offset = Attr<float>(d, "offset");
     }},
    {"reciprocal", ActivationType::kReciprocal, nullptr},
    {"thresholded_relu", ActivationType::kThresholdedRelu,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->thresholded_relu_threshold = Attr<float>(d, "threshold");
     }},
    {"elu", ActivationType::kElu,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->elu_alpha = Attr<float>(d, "alpha");
     }},
    {"relu6", ActivationType::kRelu6,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->relu6_threshold = Attr<float>(d, "threshold");
     }},
    {"gelu", ActivationType::kGelu,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       // Read as an optional attribute, unlike those fetched with Attr, so a model may leave it
       // out.
       OptionalAttr(d, "approximate", &p->gelu_approximate);
     }},
    {"erf", ActivationType::kErf, nullptr},
    {"softplus", ActivationType::kSoftplus,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->softplus_threshold = Attr<float>(d, "threshold");
       p->softplus_beta = Attr<float>(d, "beta");
     }},
    {"mish", ActivationType::kMish,
     [](const fbs::OpDescView& d, Scope*, ActivationParam* p) {
       p->relu6_threshold = Attr<float>(d, "threshold");
     }},
};

}  // namespace

bool ActivationOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool ActivationOp::InferShapeImpl() const {
  // When the operator runs in place, Out and X are the same tensor and already agree in shape and
  // LoD.
  if (param_.Out != param_.X) {
    param_.Out->Resize(param_.X->dims());
    param_.Out->set_lod(param_.X->lod());
  }
  return true;
}

bool ActivationOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  // A type without a row, such as "square", "floor", "sqrt", "rsqrt" or "softsign", falls through
  // the loop: active_type keeps the value it had and no attribute is read.
  for (const ActivationRow& row : kActivationRows) {
    if (op_type_ != row.op_type) continue;
    param_.active_type = row.type;
    // For "relu" the reader is null and the code alone is recorded; for "elu" it also fills
    // elu_alpha.
    if (row.read != nullptr) row.read(op_desc, scope, &param_);
    break;
  }
  VLOG(4) << "opdesc.Type():" << op_desc.Type();
  param_.Out = BindOutput(op_desc, scope, "Out");
  return true;
}

MORVIK_REGISTER_OPERATORS(activation_ops) {
  // A new activation needs its name here to be creatable, and a row in kActivationRows if it has a
  // code or attributes.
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
