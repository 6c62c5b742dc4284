/*
 * Builds a network as a single block of operators together with its generated weights. Each layer
 * method reads the shape of its input, appends its parameters and operators, records the output
 * shape and returns the output's name, which the caller passes to the next layer. Weights are
 * drawn from streams made from the seed and the parameter's name, so they aren't tied to a layer's
 * position. The options decide whether batch norm and activations become separate operators or
 * part of their neighbours. Finish moves the network out of the builder and has to be the last
 * call.
 */
#include "tools/networks/net_builder.h"

#include <cmath>
#include <utility>

#include "tools/networks/weights.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

namespace {

// Used for scaling gamma, for folding and as the operator's attribute; the folded and unfolded
// networks agree only while all three share it.
constexpr float kEpsilon = 1e-5f;

// The division drops the remainder, as the pools do with ceil_mode off: 64 with kernel 3, stride 2
// and padding 1 gives 63 / 2 + 1 = 32. Dilation is taken to be 1.
int OutSize(int in, int kernel, int stride, int padding) {
  return (in + 2 * padding - kernel) / stride + 1;
}

constexpr float kLeakySlope = 0.1f;

// Callers rule out kNone first; it would fall through to relu6.
const char* ActName(Act act) {
  if (act == Act::kLeakyRelu) return "leaky_relu";
  return act == Act::kRelu ? "relu" : "relu6";
}

// Weights of a layer followed by `act`: variance gain^2 / fan_in.
float WeightBound(int fan_in, Act act) {
  // A uniform draw from [-b, b] has variance b^2 / 3, hence the 3 under the root. For fan_in = 27
  // the bound is 1/3 without an activation and about 0.47 with one.
  const float gain = act == Act::kNone ? 1.0f : std::sqrt(2.0f);
  return gain * std::sqrt(3.0f / static_cast<float>(fan_in));
}

}  // namespace

// block_ points into net_.program, and every later row goes through it.
NetBuilder::NetBuilder(std::string name, const NetworkOptions& options) : options_(options) {
  net_.name = std::move(name);
  block_ = &net_.program.AddBlock();
  block_->AddFeedFetchVars();
}

// The program declares the first dimension as -1, while net_.shapes keeps the concrete size that
// later layers compute with. The shape therefore needs at least one dimension. The returned
// reference is the key stored in net_.shapes, not the argument.
const std::string& NetBuilder::Var(const std::string& name, std::vector<int64_t> shape) {
  CHECK(net_.shapes.count(name) == 0) << "variable " << name << " defined twice";
  std::vector<int64_t> declared = shape;
  declared[0] = -1;
  block_->AddTensorVar(name, mw::var_type::kFP32, std::move(declared));
  return net_.shapes.emplace(name, std::move(shape)).first->first;
}

// A parameter gets no entry in net_.shapes and no duplicate check. Names must be kept distinct by
// the caller, and a parameter can't serve where a layer looks up its input's shape.
void NetBuilder::Param(const std::string& name, std::vector<int64_t> dims,
                       const std::vector<float>& values) {
  block_->AddTensorVar(name, mw::var_type::kFP32, dims, /*persistable=*/true);
  net_.params.push_back(mw::MakeParam(name, std::move(dims), values));
}

mw::OpDef& NetBuilder::ArmOp(const std::string& type) {
  return block_->AddOp(type).KernelType("def", TARGET(kARM), PRECISION(kFloat),
                                        DATALAYOUT(kNCHW));
}

mw::OpDef& NetBuilder::HostOp(const std::string& type) {
  return block_->AddOp(type).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
}

