/*
 * Evaluates a model's operators in double precision to give tests expected outputs, and derives
 * int8 scales and weights. Forward::Run walks the block in program order, and Compute picks the
 * method for the operator type. Methods read arguments through Get and their results land in vars_
 * under the output's name, where later operators find them. Int8 layers share the loops of the
 * float ones: their integers are held as doubles, and only OutputStage rescales and rounds. An
 * operator type with no reference stops the run instead of being skipped. CalibrationScales runs
 * the same pass and looks at the intermediate tensors as well as the fetched ones.
 */
#include "tools/networks/reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "core/types.h"
#include "tools/networks/box_reference.h"
#include "tools/networks/matrix_nms_reference.h"
#include "tools/networks/yolo_reference.h"
#include "tools/networks/weights.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace networks {

namespace {

namespace mw = model_writer;

int64_t Count(const std::vector<int64_t>& shape) {
  // An empty shape counts as one element, a scalar, and an extent of zero makes the count zero.
  int64_t n = 1;
  for (int64_t d : shape) n *= d;
  return n;
}

// Attribute and argument access on the writer's operator description.
const mw::AttrDef* FindAttr(const mw::OpDef& op, const std::string& name) {
  // The first attribute of that name wins. The pointer refers into op.attrs and is valid only
  // while that list is unchanged.
  for (const mw::AttrDef& a : op.attrs) {
    if (a.name == name) return &a;
  }
  return nullptr;
}
const mw::AttrDef& Attr(const mw::OpDef& op, const std::string& name) {
  const mw::AttrDef* a = FindAttr(op, name);
  CHECK(a != nullptr) << op.type << " has no attribute " << name;
  return *a;
}
int AttrInt(const mw::OpDef& op, const std::string& name) {
  // An attribute that is present but holds no int32 fails at value() and does not read as zero.
  return Attr(op, name).int32_value.value();
}
float AttrFloat(const mw::OpDef& op, const std::string& name) {
  return Attr(op, name).float_value.value();
}
std::vector<int32_t> AttrInts(const mw::OpDef& op, const std::string& name) {
  return Attr(op, name).int32_list.value();
}
std::vector<double> AttrFloats(const mw::OpDef& op, const std::string& name) {
  const mw::AttrDef* a = FindAttr(op, name);
  // A missing attribute and one without a float list both give an empty vector. BoxCoder uses this
  // to detect an optional list, while required lists are caught by at(0) or a CHECK at the caller.
  if (a == nullptr || !a->float_list) return {};
  return std::vector<double>(a->float_list->begin(), a->float_list->end());
}
bool AttrBool(const mw::OpDef& op, const std::string& name, bool absent) {
  const mw::AttrDef* a = FindAttr(op, name);
  // The default covers only a missing attribute; one that is present without a bool still fails at
  // value().
  return a == nullptr ? absent : a->bool_value.value();
}
std::string AttrString(const mw::OpDef& op, const std::string& name, const std::string& absent) {
  const mw::AttrDef* a = FindAttr(op, name);
  return a == nullptr ? absent : a->string_value.value();
}
// The first argument of an input or output, or "" when it has none.
std::string Arg(const std::vector<mw::OpVarDef>& vars, const std::string& parameter) {
  for (const mw::OpVarDef& v : vars) {
    if (v.parameter == parameter && v.arguments && !v.arguments->empty()) {
      return v.arguments->front();
    }
  }
  // Callers take the empty name as "optional argument not given", for example a convolution
  // without Bias.
  return "";
}

// Every argument of an input.
std::vector<std::string> Args(const std::vector<mw::OpVarDef>& vars, const std::string& parameter) {
  for (const mw::OpVarDef& v : vars) {
    if (v.parameter == parameter && v.arguments) return *v.arguments;
  }
  return {};
}

// The kernel-type attribute's precision and alias ("" and kUnk when the
// operator has none).
struct KernelChoice {
  // kUnk stands for an operator that names no kernel; ReadInt8 then treats the layer as float.
  PrecisionType precision = PrecisionType::kUnk;
  std::string alias;
};
KernelChoice ChosenKernel(const mw::OpDef& op) {
  KernelChoice k;
  const std::string text = AttrString(op, mw::kKernelTypeAttr, "");
  if (text.empty()) return k;
  std::vector<std::string> fields;
  size_t start = 0;
  // Cuts at each slash and keeps empty fields, so an empty alias still leaves five fields. From
  // "relu/def/1/2/3" the alias is "def" and the precision is the enum value 2. An alias that
  // itself contained a slash would fail the count check below.
  for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', start)) {
    fields.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  fields.push_back(text.substr(start));
  CHECK_EQ(fields.size(), 5u) << "kernel type " << text;
  k.alias = fields[1];
  k.precision = static_cast<PrecisionType>(std::stoi(fields[3]));
  return k;
}

// The int8 forms of conv2d, depthwise_conv2d and fc: scales read from the
// family's attributes.
struct Int8Stage {
  // False leaves the layer's result in real units even though its inputs and weights are int8.
  bool int8_output = false;
  // A scale is the real value of one integer step: real = integer * scale.
  double input_scale = 1, output_scale = 1;
  // Empty marks a float layer, and Conv, Fc and OutputStage branch on that.
  std::vector<double> weight_scale;  // one, or one per output channel
};

// One evaluation of one network. vars_ holds fed tensors, results and decoded weights by name. It
// is a std::map on purpose: the methods keep references from one Get call across further Get calls
// that insert, and map nodes do not move on insertion as the elements of a vector could.
class Forward {
 public:
  Forward(const Network& net, std::map<std::string, RefTensor>* tensors)
      : net_(net), tensors_(tensors) {}

