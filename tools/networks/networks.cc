#include "tools/networks/networks.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "tools/networks/net_builder.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

const mw::BlockDef& Network::block() const {
  CHECK_EQ(program.blocks_size(), 1u);
  return program.block(0);
}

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

int Scaled(int channels, float width) {
  return std::max(1, static_cast<int>(static_cast<float>(channels) * width));
}

// The channel rounding of inverted-residual networks: the nearest multiple
// of `divisor`, never below it and never more than 10 % below the value.
int MakeDivisible(float v, int divisor) {
  int r = std::max(divisor, static_cast<int>(v + divisor / 2.0f) / divisor * divisor);
  if (static_cast<float>(r) < 0.9f * v) r += divisor;
  return r;
}

// The first layer's gain of the relu6 networks: later layers keep the size
// of the signal, and at this size one to two per cent of the relu6 values
// reach the clip.
constexpr float kReluSixGain = 5.0f;

}  // namespace

Network MobileNetV1(const NetworkOptions& opt) {
  NetBuilder b("mobilenet_v1", opt);
  ConvSpec first{Scaled(32, opt.width), 3, 2, 1, 1, Act::kRelu6};
  first.gain_lo = kReluSixGain, first.gain_hi = 1.2f * kReluSixGain;
  std::string x = b.ConvBn(b.Image(3), "conv1", first);
  struct Block {
    int out, stride;
  };
  const Block blocks[] = {{64, 1},  {128, 2}, {128, 1}, {256, 2}, {256, 1},  {512, 2}, {512, 1},
                          {512, 1}, {512, 1}, {512, 1}, {512, 1}, {1024, 2}, {1024, 1}};
  int i = 0;
  for (const Block& blk : blocks) {
    ++i;
    const int in = b.channels(x);
    x = b.ConvBn(x, "dw" + std::to_string(i), {in, 3, blk.stride, 1, in, Act::kRelu6});
    x = b.ConvBn(x, "pw" + std::to_string(i), {Scaled(blk.out, opt.width), 1, 1, 0, 1, Act::kRelu6});
  }
  const std::vector<int64_t>& s = b.shape(x);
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
      const std::string name = "block" + std::to_string(++i);
      const int stride = r == 0 ? st.stride : 1;
      const int in = b.channels(x);
      const bool residual = stride == 1 && in == out;
      const int hidden = static_cast<int>(std::lround(static_cast<double>(in) * st.expand));
      std::string y = x;
      if (st.expand != 1) y = b.ConvBn(y, name + ".expand", {hidden, 1, 1, 0, 1, Act::kRelu6});
      y = b.ConvBn(y, name + ".dw", {hidden, 3, stride, 1, hidden, Act::kRelu6});
      ConvSpec project{out, 1, 1, 0, 1, Act::kNone};
      if (residual) project.gain_lo = 0.2f, project.gain_hi = 0.5f;
      y = b.ConvBn(y, name + ".project", project);
      x = residual ? b.Add(x, y, Act::kNone) : y;
    }
  }
  const int last = MakeDivisible(1280 * std::max(1.0f, opt.width), divisor);
  x = b.ConvBn(x, "conv_last", {last, 1, 1, 0, 1, Act::kRelu6});
  x = b.Reshape(b.GlobalAvgPool(x, /*adaptive=*/true, {1, 1}));
  return b.Finish(b.Softmax(b.Fc(x, "fc", opt.num_classes)));
}

Network ResNet18(const NetworkOptions& opt) {
  NetBuilder b("resnet18", opt);
  std::string x = b.ConvBn(b.Image(3), "conv1", {Scaled(64, opt.width), 7, 2, 3, 1, Act::kRelu});
  x = b.MaxPool(x, 3, 2, 1);
  const int widths[] = {64, 128, 256, 512};
  for (int stage = 0; stage < 4; ++stage) {
    const int out = Scaled(widths[stage], opt.width);
    for (int blk = 0; blk < 2; ++blk) {
      const std::string name = "layer" + std::to_string(stage + 1) + "." + std::to_string(blk);
      const int stride = stage > 0 && blk == 0 ? 2 : 1;
      std::string shortcut = x;
      if (stride != 1 || b.channels(x) != out) {
        shortcut = b.ConvBn(x, name + ".downsample", {out, 1, stride, 0, 1, Act::kNone});
      }
      std::string y = b.ConvBn(x, name + ".conv1", {out, 3, stride, 1, 1, Act::kRelu});
      ConvSpec second{out, 3, 1, 1, 1, Act::kNone};
      second.gain_lo = 0.2f, second.gain_hi = 0.5f;
      y = b.ConvBn(y, name + ".conv2", second);
      x = b.Add(y, shortcut, Act::kRelu);
    }
  }
  x = b.GlobalAvgPool(x, /*adaptive=*/false, {1, 1});
  return b.Finish(b.Softmax(b.Fc(x, "fc", opt.num_classes)));
}

namespace {

Network BuildMobileNetV2(const NetworkOptions& opt) { return MobileNetV2(opt); }

}  // namespace

const std::vector<NetworkEntry>& Networks() {
  static const std::vector<NetworkEntry> entries = {
      {"mobilenet_v1", "MobileNetV1: depthwise separable convolutions, relu6", MobileNetV1},
      {"mobilenet_v2", "MobileNetV2: inverted residuals, linear bottlenecks, relu6",
       BuildMobileNetV2},
      {"resnet18", "ResNet-18: 3x3 residual blocks, max pool, relu", ResNet18},
  };
  return entries;
}

const NetworkEntry* FindNetwork(const std::string& name) {
  for (const NetworkEntry& e : Networks()) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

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
      if (!seen.insert(arg).second) continue;
      b.vars.push_back(declared(arg));
      one.shapes[arg] = net.shapes.at(arg);
    }
  }
  b.ops.push_back(op);
  const std::string& fetched = op.outputs.at(0).arguments.value().at(0);
  b.AddFetch(fetched, 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  one.outputs.push_back(fetched);
  return one;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