// Feeds column 0 outright, whereas Input takes the next free column, so the image has to be added
// before other inputs.
std::string NetBuilder::Image(int channels) {
  const std::string& image =
      Var("image", {1, channels, options_.input_size, options_.input_size});
  block_->AddFeed(image, 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  net_.inputs.push_back(image);
  return image;
}

std::string NetBuilder::Input(const std::string& name, std::vector<int64_t> shape) {
  const std::string& var = Var(name, std::move(shape));
  block_->AddFeed(var, static_cast<int32_t>(net_.inputs.size()))
      .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  net_.inputs.push_back(var);
  return var;
}

// The output name is built from the input and the activation, so applying the same activation
// twice to one variable trips the check in Var.
std::string NetBuilder::Activation(const std::string& in, Act act) {
  const std::string& out = Var(in + "." + ActName(act), shape(in));
  mw::OpDef& op = ArmOp(ActName(act)).Input("X", {in}).Output("Out", {out});
  if (act == Act::kRelu6) op.SetFloat("threshold", 6.0f);
  if (act == Act::kLeakyRelu) op.SetFloat("alpha", kLeakySlope);
  return out;
}

// Generates a convolution with batch norm and writes it in one of two forms. Folded, the
// statistics are multiplied into the filter and a bias; unfolded, a batch_norm operator follows.
// Both start from the same draws, so they compute the same function up to rounding. The activation
// is fused into the convolution or added as its own operator.
std::string NetBuilder::ConvBn(const std::string& in, const std::string& prefix,
                               const ConvSpec& c) {
  const std::vector<int64_t>& s = shape(in);
  const int ic = static_cast<int>(s[1]), oc = c.out_channels;
  const int ih = static_cast<int>(s[2]), iw = static_cast<int>(s[3]);
  const int icg = ic / c.groups;
  CHECK(ic % c.groups == 0 && oc % c.groups == 0) << prefix << ": groups do not divide channels";
  // Weights per output channel, counting only the channels of its group: a 5 x 5 depthwise layer
  // has 25, a plain 3 x 3 layer on 32 channels 288.
  const int fan_in = icg * c.kernel * c.kernel;
  const size_t per_out = static_cast<size_t>(fan_in);

  // The layer as trained: weights, then batch norm statistics.
  const uint64_t seed = options_.seed;
  const float bound = WeightBound(fan_in, c.act);
  std::vector<float> w = WeightStream(seed, prefix + ".w").Uniform(oc * per_out, -bound, bound);
  const std::vector<float> beta = WeightStream(seed, prefix + ".bn_bias").Uniform(oc, -0.2f, 0.2f);
  const std::vector<float> mean =
      WeightStream(seed, prefix + ".bn_mean").Uniform(oc, -0.2f, 0.2f);
  const std::vector<float> var =
      WeightStream(seed, prefix + ".bn_variance").Uniform(oc, 0.5f, 1.5f);
  std::vector<float> gamma =
      WeightStream(seed, prefix + ".bn_scale").Uniform(oc, c.gain_lo, c.gain_hi);
  // Batch norm divides by this same root, so the effective gain is exactly the drawn value between
  // gain_lo and gain_hi, whatever the variance.
  for (int o = 0; o < oc; ++o) gamma[o] *= std::sqrt(var[o] + kEpsilon);

  const std::vector<int64_t> filter_dims = {oc, icg, c.kernel, c.kernel};
  const bool fold = options_.fold_batch_norm;
  // Leaky relu is kept out of fusion and gets its own operator.
  const bool fuse =
      options_.fuse_activations && c.act != Act::kNone && c.act != Act::kLeakyRelu;
  if (fold) {
    std::vector<float> bias(oc);
    for (int o = 0; o < oc; ++o) {
      // Batch norm computes k * (conv - mean) + beta. Multiplying out gives filter w * k and bias
      // beta - mean * k: with k = 0.5, mean = 0.1 and beta = 0.1 the bias is 0.05.
      const float k = gamma[o] / std::sqrt(var[o] + kEpsilon);
      for (size_t i = 0; i < per_out; ++i) w[o * per_out + i] *= k;
      bias[o] = beta[o] - mean[o] * k;
    }
    Param(prefix + ".b", {oc}, bias);
  }
  // Stored only now because folding scales w in place.
  Param(prefix + ".w", filter_dims, w);

  // A layer with one channel in and out also has groups equal to both, but stays an ordinary
  // conv2d.
  const bool depthwise = c.groups == ic && c.groups == oc && c.groups > 1;
  const std::string& conv_out =
      Var(prefix + ".out", {s[0], oc, OutSize(ih, c.kernel, c.stride, c.padding),
                            OutSize(iw, c.kernel, c.stride, c.padding)});
  mw::OpDef& op = ArmOp(depthwise ? "depthwise_conv2d" : "conv2d")
                      .Input("Input", {in})
                      .Input("Filter", {prefix + ".w"})
                      .Output("Output", {conv_out})
                      .SetInts("strides", {c.stride, c.stride})
                      .SetInts("paddings", {c.padding, c.padding})
                      .SetInt("groups", c.groups)
                      .SetInts("dilations", {1, 1})
                      .SetString("padding_algorithm", "EXPLICIT")
                      .SetString("data_format", "NCHW");
  if (fold) op.Input("Bias", {prefix + ".b"});
  // Fusion needs folding as well: unfolded, the batch norm stands between the convolution and the
  // activation.
  if (fold && fuse) {
    op.SetBool("with_act", true).SetString("act_type", ActName(c.act));
    if (c.act == Act::kRelu6) op.SetFloat("fuse_brelu_threshold", 6.0f);
  }

  std::string out = conv_out;
  if (!fold) {
    Param(prefix + ".bn_scale", {oc}, gamma);
    Param(prefix + ".bn_bias", {oc}, beta);
    Param(prefix + ".bn_mean", {oc}, mean);
    Param(prefix + ".bn_variance", {oc}, var);
    out = Var(prefix + ".bn_out", shape(conv_out));
    // is_test makes the operator normalise with the stored mean and variance rather than those of
    // the batch, which is what the folded form assumes.
    ArmOp("batch_norm")
        .Input("X", {conv_out})
        .Input("Scale", {prefix + ".bn_scale"})
        .Input("Bias", {prefix + ".bn_bias"})
        .Input("Mean", {prefix + ".bn_mean"})
        .Input("Variance", {prefix + ".bn_variance"})
        .Output("Y", {out})
        .SetBool("is_test", true)
        .SetBool("use_global_stats", false)
        .SetFloat("epsilon", kEpsilon)
        .SetFloat("momentum", 0.9f)
        .SetString("data_layout", "NCHW");
  }
  // Covers the unfolded layers, the unfused ones and leaky relu; a fused activation must not be
  // applied again.
  if (c.act != Act::kNone && !(fold && fuse)) out = Activation(out, c.act);
  return out;
}

// Appends the operator only; the caller has already registered `out` with its shape. ceil_mode
// stays false so that the run-time size matches OutSize.
void NetBuilder::Pool(const std::string& in, const std::string& out, const char* type,
                      std::vector<int32_t> ksize, int stride, int padding, bool global,
                      bool adaptive) {
  ArmOp("pool2d")
      .Input("X", {in})
      .Output("Out", {out})
      .SetString("pooling_type", type)
      .SetInts("ksize", std::move(ksize))
      .SetBool("global_pooling", global)
      .SetInts("strides", {stride, stride})
      .SetInts("paddings", {padding, padding})
      .SetBool("exclusive", true)
      .SetBool("adaptive", adaptive)
      .SetBool("ceil_mode", false)
      .SetString("padding_algorithm", "EXPLICIT")
      .SetString("data_format", "NCHW");
}

std::string NetBuilder::MaxPool(const std::string& in, int kernel, int stride, int padding) {
  const std::vector<int64_t>& s = shape(in);
  const std::string& out =
      Var(in + ".pool", {s[0], s[1], OutSize(static_cast<int>(s[2]), kernel, stride, padding),
                         OutSize(static_cast<int>(s[3]), kernel, stride, padding)});
  Pool(in, out, "max", {kernel, kernel}, stride, padding, false, false);
  return out;
}

// The meaning of ksize depends on the mode. Adaptive pooling reads it as the output size, so it
// should be {1, 1} to fit the shape recorded here; otherwise global pooling is on and it holds the
// kernel, the size of the input map.
std::string NetBuilder::GlobalAvgPool(const std::string& in, bool adaptive,
                                      std::vector<int32_t> ksize) {
  const std::vector<int64_t>& s = shape(in);
  const std::string& out = Var(in + ".avg", {s[0], s[1], 1, 1});
  Pool(in, out, "avg", std::move(ksize), 1, 0, !adaptive, adaptive);
  return out;
}

// The shapes must be equal, with no broadcasting. The sum is named after x, so one variable can be
// the first operand only once.
std::string NetBuilder::Add(const std::string& x, const std::string& y, Act act) {
  CHECK(shape(x) == shape(y)) << "residual " << x << " + " << y << " of different shapes";
  const bool fuse = act != Act::kNone && options_.fuse_activations;
  const std::string& sum = Var(x + ".add", shape(x));
  ArmOp(fuse ? "fusion_elementwise_add_activation" : "elementwise_add")
      .Input("X", {x})
      .Input("Y", {y})
      .Output("Out", {sum})
      .SetInt("axis", -1);
  if (fuse) {
    // The last operator is the addition just appended; a row added in between would receive the
    // attribute instead.
    block_->ops.back().SetString("act_type", ActName(act));
    return sum;
  }
  return act == Act::kNone ? sum : Activation(sum, act);
}

// The output takes the shape of x, and y isn't looked up, which lets y be a Constant. `axis` is
// the dimension of x where y's dimensions begin: {3} at axis 1 applies one value per channel.
std::string NetBuilder::Binary(const char* type, const std::string& x, const std::string& y,
                               int axis, const char* suffix) {
  const std::string& out = Var(x + suffix, shape(x));
  ArmOp(type).Input("X", {x}).Input("Y", {y}).Output("Out", {out}).SetInt("axis", axis);
  return out;
}

std::string NetBuilder::Sub(const std::string& x, const std::string& y, int axis) {
  return Binary("elementwise_sub", x, y, axis, ".sub");
}

std::string NetBuilder::Div(const std::string& x, const std::string& y, int axis) {
  return Binary("elementwise_div", x, y, axis, ".div");
}

std::string NetBuilder::Constant(const std::string& name, std::vector<int64_t> dims,
                                 const std::vector<float>& values) {
  Param(name, std::move(dims), values);
  return name;
}

// pad3d pads the last three dimensions of a five-dimensional tensor, so the channels are moved
// into the depth place by inserting a unit dimension. Adding 4 to {1, 24, 64, 64} goes through {1,
// 1, 24, 64, 64} and {1, 1, 28, 64, 64} to {1, 28, 64, 64}.
std::string NetBuilder::PadChannels(const std::string& in, int extra) {
  const std::vector<int64_t> s = shape(in);
  const int32_t c = static_cast<int32_t>(s[1]), h = static_cast<int32_t>(s[2]);
  const int32_t w = static_cast<int32_t>(s[3]);
  const std::string volume = Reshape(in, {0, 1, c, h, w});
  const std::string& padded = Var(in + ".pad", {s[0], 1, c + extra, h, w});
  block_->AddOp("pad3d")
      .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW))
      .Input("X", {volume})
      .Output("Out", {padded})
      .SetInts("paddings", {0, 0, 0, 0, 0, extra})
      .SetString("mode", "constant")
      .SetFloat("value", 0.0f)
      .SetString("data_format", "NCDHW");
  return Reshape(padded, {0, c + extra, h, w});
}