  std::vector<RefTensor> Run(const std::vector<RefTensor>& inputs) {
    // Keyed by column, so the results come back in column order whatever the order of the fetch
    // operators. Gaps in the numbering close up: columns 0 and 2 become results 0 and 1.
    std::map<int, RefTensor> fetched;
    for (const mw::OpDef& op : net_.block().ops) {
      if (op.type == "feed") {
        vars_[Arg(op.outputs, "Out")] = inputs.at(AttrInt(op, "col"));
      } else if (op.type == "fetch") {
        fetched[AttrInt(op, "col")] = Get(Arg(op.inputs, "X"));
      } else {
        // A method returns a tensor of its own and it is stored only afterwards, so an operator
        // may write to the name it reads from.
        RefTensor y = Compute(op);
        vars_[Output(op)] = std::move(y);
      }
    }
    if (tensors_ != nullptr) {
      for (const auto& kv : vars_) {
        // Get caches decoded weights in vars_ beside the activations; this test keeps them out of
        // the caller's map.
        if (net_.FindParam(kv.first) == nullptr) (*tensors_)[kv.first] = kv.second;
      }
    }
    std::vector<RefTensor> result;
    for (auto& kv : fetched) result.push_back(std::move(kv.second));
    return result;
  }

 private:
  // Names the output that receives the method's return value. Further outputs are either stored by
  // the method itself, as Variances and Scores are, or have no value, and an operator that reads
  // one of those stops in Get.
  static std::string Output(const mw::OpDef& op) {
    if (op.type == "conv2d" || op.type == "depthwise_conv2d") return Arg(op.outputs, "Output");
    if (op.type == "prior_box") return Arg(op.outputs, "Boxes");
    if (op.type == "box_coder") return Arg(op.outputs, "OutputBox");
    if (op.type == "yolo_box") return Arg(op.outputs, "Boxes");
    return Arg(op.outputs, op.type == "batch_norm" ? "Y" : "Out");
  }

  // Computed values take precedence over parameters. A parameter is decoded on first use and
  // cached, so a weight shared by several operators is converted once.
  const RefTensor& Get(const std::string& name) {
    auto it = vars_.find(name);
    if (it != vars_.end()) return it->second;
    const mw::ParamDef* p = net_.FindParam(name);
    CHECK(p != nullptr) << "no value for " << name;
    RefTensor t;
    t.shape = p->dims.value();
    const int64_t n = Count(t.shape);
    // Int8 weights stay raw integers here; their scale is applied later, in OutputStage. Other
    // types than int8 and float32 are refused.
    if (p->data_type.value() == mw::var_type::kInt8) {
      CHECK_EQ(static_cast<int64_t>(p->data->size()), n);
      const auto* q = reinterpret_cast<const int8_t*>(p->data->data());
      t.data.assign(q, q + n);
    } else {
      CHECK_EQ(p->data_type.value(), mw::var_type::kFP32);
      CHECK_EQ(static_cast<int64_t>(p->data->size()), n * 4);
      std::vector<float> f(n);
      // Copied and not cast, because the byte buffer promises no float alignment.
      std::memcpy(f.data(), p->data->data(), p->data->size());
      t.data.assign(f.begin(), f.end());
    }
    return vars_.emplace(name, std::move(t)).first->second;
  }

  RefTensor Compute(const mw::OpDef& op) {
    const std::string& t = op.type;
    if (t == "conv2d" || t == "depthwise_conv2d") return Conv(op);
    if (t == "batch_norm") return BatchNorm(op);
    if (t == "relu" || t == "relu6") {
      RefTensor y = Get(Arg(op.inputs, "X"));
      // An infinite clip makes plain relu the same expression as relu6.
      const double clip =
          t == "relu6" ? AttrFloat(op, "threshold") : std::numeric_limits<double>::infinity();
      for (double& v : y.data) v = std::min(std::max(v, 0.0), clip);
      return y;
    }
    if (t == "pool2d") return Pool(op);
    if (t == "elementwise_add" || t == "fusion_elementwise_add_activation") {
      const bool relu = t != "elementwise_add";
      // The fused operator is supported with relu only. The activation applies to the sum, so 1 +
      // -3 gives 0.
      if (relu) CHECK(AttrString(op, "act_type", "") == "relu");
      return Binary(op, [relu](double a, double b) { return relu ? std::max(a + b, 0.0) : a + b; });
    }
    if (t == "elementwise_sub") return Binary(op, [](double a, double b) { return a - b; });
    if (t == "elementwise_div") return Binary(op, [](double a, double b) { return a / b; });
    if (t == "leaky_relu") {
      RefTensor y = Get(Arg(op.inputs, "X"));
      const double alpha = AttrFloat(op, "alpha");
      for (double& v : y.data) v = v > 0 ? v : alpha * v;
      return y;
    }
    if (t == "pad3d") return Pad3d(op);
    if (t == "fc") return Fc(op);
    if (t == "calib" || t == "calib_once") return Calib(op);
    if (t == "transpose2") return Transpose(op);
    if (t == "concat") return Concat(op);
    if (t == "prior_box") return PriorBox(op);
    if (t == "box_coder") return BoxCoder(op);
    if (t == "multiclass_nms" || t == "multiclass_nms3") return MulticlassNms(op);
    if (t == "matrix_nms") return MatrixNms(op);
    if (t == "yolo_box") return YoloBox(op);
    if (t == "softmax") return Softmax(op);
    if (t == "reshape2" || t == "flatten2") {
      RefTensor y = Get(Arg(op.inputs, "X"));
      const std::vector<int64_t> in = y.shape;
      if (t == "flatten2") {
        const int axis = AttrInt(op, "axis");
        // Extents before axis multiply into the rows and the rest into the columns: [2, 3, 4] with
        // axis 1 becomes [2, 12]. Axis 0 gives a single row.
        int64_t outer = 1;
        for (int i = 0; i < axis; ++i) outer *= in[i];
        y.shape = {outer, Count(in) / outer};
      } else {
        const std::vector<int32_t> target = AttrInts(op, "shape");
        y.shape.clear();
        int64_t known = 1;
        int unknown = -1;
        for (size_t i = 0; i < target.size(); ++i) {
          // A target of 0 copies the input extent at the same position and -1 is filled in last
          // from what remains. For input [2, 3, 4] and target {0, -1}, known is 2 and the second
          // extent becomes 24 / 2 = 12. The count check after the branch rejects targets that do
          // not fit.
          const int64_t d = target[i] == 0 ? in.at(i) : target[i];
          if (d == -1)
            unknown = static_cast<int>(i);
          else
            known *= d;
          y.shape.push_back(d);
        }
        if (unknown >= 0) y.shape[unknown] = Count(in) / known;
      }
      CHECK_EQ(Count(y.shape), Count(in));
      return y;
    }
    LOG(FATAL) << "no reference for operator type " << t;
    return {};
  }

