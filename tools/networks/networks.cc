/*
 * Builds complete classification and detection networks as one-block programs with generated
 * weights, and lists them by name. Each network function creates a NetBuilder, passes the name of
 * the latest variable from layer to layer, and ends with Finish, which yields the Network. The
 * tables pair names with such functions, and FindNetwork searches them in turn. SingleOpNetwork
 * works on a finished Network and cuts one operator out as a small network of its own, using
 * block() and FindParam to tell weights from fed inputs.
 */
#include "tools/networks/networks.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "tools/networks/net_builder.h"
#include "tools/networks/quantise.h"
#include "tools/networks/weights.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

const mw::BlockDef& Network::block() const {
  CHECK_EQ(program.blocks_size(), 1u);
  return program.block(0);
}

// A linear search; the pointer goes into `params` and is invalid once that vector grows. Null
// means the name is no parameter, which SingleOpNetwork takes as a variable to feed.
const mw::ParamDef* Network::FindParam(const std::string& name) const {
  for (const mw::ParamDef& p : params) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::string Network::ToBytes() const {
  mw::ContainerWriter writer(2);
  writer.set_program(program);
  for (const mw::ParamDef& p : params) writer.AddParam(p);
  return writer.ToBytes();
}

namespace {

// Truncates, then keeps at least one channel: 32 at width 0.3 gives 9, and 64 at width 0.01 gives
// 1 rather than 0.
int Scaled(int channels, float width) {
  return std::max(1, static_cast<int>(static_cast<float>(channels) * width));
}

// The channel rounding of inverted-residual networks: the nearest multiple
// of `divisor`, never below it and never more than 10 % below the value.
int MakeDivisible(float v, int divisor) {
  // The cast makes the division an integer one. With divisor 8, 11.2 becomes 15, then 8; that is
  // below 0.9 * 11.2 = 10.08, so the next line raises it to 16.
  int r = std::max(divisor, static_cast<int>(v + divisor / 2.0f) / divisor * divisor);
  if (static_cast<float>(r) < 0.9f * v) r += divisor;
  return r;
}

// The first layer's gain of the relu6 networks: later layers keep the size
// of the signal, and at this size one to two per cent of the relu6 values
// reach the clip.
constexpr float kReluSixGain = 5.0f;

// The convolutions of MobileNetV1 from the image: the first layer and
// thirteen depthwise separable blocks. The outputs of blocks 11 and 13 (19
// and 10 cells at 300 x 300) go to *taps when given.
std::string MobileNetV1Features(NetBuilder* b, const NetworkOptions& opt,
                                const std::string& image, std::vector<std::string>* taps) {
  ConvSpec first{Scaled(32, opt.width), 3, 2, 1, 1, Act::kRelu6};
  first.gain_lo = kReluSixGain, first.gain_hi = 1.2f * kReluSixGain;
  std::string x = b->ConvBn(image, "conv1", first);
  struct Block {
    int out, stride;
  };
  const Block blocks[] = {{64, 1},  {128, 2}, {128, 1}, {256, 2}, {256, 1},  {512, 2}, {512, 1},
                          {512, 1}, {512, 1}, {512, 1}, {512, 1}, {1024, 2}, {1024, 1}};
  int i = 0;
  for (const Block& blk : blocks) {
    ++i;
    // Read from the variable, not the table, so it is the scaled width; as both output count and
    // group count it makes the 3x3 convolution depthwise.
    const int in = b->channels(x);
    x = b->ConvBn(x, "dw" + std::to_string(i), {in, 3, blk.stride, 1, in, Act::kRelu6});
    x = b->ConvBn(x, "pw" + std::to_string(i),
                  {Scaled(blk.out, opt.width), 1, 1, 0, 1, Act::kRelu6});
    if (taps != nullptr && (i == 11 || i == 13)) taps->push_back(x);
  }
  return x;
}

// The class head's bias, [priors per cell][classes]: the background well
// ahead; of the other classes a few per cent (none on the first map)
// clearly above the score threshold for the boxes of their slot, the rest
// clearly below, so that the scores keep away from the threshold.
std::vector<float> ConfidenceBias(uint64_t seed, const std::string& head, bool active, int priors,
                                  int classes) {
  // The stream depends on the seed and head name, and values are drawn in loop order, so
  // reordering the loops or adding a draw changes the biases that follow.
  WeightStream w(seed, head + ".conf.b");
  std::vector<float> bias(static_cast<size_t>(priors) * classes);
  for (int k = 0; k < priors; ++k) {
    // Class c of prior k sits at k * classes + c, the order in which MobileNetSsd's transpose and
    // reshape split the channels again.
    bias[k * classes] = 5.5f;
    for (int c = 1; c < classes; ++c) {
      const bool on = active && w.Uniform(0.0f, 1.0f) < 0.03f;
      // Relative to the background, a raised class scores exp(1 - 5.5) = 0.011 to exp(2.5 - 5.5) =
      // 0.050 from the bias alone, any other at most exp(-1 - 5.5) = 0.0015; NmsSpec's default
      // threshold is 0.01.
      bias[k * classes + c] = on ? w.Uniform(1.0f, 2.5f) : w.Uniform(-2.0f, -1.0f);
    }
  }
  return bias;
}

}  // namespace

Network MobileNetV1(const NetworkOptions& opt) {
  NetBuilder b("mobilenet_v1", opt);
  std::string x = MobileNetV1Features(&b, opt, b.Image(3), nullptr);
  const std::vector<int64_t>& s = b.shape(x);
  // The window is the final map's own height and width, 7 x 7 for a 224 input.
  x = b.GlobalAvgPool(x, /*adaptive=*/false,
                      {static_cast<int32_t>(s[2]), static_cast<int32_t>(s[3])});
  x = b.Flatten(x);
  return b.Finish(b.Softmax(b.Fc(x, "fc", opt.num_classes)));
}

Network MobileNetV2(const NetworkOptions& opt, int divisor) {
  NetBuilder b("mobilenet_v2", opt);
  ConvSpec first{MakeDivisible(32 * opt.width, divisor), 3, 2, 1, 1, Act::kRelu6};
  first.gain_lo = kReluSixGain, first.gain_hi = 1.2f * kReluSixGain;
  std::string x = b.ConvBn(b.Image(3), "conv1", first);
  struct Stage {
    int expand, out, repeat, stride;
  };
  const Stage stages[] = {{1, 16, 1, 1},  {6, 24, 2, 2},  {6, 32, 3, 2}, {6, 64, 4, 2},
                          {6, 96, 3, 1},  {6, 160, 3, 2}, {6, 320, 1, 1}};
  int i = 0;
  for (const Stage& st : stages) {
    const int out = MakeDivisible(st.out * opt.width, divisor);
    for (int r = 0; r < st.repeat; ++r) {
      // Blocks are numbered across stages, block1 to block17, so weight names stay unique.
      const std::string name = "block" + std::to_string(++i);
      const int stride = r == 0 ? st.stride : 1;
      const int in = b.channels(x);
      // Compares rounded widths, so a narrow network can get a shortcut where the full one has
      // none: at width 0.1 and divisor 8, conv1 and the first stage both have 8 channels.
      const bool residual = stride == 1 && in == out;
      const int hidden = static_cast<int>(std::lround(static_cast<double>(in) * st.expand));
      std::string y = x;
      // Without expansion `hidden` equals `in`, so the depthwise layer can take x directly.
      if (st.expand != 1) y = b.ConvBn(y, name + ".expand", {hidden, 1, 1, 0, 1, Act::kRelu6});
      y = b.ConvBn(y, name + ".dw", {hidden, 3, stride, 1, hidden, Act::kRelu6});
      ConvSpec project{out, 1, 1, 0, 1, Act::kNone};
      if (residual) project.gain_lo = 0.2f, project.gain_hi = 0.5f;
      y = b.ConvBn(y, name + ".project", project);
      x = residual ? b.Add(x, y, Act::kNone) : y;
    }
  }
  // Widths below 1 leave the last layer at 1280 channels; only larger ones scale it, as 1.4 to
  // 1792.
  const int last = MakeDivisible(1280 * std::max(1.0f, opt.width), divisor);
  x = b.ConvBn(x, "conv_last", {last, 1, 1, 0, 1, Act::kRelu6});
  x = b.Reshape(b.GlobalAvgPool(x, /*adaptive=*/true, {1, 1}));
  return b.Finish(b.Softmax(b.Fc(x, "fc", opt.num_classes)));
}

Network ResNet18(const NetworkOptions& opt) {
  NetBuilder b("resnet18", opt);
  std::string x = b.ConvBn(b.Image(3), "conv1", {Scaled(64, opt.width), 7, 2, 3, 1, Act::kRelu});
  x = b.MaxPool(x, 3, 2, 1);
  std::vector<Stage> stages;
  for (int w : {64, 128, 256, 512}) stages.push_back({Scaled(w, opt.width), 2});
  x = ResidualStages(&b, x, stages);
  // The pooled map goes to Fc as it is, where MobileNetV1 flattens it first and MobileNetV2
  // reshapes it.
  x = b.GlobalAvgPool(x, /*adaptive=*/false, {1, 1});
  return b.Finish(b.Softmax(b.Fc(x, "fc", opt.num_classes)));
}

// `part` decides where the network is cut: kBackbone ends at the twelve head outputs, kPostprocess
// starts from them as fed variables, and otherwise both halves are joined. Either way `heads`
// holds loc at 2 * m and conf at 2 * m + 1.
Network MobileNetSsd(const NetworkOptions& opt, const SsdOptions& ssd) {
  NetBuilder b("mobilenet_ssd", opt);
  const int classes = opt.num_classes;
  const float scale = static_cast<float>(opt.input_size) / 300.0f;
  // Cells of each map at 300 x 300: 19, 10, 5, 3, 2, 1.
  const float min_sizes[] = {60, 105, 150, 195, 240, 285};
  // The first entry is not used, as map 0 gets no max size.
  const float max_sizes[] = {0, 150, 195, 240, 285, 300};
  // Must agree with the specs built below: one box of ratio 1, two for each further ratio and its
  // flip, one more for a max size. Ratio 2 alone gives 3; ratios 2 and 3 with a max size give 6.
  const int priors[] = {3, 6, 6, 6, 6, 6};

  std::string image;
  std::vector<std::string> heads;  // loc, conf of each map
  if (ssd.part != SsdOptions::Part::kPostprocess) {
    image = b.Image(3);
    std::vector<std::string> maps;
    std::string x = MobileNetV1Features(&b, opt, image, &maps);
    const int extras[][2] = {{256, 512}, {128, 256}, {128, 256}, {64, 128}};
    for (int e = 0; e < 4; ++e) {
      const std::string name = "extra" + std::to_string(e + 1);
      x = b.ConvBn(x, name + ".1x1", {Scaled(extras[e][0], opt.width), 1, 1, 0, 1, Act::kRelu6});
      x = b.ConvBn(x, name + ".3x3", {Scaled(extras[e][1], opt.width), 3, 2, 1, 1, Act::kRelu6});
      maps.push_back(x);
    }
    // Heads: boxes near their priors (small offsets), the background class
    // well ahead of the others.
    for (int m = 0; m < 6; ++m) {
      const std::string name = "head" + std::to_string(m);
      const int p = priors[m];
      heads.push_back(b.Conv(maps[m], name + ".loc", p * 4, 3, 1, 0.05f,
                             WeightStream(opt.seed, name + ".loc.b").Uniform(p * 4, -0.1f, 0.1f)));
      heads.push_back(b.Conv(maps[m], name + ".conf", p * classes, 3, 1, 0.1f,
                             ConfidenceBias(opt.seed, name, m > 0, p, classes)));
    }
    if (ssd.part == SsdOptions::Part::kBackbone) return b.Finish(heads);
  } else {
    // The head outputs of the whole network, fed.
    int size = (opt.input_size + 1) / 2;  // conv1
    // Repeats the strides of MobileNetV1Features and has to change with them, or the fed shapes no
    // longer match the backbone's outputs.
    const int strides[] = {1, 2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1};
    std::vector<int> cells;
    for (int i = 0; i < 13; ++i) {
      // A 3x3 window with padding 1. From 300, conv1 gives 150 and the blocks 75, 38, 19 and 10;
      // indices 10 and 12 are blocks 11 and 13, counted from 0 here.
      size = (size + 2 - 3) / strides[i] + 1;
      if (i == 10 || i == 12) cells.push_back(size);
    }
    // Each extra layer halves the map, rounding up: 10 gives 5, 3, 2, 1.
    for (int e = 0; e < 4; ++e) cells.push_back(size = (size + 2 - 3) / 2 + 1);
    for (int m = 0; m < 6; ++m) {
      const std::string name = "head" + std::to_string(m);
      for (const char* kind : {".loc.out", ".conf.out"}) {
        const int c = priors[m] * (kind[1] == 'l' ? 4 : classes);
        heads.push_back(b.Input(name + kind, {1, c, cells[m], cells[m]}));
      }
    }
    // Fed after the twelve heads, so at column 12, not 0 as in the whole network.
    image = b.Input("image", {1, 3, opt.input_size, opt.input_size});
  }

  std::vector<std::string> locs, confs, boxes, vars;
  for (int m = 0; m < 6; ++m) {
    const std::string& loc = heads[2 * m];
    const std::string& conf = heads[2 * m + 1];
    // Channels go last so that the reshape yields whole boxes in cell, then prior order, matching
    // prior_box's [H, W, P, 4]. Reshaping NCHW directly would mix values of different cells.
    locs.push_back(b.Reshape(b.Transpose(loc, {0, 2, 3, 1}), {0, -1, 4}));
    confs.push_back(b.Reshape(b.Transpose(conf, {0, 2, 3, 1}), {0, -1, classes}));
    PriorBoxSpec spec;
    spec.min_sizes = {min_sizes[m] * scale};
    if (m > 0) spec.max_sizes = {max_sizes[m] * scale};
    spec.aspect_ratios = m == 0 ? std::vector<float>{2} : std::vector<float>{2, 3};
    const auto pv = b.PriorBox(loc, image, "prior" + std::to_string(m), spec);
    boxes.push_back(b.Reshape(pv.first, {-1, 4}));
    vars.push_back(b.Reshape(pv.second, {-1, 4}));
  }
  const std::string loc = b.Concat(locs, 1, "mbox_loc");
  const std::string conf = b.Concat(confs, 1, "mbox_conf");
  // Priors have no batch axis, hence axis 0 where the heads use 1. All four lists must keep the
  // same map order for rows to correspond; at 300 x 300 they hold 1917 boxes.
  const std::string prior = b.Concat(boxes, 0, "mbox_priors");
  const std::string prior_var = b.Concat(vars, 0, "mbox_prior_variances");
  // Softmax runs over the classes while they are still the last axis; the transpose then gives the
  // [N, C, M] the NMS takes.
  const std::string scores = b.Transpose(b.Softmax(conf, 2, "mbox_conf_softmax"), {0, 2, 1});
  const std::string decoded = b.DecodeBoxes(prior, prior_var, loc, ssd.host_box_coder);
  return b.Finish(b.MulticlassNms(decoded, scores, NmsSpec()));
}

namespace {

// The table calls its functions with the options alone, and a function pointer carries no default
// arguments, so this supplies the default divisor.
Network BuildMobileNetV2(const NetworkOptions& opt) { return MobileNetV2(opt); }

}  // namespace

// Built once on the first call and kept until the program ends, so pointers to entries from
// FindNetwork stay valid.
const std::vector<NetworkEntry>& Networks() {
  static const std::vector<NetworkEntry> entries = {
      {"mobilenet_v1", "MobileNetV1: depthwise separable convolutions, relu6", MobileNetV1},
      {"mobilenet_v2", "MobileNetV2: inverted residuals, linear bottlenecks, relu6",
       BuildMobileNetV2},
      {"resnet18", "ResNet-18: 3x3 residual blocks, max pool, relu", ResNet18},
  };
  return entries;
}

const std::vector<NetworkEntry>& Int8Networks() {
  static const std::vector<NetworkEntry> entries = {
      {"mobilenet_v1_int8", "MobileNetV1 in int8: calibrated scales, per-channel weights",
       MobileNetV1Int8},
      {"resnet18_int8", "ResNet-18 in int8: calibrated scales, per-channel weights",
       ResNet18Int8},
  };
  return entries;
}

const std::vector<NetworkEntry>& FaceNetworks() {
  // These networks differ in input size, so each entry carries its own options. For the embedding,
  // num_classes is the length of the output, 128.
  auto sized = [](int size, int classes) {
    NetworkOptions o;
    o.input_size = size;
    o.num_classes = classes;
    return o;
  };
  static const std::vector<NetworkEntry> entries = {
      {"blazeface", "BlazeFace-style detector: 5x5 depthwise blocks, max-pooled padded shortcuts",
       BlazeFace, sized(128, 1)},
      {"yolo_face", "tiny-YOLO-style face detector: normalised input, 3x3 and depthwise blocks",
       YoloFace, sized(416, 1)},
      {"resnet34_face", "ResNet-34-style face embedding: 3x3 residual blocks, 128 values",
       ResNet34Face, sized(150, 128)},
  };
  return entries;
}

const NetworkEntry* FindNetwork(const std::string& name) {
  for (const auto* list : {&Networks(), &Int8Networks(), &FaceNetworks()}) {
    for (const NetworkEntry& e : *list) {
      if (name == e.name) return &e;
    }
  }
  return nullptr;
}

// Weights are copied along with the operator; its other inputs become feeds with the shapes they
// had in `net`. The name joins network, type and index, as in "resnet18.relu.2".
Network SingleOpNetwork(const Network& net, size_t op_index) {
  const mw::BlockDef& src = net.block();
  CHECK_LT(op_index, src.ops.size());
  const mw::OpDef& op = src.ops[op_index];
  auto declared = [&](const std::string& name) -> const mw::VarDef& {
    for (const mw::VarDef& v : src.vars) {
      if (v.name == name) return v;
    }
    LOG(FATAL) << "no variable " << name;
    return src.vars.front();
  };

  Network one;
  one.name = net.name + "." + op.type + "." + std::to_string(op_index);
  mw::BlockDef& b = one.program.AddBlock();
  b.AddFeedFetchVars();
  std::set<std::string> seen;
  for (const mw::OpVarDef& in : op.inputs) {
    for (const std::string& arg : in.arguments.value_or(std::vector<std::string>{})) {
      // An operator may name a variable twice, as in x + x; it is declared and fed once.
      if (!seen.insert(arg).second) continue;
      b.vars.push_back(declared(arg));
      if (const mw::ParamDef* p = net.FindParam(arg)) {
        one.params.push_back(*p);
        continue;
      }
      b.AddFeed(arg, static_cast<int32_t>(one.inputs.size()))
          .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
      one.inputs.push_back(arg);
      one.shapes[arg] = net.shapes.at(arg);
    }
  }
  for (const mw::OpVarDef& out : op.outputs) {
    for (const std::string& arg : out.arguments.value_or(std::vector<std::string>{})) {
      // `seen` still holds the inputs, so an output written in place over one is not declared
      // again.
      if (!seen.insert(arg).second) continue;
      b.vars.push_back(declared(arg));
      one.shapes[arg] = net.shapes.at(arg);
    }
  }
  b.ops.push_back(op);
  // Only the first argument of the first output is fetched, so that one must exist; further
  // outputs are declared but not fetched.
  const std::string& fetched = op.outputs.at(0).arguments.value().at(0);
  b.AddFetch(fetched, 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  one.outputs.push_back(fetched);
  return one;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