// Keeps the first dimension and multiplies the others together: {1, 256, 7, 7} becomes {1, 12544}.
// XShape records the input shape behind a leading 0. The attribute that differs between the
// operators is left to the caller, who sets it on the last row of the block.
std::string NetBuilder::ToMatrix(const std::string& type, const std::string& in,
                                 const std::string& suffix) {
  const std::vector<int64_t>& s = shape(in);
  int64_t inner = 1;
  for (size_t i = 1; i < s.size(); ++i) inner *= s[i];
  const std::string& out = Var(in + suffix, {s[0], inner});
  std::vector<int64_t> xshape = {0};
  xshape.insert(xshape.end(), s.begin(), s.end());
  const std::string& xs = Var(in + suffix + "_xshape", xshape);
  HostOp(type).Input("X", {in}).Output("Out", {out}).Output("XShape", {xs});
  return out;
}

std::string NetBuilder::Flatten(const std::string& in) {
  const std::string out = ToMatrix("flatten2", in, ".flat");
  block_->ops.back().SetInt("axis", 1);
  return out;
}

std::string NetBuilder::Reshape(const std::string& in) {
  const std::string out = ToMatrix("reshape2", in, ".reshape");
  // 0 keeps the batch dimension and -1 takes all the rest, matching the shape ToMatrix recorded.
  block_->ops.back().SetInts("shape", {0, -1});
  return out;
}