  // op(x, y) with y broadcast: its extents match those of x from `axis` on
  // (-1: y ends where x ends) or are 1.
  template <typename F>
  RefTensor Binary(const mw::OpDef& op, const F& f) {
    // A copy of X is the result, so the output has the shape of X and Y is the only side that
    // broadcasts.
    RefTensor y = Get(Arg(op.inputs, "X"));
    const RefTensor& b = Get(Arg(op.inputs, "Y"));
    const int rank = static_cast<int>(y.shape.size()), brank = static_cast<int>(b.shape.size());
    int axis = FindAttr(op, "axis") ? AttrInt(op, "axis") : -1;
    if (axis < 0) axis = rank - brank;
    CHECK(axis >= 0 && axis + brank <= rank) << op.type << ": Y does not fit X";
    for (int j = 0; j < brank; ++j) {
      CHECK(b.shape[j] == y.shape[axis + j] || b.shape[j] == 1) << op.type << ": extent " << j;
    }
    // Splits the flat index into coordinates from the last axis backwards and builds the offset
    // into Y on the way. For X [2, 3, 4, 5] and Y [3, 1] at axis 1, axis 3 lies outside Y, axis 2
    // meets extent 1 and adds nothing, and axis 1 adds the channel number.
    for (int64_t i = 0; i < Count(y.shape); ++i) {
      int64_t rest = i, at = 0, stride = 1;
      for (int d = rank - 1; d >= 0; --d) {
        const int64_t coord = rest % y.shape[d];
        // Has to happen before the skip below, since axes that Y lacks still use up their part of
        // the index.
        rest /= y.shape[d];
        const int j = d - axis;
        if (j < 0 || j >= brank) continue;
        if (b.shape[j] != 1) at += coord * stride;
        stride *= b.shape[j];
      }
      y.data[i] = f(y.data[i], b.data[at]);
    }
    return y;
  }

  // Constant padding of an NCDHW tensor; paddings left, right, top, bottom,
  // front, back.
  RefTensor Pad3d(const mw::OpDef& op) {
    const RefTensor& x = Get(Arg(op.inputs, "X"));
    CHECK(AttrString(op, "mode", "") == "constant");
    CHECK(AttrString(op, "data_format", "") == "NCDHW");
    const std::vector<int32_t> p = AttrInts(op, "paddings");
    CHECK_EQ(p.size(), 6u);
    const double value = AttrFloat(op, "value");
    const std::vector<int64_t>& s = x.shape;
    CHECK_EQ(s.size(), 5u);
    // Paddings are listed from the innermost axis outwards, so the depth uses entries 4 and 5 and
    // the width entries 0 and 1. Width 4 with left 1 and right 2 gives 7.
    const int64_t d = s[2] + p[4] + p[5], h = s[3] + p[2] + p[3], w = s[4] + p[0] + p[1];
    // The output starts filled with the padding value, so the loops only have to copy the input
    // block to its shifted position.
    RefTensor y{{s[0], s[1], d, h, w}, std::vector<double>(s[0] * s[1] * d * h * w, value)};
    for (int64_t nc = 0; nc < s[0] * s[1]; ++nc) {
      for (int64_t z = 0; z < s[2]; ++z) {
        for (int64_t r = 0; r < s[3]; ++r) {
          for (int64_t c = 0; c < s[4]; ++c) {
            y.data[((nc * d + z + p[4]) * h + r + p[2]) * w + c + p[0]] =
                x.data[((nc * s[2] + z) * s[3] + r) * s[4] + c];
          }
        }
      }
    }
    return y;
  }

  // Clip matters for relu6 alone. It is an argument because an int8 output needs the limit in
  // output steps instead of real units.
  static double Activate(double v, const std::string& act, double clip) {
    if (act.empty()) return v;
    if (act == "relu") return std::max(v, 0.0);
    CHECK(act == "relu6") << "activation " << act;
    return std::min(std::max(v, 0.0), clip);
  }

