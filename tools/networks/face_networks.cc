// The face networks of networks.h.
#include <algorithm>
#include <string>
#include <vector>

#include "tools/networks/net_builder.h"
#include "tools/networks/networks.h"
#include "tools/networks/weights.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace networks {

namespace {

// The product is truncated, not rounded, and held at 1 so that a small width can't leave a layer
// without channels: Scaled(28, 0.3) is 8 and Scaled(24, 0.01) is 1.
int Scaled(int channels, float width) {
  return std::max(1, static_cast<int>(static_cast<float>(channels) * width));
}

// A 1x1 head with a small bias, transposed to {N, cells x anchors, values}.
std::string Head(NetBuilder* b, const std::string& map, const std::string& name, int anchors,
                 int values) {
  // Conv checks that the bias has one entry per output channel, so its length must stay anchors *
  // values.
  const uint64_t seed = b->options().seed;
  const std::string out =
      b->Conv(map, name, anchors * values, 1, 0, 1.0f,
              WeightStream(seed, name + ".b").Uniform(anchors * values, -0.1f, 0.1f));
  // Moving the channels last puts the values of one anchor side by side before the reshape: 2
  // anchors of 16 values on a 16 x 16 map go from {1, 32, 16, 16} to {1, 16, 16, 32} to {1, 512,
  // 16}.
  return b->Reshape(b->Transpose(out, {0, 2, 3, 1}), {0, -1, values});
}

}  // namespace

Network BlazeFace(const NetworkOptions& opt) {
  NetBuilder b("blazeface", opt);
  std::string x = b.ConvBn(b.Image(3), "conv1", {Scaled(24, opt.width), 5, 2, 2, 1, Act::kRelu});
  struct Block {
    int out, stride;
  };
  const Block blocks[] = {{24, 1}, {28, 1}, {32, 2}, {36, 1}, {42, 1}, {48, 2},
                          {56, 1}, {64, 1}, {72, 1}, {80, 1}, {88, 1}, {96, 2},
                          {96, 1}, {96, 1}, {96, 1}, {96, 1}};
  std::vector<std::string> maps;
  int i = 0;
  for (const Block& blk : blocks) {
    const std::string name = "block" + std::to_string(++i);
    const int in = b.channels(x), out = Scaled(blk.out, opt.width);
    // Block 12 has stride 2, so x is saved before the block replaces it. An input of 128 gives 64
    // after conv1, 32 after block 3 and 16 after block 6.
    if (i == 12) maps.push_back(x);  // the 16 x 16 map
    std::string y = b.ConvBn(x, name + ".dw", {in, 5, blk.stride, 2, in, Act::kNone});
    ConvSpec project{out, 1, 1, 0, 1, Act::kNone};
    // The low gains keep the residual branch small beside the shortcut it is added to.
    project.gain_lo = 0.2f, project.gain_hi = 0.5f;
    y = b.ConvBn(y, name + ".project", project);
    // Pool and strided convolution agree on even map sizes (32 gives 16 both ways); on an odd size
    // they differ by one and the shape check in Add stops the build.
    std::string shortcut = blk.stride == 2 ? b.MaxPool(x, 2, 2, 0) : x;
    if (out > in) shortcut = b.PadChannels(shortcut, out - in);
    x = b.Add(y, shortcut, Act::kRelu);
  }
  maps.push_back(x);
  const int anchors[] = {2, 6};
  std::vector<std::string> boxes, scores;
  for (int m = 0; m < 2; ++m) {
    const std::string name = "head" + std::to_string(m);
    boxes.push_back(Head(&b, maps[m], name + ".boxes", anchors[m], 16));
    scores.push_back(Head(&b, maps[m], name + ".scores", anchors[m], 1));
  }
  // Both lists follow the order of maps, so row r of the boxes and row r of the scores belong to
  // the same anchor. An input of 128 gives 16 * 16 * 2 + 8 * 8 * 6 = 896 rows.
  return b.Finish({b.Concat(boxes, 1, "boxes"), b.Concat(scores, 1, "scores")});
}

Network YoloFace(const NetworkOptions& opt) {
  // Two pools before the loop and three inside it halve the map five times, hence 32.
  CHECK_EQ(opt.input_size % 32, 0) << "the input size is a multiple of 32";
  NetBuilder b("yolo_face", opt);
  const std::string image = b.Image(3);
  // Axis 1 lines the three means up with the channels of the image.
  std::string x = b.Sub(image, b.Constant("mean", {3}, {104.0f, 117.0f, 123.0f}), 1);
  x = b.Div(x, b.Constant("scale", {1}, {255.0f}), -1);
  const float gain = 255.0f / 64.0f;  // the normalised image is small
  ConvSpec first{Scaled(16, opt.width), 3, 1, 1, 1, Act::kLeakyRelu};
  first.gain_lo = gain, first.gain_hi = 1.2f * gain;
  x = b.MaxPool(b.ConvBn(x, "conv1", first), 2, 2, 0);
  x = b.MaxPool(b.ConvBn(x, "conv2", {Scaled(32, opt.width), 3, 1, 1, 1, Act::kLeakyRelu}), 2,
                2, 0);
  std::string map26;
  const int widths[] = {64, 128, 256, 512};
  for (int i = 0; i < 4; ++i) {
    const std::string name = "block" + std::to_string(i + 1);
    const int in = b.channels(x);
    x = b.ConvBn(x, name + ".dw", {in, 3, 1, 1, in, Act::kLeakyRelu});
    x = b.ConvBn(x, name + ".pw", {Scaled(widths[i], opt.width), 1, 1, 0, 1, Act::kLeakyRelu});
    // Saved before the third pool in the loop: with an input of 416 this map is 26 x 26 and the
    // final one 13 x 13.
    if (i == 2) map26 = x;
    if (i < 3) x = b.MaxPool(x, 2, 2, 0);
  }
  x = b.ConvBn(x, "conv3", {Scaled(128, opt.width), 1, 1, 0, 1, Act::kLeakyRelu});
  x = b.ConvBn(x, "conv4", {Scaled(256, opt.width), 3, 1, 1, 1, Act::kLeakyRelu});
  const std::string head26 = b.Conv(map26, "head26", 18, 1, 0, 1.0f,
                                    WeightStream(opt.seed, "head26.b").Uniform(18, -0.1f, 0.1f));
  const std::string head13 = b.Conv(x, "head13", 18, 1, 0, 1.0f,
                                    WeightStream(opt.seed, "head13.b").Uniform(18, -0.1f, 0.1f));
  return b.Finish({head26, head13});
}

Network ResNet34Face(const NetworkOptions& opt) {
  NetBuilder b("resnet34_face", opt);
  std::string x = b.ConvBn(b.Image(3), "conv1", {Scaled(32, opt.width), 7, 2, 3, 1, Act::kRelu});
  x = b.MaxPool(x, 3, 2, 1);
  // The 16 blocks hold 32 convolutions on the main path; conv1 and the embedding make 34 layers.
  const int widths[] = {32, 64, 128, 256}, blocks[] = {3, 4, 6, 3};
  std::vector<Stage> stages;
  for (int s = 0; s < 4; ++s) stages.push_back({Scaled(widths[s], opt.width), blocks[s]});
  x = ResidualStages(&b, x, stages);
  const std::vector<int64_t>& s = b.shape(x);
  // The kernel covers the whole last map, 7 x 7 for an input of 224.
  x = b.GlobalAvgPool(x, /*adaptive=*/false,
                      {static_cast<int32_t>(s[2]), static_cast<int32_t>(s[3])});
  return b.Finish(b.Fc(b.Flatten(x), "embedding", opt.num_classes));
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