std::string NetBuilder::Fc(const std::string& in, const std::string& prefix, int out_features) {
  const std::vector<int64_t>& s = shape(in);
  // in_num_col_dims = 1 makes fc treat everything after the batch as one row, so the weight matrix
  // needs the product of those dimensions, whether or not the input was flattened.
  int64_t k = 1;
  for (size_t i = 1; i < s.size(); ++i) k *= s[i];
  // Logits of a few units: the softmax neither saturates nor flattens.
  const float bound = 5.0f * std::sqrt(3.0f / static_cast<float>(k));
  Param(prefix + ".w", {k, out_features},
        WeightStream(options_.seed, prefix + ".w").Uniform(k * out_features, -bound, bound));
  Param(prefix + ".b", {out_features},
        WeightStream(options_.seed, prefix + ".b").Uniform(out_features, -0.1f, 0.1f));
  const std::string& out = Var(prefix + ".out", {s[0], out_features});
  ArmOp("fc")
      .Input("Input", {in})
      .Input("W", {prefix + ".w"})
      .Input("Bias", {prefix + ".b"})
      .Output("Out", {out})
      .SetInt("in_num_col_dims", 1);
  return out;
}

// The output name is fixed, so this form can be used once per network; the overload with a name
// allows several.
std::string NetBuilder::Softmax(const std::string& in) {
  const std::string& out = Var("probabilities", shape(in));
  ArmOp("softmax").Input("X", {in}).Output("Out", {out}).SetInt("axis", -1);
  return out;
}