  // Adds one weight tap at a time over the whole output plane, then applies OutputStage to the
  // finished sums. Bias and activation must wait for that step, since a partial sum may be
  // negative where the full one is not.
  RefTensor Conv(const mw::OpDef& op) {
    const RefTensor& x = Get(Arg(op.inputs, "Input"));
    const RefTensor& w = Get(Arg(op.inputs, "Filter"));
    const std::string bias_name = Arg(op.inputs, "Bias");
    const RefTensor* bias = bias_name.empty() ? nullptr : &Get(bias_name);
    CHECK(AttrString(op, "padding_algorithm", "EXPLICIT") == "EXPLICIT");
    const std::vector<int32_t> st = AttrInts(op, "strides"), dl = AttrInts(op, "dilations");
    std::vector<int32_t> p = AttrInts(op, "paddings");
    // Two paddings are vertical and horizontal and expand to top, bottom, left, right: {1, 2}
    // becomes {1, 1, 2, 2}.
    if (p.size() == 2) p = {p[0], p[0], p[1], p[1]};
    CHECK_EQ(p.size(), 4u);
    const int groups = AttrInt(op, "groups");
    const Int8Stage int8 =
        ReadInt8(op, "Input0_scale", "Filter0_scale", "Output0_scale", "int8_out");
    if (int8.weight_scale.size() > 0) CheckInt8(x, op);
    std::string act;
    double clip = 0;
    if (AttrBool(op, "with_act", false)) {
      act = AttrString(op, "act_type", "");
      if (act == "relu6") clip = AttrFloat(op, "fuse_brelu_threshold");
    }

    const int64_t n = x.shape[0], ic = x.shape[1], ih = x.shape[2], iw = x.shape[3];
    const int64_t oc = w.shape[0], icg = w.shape[1], kh = w.shape[2], kw = w.shape[3];
    // Filters see only the channels of their own group. Depthwise is the case of groups equal to
    // the input channels, with one channel per filter.
    CHECK_EQ(icg * groups, ic);
    // A dilated kernel covers dl * (k - 1) + 1 inputs, so size 3 with dilation 2 covers 5. Input 7
    // with padding 1 on both sides and stride 2 then gives (9 - 5) / 2 + 1 = 3.
    const int64_t oh = (ih + p[0] + p[1] - (dl[0] * (kh - 1) + 1)) / st[0] + 1;
    const int64_t ow = (iw + p[2] + p[3] - (dl[1] * (kw - 1) + 1)) / st[1] + 1;
    const int64_t ocg = oc / groups;
    RefTensor y{{n, oc, oh, ow}, std::vector<double>(n * oc * oh * ow)};
    for (int64_t b = 0; b < n; ++b) {
      for (int64_t o = 0; o < oc; ++o) {
        double* out = &y.data[(b * oc + o) * oh * ow];
        std::fill(out, out + oh * ow, 0.0);
        // With 8 output channels in 2 groups ocg is 4, so output 5 belongs to group 1 and reads
        // input channels from icg on.
        const int64_t g = o / ocg;
        for (int64_t ci = 0; ci < icg; ++ci) {
          const double* in = &x.data[(b * ic + g * icg + ci) * ih * iw];
          for (int64_t ky = 0; ky < kh; ++ky) {
            for (int64_t kx = 0; kx < kw; ++kx) {
              const double wv = w.data[((o * icg + ci) * kh + ky) * kw + kx];
              // Input column of this tap for output column 0. With width 5, kernel 3, stride 2 and
              // padding 1 there are 3 output columns: tap 0 has dx -1 and covers outputs 1 to 2,
              // tap 2 has dx 1 and covers outputs 0 to 1. Columns left out would read padding,
              // which adds zero.
              const int64_t dx = kx * dl[1] - p[2];
              int64_t lo = 0, hi = ow;  // columns whose tap lies inside the row
              while (lo < ow && lo * st[1] + dx < 0) ++lo;
              while (hi > lo && (hi - 1) * st[1] + dx >= iw) --hi;
              for (int64_t oy = 0; oy < oh; ++oy) {
                const int64_t iy = oy * st[0] - p[0] + ky * dl[0];
                // Rows in the padding contribute nothing, so they are skipped.
                if (iy < 0 || iy >= ih) continue;
                const double* row = in + iy * iw + dx;
                double* dst = out + oy * ow;
                for (int64_t ox = lo; ox < hi; ++ox) dst[ox] += wv * row[ox * st[1]];
              }
            }
          }
        }
        // Built once per output channel, because the bias and possibly the weight scale differ
        // between channels.
        const Stage stage = OutputStage(int8, o, bias ? bias->data[o] : 0.0, act, clip);
        for (int64_t i = 0; i < oh * ow; ++i) out[i] = stage(out[i]);
      }
    }
    return y;
  }

  RefTensor BatchNorm(const mw::OpDef& op) {
    RefTensor y = Get(Arg(op.inputs, "X"));
    const RefTensor& scale = Get(Arg(op.inputs, "Scale"));
    const RefTensor& bias = Get(Arg(op.inputs, "Bias"));
    const RefTensor& mean = Get(Arg(op.inputs, "Mean"));
    const RefTensor& var = Get(Arg(op.inputs, "Variance"));
    // Only inference is covered: the stored Mean and Variance are used, and no batch statistics
    // are computed or updated.
    CHECK(AttrBool(op, "is_test", false));
    const double eps = AttrFloat(op, "epsilon");
    // Product of the extents after the channel axis, so [4, 3, 2, 2] gives 48 / 4 / 3 = 4 and a
    // rank 2 input gives 1.
    const int64_t c = y.shape[1], plane = Count(y.shape) / y.shape[0] / c;
    for (int64_t b = 0; b < y.shape[0]; ++b) {
      for (int64_t k = 0; k < c; ++k) {
        double* v = &y.data[(b * c + k) * plane];
        // Epsilon goes under the root, which keeps the divisor above zero for a channel of zero
        // variance.
        const double s = scale.data[k] / std::sqrt(var.data[k] + eps);
        for (int64_t i = 0; i < plane; ++i) v[i] = (v[i] - mean.data[k]) * s + bias.data[k];
      }
    }
    return y;
  }

  RefTensor Pool(const mw::OpDef& op) {
    const RefTensor& x = Get(Arg(op.inputs, "X"));
    const std::string type = AttrString(op, "pooling_type", "");
    CHECK(type == "max" || type == "avg") << type;
    const bool global = AttrBool(op, "global_pooling", false);
    const bool adaptive = AttrBool(op, "adaptive", false);
    const bool exclusive = AttrBool(op, "exclusive", true);
    CHECK(!AttrBool(op, "ceil_mode", false));
    CHECK(AttrString(op, "padding_algorithm", "EXPLICIT") == "EXPLICIT");
    const int64_t n = x.shape[0], c = x.shape[1], ih = x.shape[2], iw = x.shape[3];
    std::vector<int32_t> k = AttrInts(op, "ksize"), s = AttrInts(op, "strides");
    std::vector<int32_t> p = AttrInts(op, "paddings");
    if (p.size() == 2) p = {p[0], p[0], p[1], p[1]};
    // Global and adaptive windows are derived from the image itself, so any padding in the
    // attributes is dropped.
    if (global || adaptive) p = {0, 0, 0, 0};
    // One window over the whole image; with stride 1 the size formula below yields a 1 x 1 output.
    if (global) k = {static_cast<int32_t>(ih), static_cast<int32_t>(iw)}, s = {1, 1};
    // In adaptive mode ksize means the output size and not the window size.
    const int64_t oh = adaptive ? k[0] : (ih + p[0] + p[1] - k[0]) / s[0] + 1;
    const int64_t ow = adaptive ? k[1] : (iw + p[2] + p[3] - k[1]) / s[1] + 1;
    RefTensor y{{n, c, oh, ow}, std::vector<double>(n * c * oh * ow)};
    size_t idx = 0;
    for (int64_t plane = 0; plane < n * c; ++plane) {
      const double* in = &x.data[plane * ih * iw];
      for (int64_t oy = 0; oy < oh; ++oy) {
        for (int64_t ox = 0; ox < ow; ++ox) {
          int64_t y0, y1, x0, x1;  // window, clipped to the image
          if (adaptive) {
            // The start rounds down and the end rounds up, so windows cover the image and may
            // overlap. Height 5 to 3 outputs gives rows 0-1, 1-3 and 3-4.
            y0 = oy * ih / oh, y1 = ((oy + 1) * ih + oh - 1) / oh;
            x0 = ox * iw / ow, x1 = ((ox + 1) * iw + ow - 1) / ow;
          } else {
            y0 = oy * s[0] - p[0], y1 = y0 + k[0];
            x0 = ox * s[1] - p[2], x1 = x0 + k[1];
          }
          // Taken before clipping, as the non-exclusive average divides by the full window. A 3 x
          // 3 window with padding 1 at the corner holds 4 image values: exclusive divides by 4,
          // otherwise by 9.
          const int64_t full = (y1 - y0) * (x1 - x0);
          y0 = std::max<int64_t>(y0, 0), y1 = std::min(y1, ih);
          x0 = std::max<int64_t>(x0, 0), x1 = std::min(x1, iw);
          // Starting the maximum at minus infinity lets an all-negative window return its own
          // largest value and not 0.
          double acc = type == "max" ? -std::numeric_limits<double>::infinity() : 0.0;
          for (int64_t yy = y0; yy < y1; ++yy) {
            for (int64_t xx = x0; xx < x1; ++xx) {
              const double v = in[yy * iw + xx];
              acc = type == "max" ? std::max(acc, v) : acc + v;
            }
          }
          if (type == "avg") acc /= static_cast<double>(exclusive ? (y1 - y0) * (x1 - x0) : full);
          y.data[idx++] = acc;
        }
      }
    }
    return y;
  }

  // Flattens the input into a matrix and multiplies it by W [k, nn]. The first in_num_col_dims
  // extents become rows and survive in the output shape: [2, 3, 4] with 1 gives 2 rows of 12 and
  // output [2, nn], with 2 it gives 6 rows of 4 and output [2, 3, nn].
  RefTensor Fc(const mw::OpDef& op) {
    const RefTensor& x = Get(Arg(op.inputs, "Input"));
    const RefTensor& w = Get(Arg(op.inputs, "W"));
    const std::string bias_name = Arg(op.inputs, "Bias");
    const RefTensor* bias = bias_name.empty() ? nullptr : &Get(bias_name);
    const std::string act = AttrString(op, "activation_type", "");
    const double clip = act == "relu6" ? AttrFloat(op, "alpha") : 0.0;
    const Int8Stage int8 = ReadInt8(op, "Input0_scale", "W0_scale", "Out0_scale", "int8out");
    if (int8.weight_scale.size() > 0) CheckInt8(x, op);
    // Padded weights would shift the row and column layout that the loops below index by.
    CHECK(!AttrBool(op, "padding_weights", false));
    const int cols = AttrInt(op, "in_num_col_dims");
    RefTensor y;
    int64_t m = 1;
    for (int i = 0; i < cols; ++i) m *= x.shape[i], y.shape.push_back(x.shape[i]);
    const int64_t k = Count(x.shape) / m, nn = w.shape[1];
    CHECK_EQ(w.shape[0], k);
    y.shape.push_back(nn);
    y.data.assign(m * nn, 0.0);
    for (int64_t i = 0; i < m; ++i) {
      double* out = &y.data[i * nn];
      for (int64_t kk = 0; kk < k; ++kk) {
        const double a = x.data[i * k + kk];
        for (int64_t j = 0; j < nn; ++j) out[j] += a * w.data[kk * nn + j];
      }
      for (int64_t j = 0; j < nn; ++j) {
        // Here the channel is the output column, so each column takes its own bias and, with a
        // list of scales, its own weight scale.
        out[j] = OutputStage(int8, j, bias ? bias->data[j] : 0.0, act, clip)(out[j]);
      }
    }
    return y;
  }

  // Quantising and dequantising with the scale attribute, as the kernel
  // type names the direction.
  RefTensor Calib(const mw::OpDef& op) {
    RefTensor y = Get(Arg(op.inputs, "Input"));
    const double scale = FindAttr(op, "scale") ? AttrFloat(op, "scale") : 1.0;
    const std::string alias = ChosenKernel(op).alias;
    if (alias == "fp32_to_int8") {
      // With scale 0.5, an input of 3.2 is 6.4 steps and becomes 6; values beyond 127 steps
      // saturate.
      for (double& v : y.data) v = RefInt8(v / scale);
    } else {
      CHECK(alias == "int8_to_fp32") << "no reference for the calib kernel " << alias;
      for (double& v : y.data) v *= scale;
    }
    return y;
  }

  // An int8 layer's scales when its kernel type names an int8 kernel; an
  // empty weight scale list otherwise.
  static Int8Stage ReadInt8(const mw::OpDef& op, const char* in, const char* weight,
                            const char* out, const char* int8_alias) {
    Int8Stage s;
    const KernelChoice k = ChosenKernel(op);
    // Returns the default stage, whose empty weight scale list makes the caller a float layer. The
    // kernel type decides this, so enable_int8 on its own does not.
    if (k.precision != PrecisionType::kInt8) return s;
    CHECK(AttrBool(op, "enable_int8", false)) << op.type << " runs int8 without enable_int8";
    // The alias tells an int8 result from a float one; the operators name it differently, so the
    // caller passes the name to look for.
    s.int8_output = k.alias == int8_alias;
    s.input_scale = AttrFloats(op, in).at(0);
    s.weight_scale = AttrFloats(op, weight);
    CHECK(!s.weight_scale.empty()) << op.type << " has no " << weight;
    // The output scale is required only when the layer writes int8.
    if (s.int8_output) s.output_scale = AttrFloats(op, out).at(0);
    return s;
  }