Network NetBuilder::Finish(const std::string& out) {
  return Finish(std::vector<std::string>{out});
}

Network NetBuilder::Finish(const std::vector<std::string>& outs) {
  for (const std::string& out : outs) {
    // The number of outputs so far is the fetch column, so results come back in the order given.
    block_->AddFetch(out, static_cast<int32_t>(net_.outputs.size()))
        .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
    net_.outputs.push_back(out);
  }
  // net_ is a member, so the return needs an explicit move; the builder is spent afterwards.
  return std::move(net_);
}

std::string NetBuilder::Softmax(const std::string& in, int axis, const std::string& out) {
  const std::string& y = Var(out, shape(in));
  ArmOp("softmax").Input("X", {in}).Output("Out", {y}).SetInt("axis", axis);
  return y;
}

// A convolution with stride 1 and one group, without batch norm or activation, whose bias comes
// from the caller. `gain` widens the weights: at 1 and a 1 x 1 kernel on 88 channels the bound is
// sqrt(3 / 88), about 0.18.
std::string NetBuilder::Conv(const std::string& in, const std::string& prefix, int oc,
                             int kernel, int padding, float gain,
                             const std::vector<float>& bias) {
  const std::vector<int64_t>& s = shape(in);
  const int ic = static_cast<int>(s[1]);
  const int fan_in = ic * kernel * kernel;
  CHECK_EQ(bias.size(), static_cast<size_t>(oc)) << prefix;
  const float bound = gain * WeightBound(fan_in, Act::kNone);
  Param(prefix + ".w", {oc, ic, kernel, kernel},
        WeightStream(options_.seed, prefix + ".w")
            .Uniform(static_cast<size_t>(oc) * fan_in, -bound, bound));
  Param(prefix + ".b", {oc}, bias);
  const std::string& out =
      Var(prefix + ".out", {s[0], oc, OutSize(static_cast<int>(s[2]), kernel, 1, padding),
                            OutSize(static_cast<int>(s[3]), kernel, 1, padding)});
  ArmOp("conv2d")
      .Input("Input", {in})
      .Input("Filter", {prefix + ".w"})
      .Input("Bias", {prefix + ".b"})
      .Output("Output", {out})
      .SetInts("strides", {1, 1})
      .SetInts("paddings", {padding, padding})
      .SetInt("groups", 1)
      .SetInts("dilations", {1, 1})
      .SetString("padding_algorithm", "EXPLICIT")
      .SetString("data_format", "NCHW");
  return out;
}