  // Catches a missing calib in front of an int8 layer, whose float values would otherwise pass
  // through the double loops unnoticed. Accepts -128 although RefInt8 never produces it.
  static void CheckInt8(const RefTensor& x, const mw::OpDef& op) {
    for (double v : x.data) {
      CHECK(v == std::round(v) && v >= -128 && v <= 127)
          << op.type << " reads " << v << ", not an int8 value";
    }
  }

  // What follows the sum of channel c: bias and activation, or for an int8
  // layer the multiplier (weight x input scale, / output scale for an int8
  // output), the bias and the activation's clip in output units and the
  // int8 output rule.
  using Stage = std::function<double(double)>;
  // Example: weight scale 0.02, input scale 0.1 and output scale 0.05 give a multiplier of 0.04. A
  // sum of 1000 becomes 40, a bias of 0.5 adds 0.5 / 0.05 = 10, and the result is 50. A relu6
  // limit of 6 becomes 120 steps.
  static Stage OutputStage(const Int8Stage& int8, int64_t c, double bias, const std::string& act,
                           double clip) {
    if (int8.weight_scale.empty()) {
      // Captures by value, so the returned function does not depend on the arguments still being
      // alive.
      return [=](double sum) { return Activate(sum + bias, act, clip); };
    }
    // A single scale serves every channel; otherwise the list is indexed by output channel.
    const double ws = int8.weight_scale[int8.weight_scale.size() == 1 ? 0 : c];
    // A float output uses a unit of 1, which leaves bias and clip in real units.
    const double unit = int8.int8_output ? int8.output_scale : 1.0;
    const double mult = ws * int8.input_scale / unit;
    const bool int8_output = int8.int8_output;
    return [=](double sum) {
      const double v = Activate(sum * mult + bias / unit, act, clip / unit);
      return int8_output ? RefInt8(v) : v;
    };
  }

  RefTensor Softmax(const mw::OpDef& op) {
    RefTensor y = Get(Arg(op.inputs, "X"));
    const int rank = static_cast<int>(y.shape.size());
    int axis = FindAttr(op, "axis") ? AttrInt(op, "axis") : -1;
    if (axis < 0) axis += rank;
    // Elements of one softmax group lie inner apart, and outer * inner groups are handled
    // independently. For [2, 3, 4] on axis 1 that is 2 * 4 groups of 3 values, 4 apart.
    int64_t outer = 1, inner = 1;
    for (int i = 0; i < axis; ++i) outer *= y.shape[i];
    for (int i = axis + 1; i < rank; ++i) inner *= y.shape[i];
    const int64_t len = y.shape[axis];
    for (int64_t o = 0; o < outer; ++o) {
      for (int64_t i = 0; i < inner; ++i) {
        double* v = &y.data[o * len * inner + i];
        double mx = -std::numeric_limits<double>::infinity(), sum = 0;
        for (int64_t j = 0; j < len; ++j) mx = std::max(mx, v[j * inner]);
        // Subtracting the maximum keeps exp from overflowing and makes the largest term 1, so the
        // sum cannot be zero. Values 1000 and 1001 become about 0.368 and 1, then 0.269 and 0.731.
        // The exponentials replace the inputs in place, so the maximum has to be complete before
        // this loop.
        for (int64_t j = 0; j < len; ++j) sum += v[j * inner] = std::exp(v[j * inner] - mx);
        for (int64_t j = 0; j < len; ++j) v[j * inner] /= sum;
      }
    }
    return y;
  }

  RefTensor Transpose(const mw::OpDef& op) {
    const RefTensor& x = Get(Arg(op.inputs, "X"));
    const std::vector<int32_t> axis = AttrInts(op, "axis");
    const size_t rank = x.shape.size();
    CHECK_EQ(axis.size(), rank);
    std::vector<int64_t> strides(rank, 1);
    // Elements to step in the flat input for one step along each axis: [2, 3, 4] has strides 12,
    // 4, 1.
    for (size_t i = rank - 1; i > 0; --i) strides[i - 1] = strides[i] * x.shape[i];
    RefTensor y;
    for (int32_t a : axis) y.shape.push_back(x.shape[a]);
    y.data.resize(x.data.size());
    std::vector<int64_t> o(rank, 0);
    for (size_t n = 0; n < y.data.size(); ++n) {
      int64_t src = 0;
      // Output axis k walks along input axis axis[k]. For [2, 3] with axis {1, 0} the strides are
      // 3 and 1, so output position (0, 1) reads element 3.
      for (size_t k = 0; k < rank; ++k) src += o[k] * strides[axis[k]];
      y.data[n] = x.data[src];
      // Advances the output coordinates like an odometer: the last axis moves first and carries
      // into the one before when it wraps to 0.
      for (size_t k = rank; k-- > 0;) {
        if (++o[k] < y.shape[k]) break;
        o[k] = 0;
      }
    }
    return y;
  }

  RefTensor Concat(const mw::OpDef& op) {
    std::vector<const RefTensor*> xs;
    for (const std::string& name : Args(op.inputs, "X")) xs.push_back(&Get(name));
    CHECK(!xs.empty());
    const int axis = AttrInt(op, "axis");
    RefTensor y{xs[0]->shape, {}};
    y.shape[axis] = 0;
    for (const RefTensor* x : xs) y.shape[axis] += x->shape[axis];
    int64_t outer = 1;
    for (int i = 0; i < axis; ++i) outer *= y.shape[i];
    // Copies one run from each input in turn for every outer index. Joining [2, 1] and [2, 3] on
    // axis 1 takes 1 and then 3 values, twice, giving rows of 4.
    for (int64_t o = 0; o < outer; ++o) {
      for (const RefTensor* x : xs) {
        const int64_t chunk = Count(x->shape) / outer;
        y.data.insert(y.data.end(), x->data.begin() + o * chunk, x->data.begin() + (o + 1) * chunk);
      }
    }
    return y;
  }

  // The boxes; the variances go to the second output directly.
  RefTensor PriorBox(const mw::OpDef& op) {
    const RefTensor& feature = Get(Arg(op.inputs, "Input"));
    const RefTensor& image = Get(Arg(op.inputs, "Image"));
    RefPriorBoxSpec spec;
    spec.min_sizes = AttrFloats(op, "min_sizes");
    spec.max_sizes = AttrFloats(op, "max_sizes");
    spec.aspect_ratios = AttrFloats(op, "aspect_ratios");
    spec.flip = AttrBool(op, "flip", true);
    spec.clip = AttrBool(op, "clip", true);
    spec.min_max_order = AttrBool(op, "min_max_aspect_ratios_order", false);
    spec.step_w = AttrFloat(op, "step_w");
    spec.step_h = AttrFloat(op, "step_h");
    spec.offset = AttrFloat(op, "offset");
    // Image extents given as attributes are refused, since the size is taken from the Image
    // tensor's shape; its pixel values are not used.
    CHECK(FindAttr(op, "img_w") == nullptr && FindAttr(op, "img_h") == nullptr);
    const std::vector<double> variances = AttrFloats(op, "variances");
    CHECK_EQ(variances.size(), 4u);
    const int64_t h = feature.shape[2], w = feature.shape[3];
    RefTensor boxes;
    boxes.data = RefPriorBoxes(h, w, image.shape[2], image.shape[3], spec);
    // The number of priors per cell follows from how many values came back, so the rule for sizes
    // and ratios lives only in RefPriorBoxes.
    boxes.shape = {h, w, static_cast<int64_t>(boxes.data.size()) / (h * w * 4), 4};
    RefTensor vars{boxes.shape, {}};
    // Repeats the four variances for each box, matching the shape of Boxes.
    for (size_t i = 0; i < boxes.data.size(); ++i) vars.data.push_back(variances[i % 4]);
    vars_[Arg(op.outputs, "Variances")] = std::move(vars);
    return boxes;
  }

  RefTensor BoxCoder(const mw::OpDef& op) {
    const RefTensor& prior = Get(Arg(op.inputs, "PriorBox"));
    const RefTensor& target = Get(Arg(op.inputs, "TargetBox"));
    const std::string var_name = Arg(op.inputs, "PriorBoxVar");
    RefVariance var;
    // A variance tensor takes precedence over the attribute list. With neither, var keeps its
    // default kind.
    if (!var_name.empty()) {
      var.kind = RefVariance::kRows;
      var.values = Get(var_name).data;
    } else if (!AttrFloats(op, "variance").empty()) {
      var.kind = RefVariance::kList;
      var.values = AttrFloats(op, "variance");
    }
    const bool normalized = AttrBool(op, "box_normalized", true);
    const std::string code = AttrString(op, "code_type", "");
    const int64_t m = prior.shape[0];
    // Encoding pairs each target with each prior, hence [targets, priors, 4]. Decoding already has
    // one delta per pair and keeps the target's shape.
    if (code == "encode_center_size") {
      return {
          {target.shape[0], m, 4},
          RefBoxEncode(target.data.data(), target.shape[0], prior.data.data(), m, var, normalized)};
    }
    CHECK(code == "decode_center_size") << code;
    const bool axis1 = FindAttr(op, "axis") != nullptr && AttrInt(op, "axis") == 1;
    return {target.shape, RefBoxDecode(target.data.data(), target.shape[0], target.shape[1], 4,
                                       prior.data.data(), var, normalized, axis1)};
  }

  RefTensor MulticlassNms(const mw::OpDef& op) {
    const RefTensor& boxes = Get(Arg(op.inputs, "BBoxes"));
    const RefTensor& scores = Get(Arg(op.inputs, "Scores"));
    CHECK_EQ(scores.shape.size(), 3u) << "only the batched layout";
    CHECK_EQ(boxes.shape[2], 4);
    // margin_ is a single object passed to multiclass NMS, matrix NMS and the yolo decoding alike,
    // and ReferenceForward reads it after the run.
    RefNmsParams p;
    p.background_label = AttrInt(op, "background_label");
    p.nms_top_k = AttrInt(op, "nms_top_k");
    p.keep_top_k = AttrInt(op, "keep_top_k");
    p.score_threshold = AttrFloat(op, "score_threshold");
    p.nms_threshold = AttrFloat(op, "nms_threshold");
    p.nms_eta = AttrFloat(op, "nms_eta");
    p.normalized = AttrBool(op, "normalized", true);
    const RefNmsResult r = RefMulticlassNms(
        boxes.data, scores.data, static_cast<int>(scores.shape[0]),
        static_cast<int>(scores.shape[1]), static_cast<int>(scores.shape[2]), p, &margin_);
    // Without an Index output no detection at all is the single row -1.
    if (r.rows.empty() && Arg(op.outputs, "Index").empty()) return {{1, 1}, {-1.0}, {{0, 1}}};
    // Rows hold 6 values, so the row count is the size over 6. The offsets go along as the LoD
    // level that splits the rows by image.
    return {{static_cast<int64_t>(r.rows.size() / 6), 6}, r.rows, {r.offsets}};
  }

  RefTensor MatrixNms(const mw::OpDef& op) {
    const RefTensor& boxes = Get(Arg(op.inputs, "BBoxes"));
    const RefTensor& scores = Get(Arg(op.inputs, "Scores"));
    CHECK_EQ(scores.shape.size(), 3u);
    CHECK_EQ(boxes.shape[2], 4);
    RefMatrixNmsParams p;
    p.background_label = AttrInt(op, "background_label");
    p.nms_top_k = AttrInt(op, "nms_top_k");
    p.keep_top_k = AttrInt(op, "keep_top_k");
    p.score_threshold = AttrFloat(op, "score_threshold");
    p.post_threshold = AttrFloat(op, "post_threshold");
    p.normalized = AttrBool(op, "normalized", true);
    p.use_gaussian = AttrBool(op, "use_gaussian", false);
    p.gaussian_sigma = AttrFloat(op, "gaussian_sigma");
    const RefNmsResult r = RefMatrixNms(
        boxes.data, scores.data, static_cast<int>(scores.shape[0]),
        static_cast<int>(scores.shape[1]), static_cast<int>(scores.shape[2]), p, &margin_);
    // Unlike multiclass NMS above, an empty result stays a [0, 6] tensor here and gets no -1 row.
    return {{static_cast<int64_t>(r.rows.size() / 6), 6}, r.rows, {r.offsets}};
  }