// Output dimension i is input dimension axis[i], so {0, 2, 3, 1} turns {1, 32, 16, 16} into {1,
// 16, 16, 32}. The batch should stay first, since Var declares that dimension as free.
std::string NetBuilder::Transpose(const std::string& in, const std::vector<int32_t>& axis) {
  const std::vector<int64_t>& s = shape(in);
  std::vector<int64_t> t;
  for (int32_t a : axis) t.push_back(s[a]);
  const std::string& out = Var(in + ".t", t);
  std::vector<int64_t> xshape = {0};
  xshape.insert(xshape.end(), s.begin(), s.end());
  const std::string& xs = Var(in + ".t_xshape", xshape);
  ArmOp("transpose2")
      .Input("X", {in})
      .Output("Out", {out})
      .Output("XShape", {xs})
      .SetInts("axis", axis);
  return out;
}

// In `target`, 0 copies the input dimension at the same position and -1 stands for whatever is
// left. {1, 16, 16, 32} with {0, -1, 16} has 8192 elements, 16 of them accounted for, so the
// middle becomes 512. Give at most one -1, as only the last is worked out.
std::string NetBuilder::Reshape(const std::string& in, const std::vector<int32_t>& target) {
  const std::vector<int64_t>& s = shape(in);
  int64_t total = 1, known = 1;
  for (int64_t d : s) total *= d;
  std::vector<int64_t> t;
  int unknown = -1;
  for (size_t i = 0; i < target.size(); ++i) {
    // at() throws if a 0 stands beyond the rank of the input.
    const int64_t d = target[i] == 0 ? s.at(i) : target[i];
    if (d == -1) unknown = static_cast<int>(i);
    else known *= d;
    t.push_back(d);
  }
  if (unknown >= 0) t[unknown] = total / known;
  const std::string out = ToMatrix("reshape2", in, ".r");
  // ToMatrix recorded a two-dimensional shape; later layers size themselves from this entry, so it
  // is replaced by the real one.
  net_.shapes[out] = t;
  // The operator gets the target with its 0 and -1 unresolved, which keeps the batch size open at
  // run time.
  block_->ops.back().SetInts("shape", target);
  return out;
}

// Sums the sizes along `axis`, so {1, 512, 16} and {1, 384, 16} give {1, 896, 16}. The other
// dimensions are taken from the first input and not compared, and an empty list throws at at(0).
std::string NetBuilder::Concat(const std::vector<std::string>& ins, int axis,
                               const std::string& out) {
  std::vector<int64_t> s = shape(ins.at(0));
  s[axis] = 0;
  for (const std::string& in : ins) s[axis] += shape(in)[axis];
  const std::string& y = Var(out, s);
  ArmOp("concat").Input("X", ins).Output("Out", {y}).SetInt("axis", axis);
  return y;
}

std::pair<std::string, std::string> NetBuilder::PriorBox(const std::string& feature,
                                                         const std::string& image,
                                                         const std::string& prefix,
                                                         const PriorBoxSpec& spec) {
  const std::vector<int64_t>& f = shape(feature);
  // The ratios are taken to be distinct and none 1.
  const size_t ratios = 1 + spec.aspect_ratios.size() * (spec.flip ? 2 : 1);
  // Each min size gets one box of ratio 1 and one per further ratio, doubled by flip; each max
  // size adds one more. One min size, one max size and ratios {2, 3} with flip give 5 * 1 + 1 = 6
  // boxes per cell.
  const int64_t p =
      static_cast<int64_t>(ratios * spec.min_sizes.size() + spec.max_sizes.size());
  const std::string& boxes = Var(prefix + ".boxes", {f[2], f[3], p, 4});
  const std::string& vars = Var(prefix + ".variances", {f[2], f[3], p, 4});
  block_->AddOp("prior_box")
      .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW))
      .Input("Input", {feature})
      .Input("Image", {image})
      .Output("Boxes", {boxes})
      .Output("Variances", {vars})
      .SetFloats("min_sizes", spec.min_sizes)
      .SetFloats("max_sizes", spec.max_sizes)
      .SetFloats("aspect_ratios", spec.aspect_ratios)
      .SetFloats("variances", spec.variances)
      .SetBool("flip", spec.flip)
      .SetBool("clip", spec.clip)
      .SetFloat("step_w", 0.0f)
      .SetFloat("step_h", 0.0f)
      .SetFloat("offset", 0.5f);
  return {boxes, vars};
}