  // Boxes as the result, Scores stored under their name.
  RefTensor YoloBox(const mw::OpDef& op) {
    const RefTensor& x = Get(Arg(op.inputs, "X"));
    const RefTensor& img = Get(Arg(op.inputs, "ImgSize"));
    CHECK_EQ(x.shape.size(), 4u);
    RefYoloSpec spec;
    for (int32_t a : AttrInts(op, "anchors")) spec.anchors.push_back(a);
    spec.class_num = AttrInt(op, "class_num");
    spec.conf_thresh = AttrFloat(op, "conf_thresh");
    spec.downsample_ratio = AttrInt(op, "downsample_ratio");
    spec.clip_bbox = AttrBool(op, "clip_bbox", true);
    const mw::AttrDef* s = FindAttr(op, "scale_x_y");
    spec.scale_x_y = s == nullptr ? 1.0 : AttrFloat(op, "scale_x_y");
    // Anchors come as width and height pairs, so 6 numbers on a 13 x 13 grid give 3 * 169 = 507
    // boxes per image.
    const int64_t n = x.shape[0], boxes = spec.anchors.size() / 2 * x.shape[2] * x.shape[3];
    CHECK_EQ(Count(img.shape), 2 * n);
    // ImgSize holds two numbers per image, which the shared tensor type stores as doubles; the
    // decoder wants integers.
    const std::vector<int64_t> img_hw(img.data.begin(), img.data.end());
    RefYoloResult r = RefYoloBox(x.data, n, x.shape[2], x.shape[3], img_hw, spec, &margin_);
    // Stored here because Run only stores the returned boxes.
    vars_[Arg(op.outputs, "Scores")] = {{n, boxes, spec.class_num}, std::move(r.scores)};
    return {{n, boxes, 4}, std::move(r.boxes)};
  }

  const Network& net_;
  std::map<std::string, RefTensor>* tensors_;
  std::map<std::string, RefTensor> vars_;

 public:
  Margin margin_;
};

}  // namespace

RefTensor RandomImage(const std::vector<int64_t>& shape, uint64_t seed) {
  RefTensor t{shape, {}};
  // Drawn as float and then widened, so a float32 feed holds exactly the same numbers as the
  // reference input.
  const std::vector<float> v = WeightStream(seed, "image").Uniform(Count(shape), -1.0f, 1.0f);
  t.data.assign(v.begin(), v.end());
  return t;
}

// Rounds to the nearest integer with halves away from zero, 2.5 to 3 and -2.5 to -3, and saturates
// to the symmetric range -127 to 127.
double RefInt8(double v) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also ends up
  // at -127.
  if (!(v >= -127.0)) return -127.0;
  return std::min(std::round(v), 127.0);
}

std::vector<RefTensor> ReferenceForward(const Network& net, const std::vector<RefTensor>& inputs,
                                        double* decision_margin,
                                        std::map<std::string, RefTensor>* tensors) {
  Forward forward(net, tensors);
  std::vector<RefTensor> out = forward.Run(inputs);
  // Read only after Run, once the operators have had their chance to update it. Both output
  // pointers may be null.
  if (decision_margin != nullptr) *decision_margin = forward.margin_.value;
  return out;
}

std::map<std::string, double> CalibrationScales(const Network& net,
                                                const std::vector<RefTensor>& inputs) {
  std::map<std::string, RefTensor> tensors;
  ReferenceForward(net, inputs, nullptr, &tensors);
  std::map<std::string, double> scales;
  for (const auto& kv : tensors) {
    double max_abs = 0;
    for (double v : kv.second.data) max_abs = std::max(max_abs, std::fabs(v));
    // The largest magnitude maps to 127: a peak of 2.54 gives a scale of 0.02. An all-zero or
    // empty tensor uses 1 / 127, which avoids a later division by zero.
    scales[kv.first] = (max_abs > 0 ? max_abs : 1.0) / 127.0;
  }
  return scales;
}

QuantisedWeights QuantiseWeights(const std::vector<float>& w, int64_t channels, bool columns) {
  CHECK_GT(channels, 0);
  const int64_t per_channel = static_cast<int64_t>(w.size()) / channels;
  // Rejects a weight count that does not divide evenly into channels, as the integer division
  // above would drop the remainder.
  CHECK_EQ(per_channel * channels, static_cast<int64_t>(w.size()));
  const auto at = [&](int64_t c, int64_t i) {
    // With columns, the channels are the columns of a matrix, as in fc weights: for 3 channels,
    // element 1 of channel 1 is at 1 * 3 + 1 = 4. Otherwise each channel is one contiguous block,
    // as in convolution filters.
    return columns ? i * channels + c : c * per_channel + i;
  };
  QuantisedWeights q;
  q.values.resize(w.size());
  for (int64_t c = 0; c < channels; ++c) {
    float max_abs = 0;
    for (int64_t i = 0; i < per_channel; ++i) max_abs = std::max(max_abs, std::fabs(w[at(c, i)]));
    const float scale = (max_abs > 0 ? max_abs : 1.f) / 127.f;
    q.scales.push_back(scale);
    for (int64_t i = 0; i < per_channel; ++i) {
      // Uses the same rounding rule as the reference outputs. The division is done in double with
      // the float scale that is handed out, so values and scales belong together.
      q.values[at(c, i)] = static_cast<int8_t>(RefInt8(double{w[at(c, i)]} / scale));
    }
  }
  return q;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