// `host` only chooses the kernel; the inputs, attributes and output shape are the same either way.
std::string NetBuilder::DecodeBoxes(const std::string& prior, const std::string& prior_var,
                                    const std::string& target, bool host) {
  const std::string& out = Var(target + ".decoded", shape(target));
  mw::OpDef& op = host ? block_->AddOp("box_coder").KernelType("def", TARGET(kHost),
                                                                PRECISION(kFloat),
                                                                DATALAYOUT(kNCHW))
                       : ArmOp("box_coder");
  op.Input("PriorBox", {prior})
      .Input("PriorBoxVar", {prior_var})
      .Input("TargetBox", {target})
      .Output("OutputBox", {out})
      .SetString("code_type", "decode_center_size")
      .SetBool("box_normalized", true)
      .SetInt("axis", 0);
  return out;
}

std::string NetBuilder::MulticlassNms(const std::string& boxes, const std::string& scores,
                                      const NmsSpec& spec) {
  // The number of detections is known only at run time, so the 1 is a nominal count; the six
  // columns are label, score and four box coordinates. The fixed name allows one such layer per
  // network.
  const std::string& out = Var("detections", {1, 6});
  block_->AddOp("multiclass_nms")
      .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW))
      .Input("BBoxes", {boxes})
      .Input("Scores", {scores})
      .Output("Out", {out})
      .SetInt("background_label", spec.background_label)
      .SetFloat("score_threshold", spec.score_threshold)
      .SetInt("nms_top_k", spec.nms_top_k)
      .SetFloat("nms_threshold", spec.nms_threshold)
      .SetFloat("nms_eta", spec.nms_eta)
      .SetInt("keep_top_k", spec.keep_top_k)
      .SetBool("normalized", true);
  return out;
}

// Chains the stages, each block being two 3 x 3 convolutions plus a shortcut. The first block of
// every stage but the first halves the map.
std::string ResidualStages(NetBuilder* b, std::string x, const std::vector<Stage>& stages) {
  for (size_t stage = 0; stage < stages.size(); ++stage) {
    const int out = stages[stage].channels;
    for (int blk = 0; blk < stages[stage].blocks; ++blk) {
      const std::string name = "layer" + std::to_string(stage + 1) + "." + std::to_string(blk);
      const int stride = stage > 0 && blk == 0 ? 2 : 1;
      std::string shortcut = x;
      // The shortcut can be x itself only if the block changes neither map size nor channels.
      // Otherwise a 1 x 1 convolution with the same stride adapts it; its size matches the 3 x 3
      // branch for odd maps too, 7 giving 4 in both.
      if (stride != 1 || b->channels(x) != out) {
        shortcut = b->ConvBn(x, name + ".downsample", {out, 1, stride, 0, 1, Act::kNone});
      }
      std::string y = b->ConvBn(x, name + ".conv1", {out, 3, stride, 1, 1, Act::kRelu});
      ConvSpec second{out, 3, 1, 1, 1, Act::kNone};
      // Low gains on the last layer of the branch keep the sums from growing quickly over many
      // blocks.
      second.gain_lo = 0.2f, second.gain_hi = 0.5f;
      y = b->ConvBn(y, name + ".conv2", second);
      x = b->Add(y, shortcut, Act::kRelu);
    }
  }
  return x;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
