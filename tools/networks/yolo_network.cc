// The YOLO-style detector of networks.h.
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

// A head's bias, per anchor (tx, ty, tw, th, objectness, classes): centres
// and sizes about three times the anchor's, so that neighbours overlap; the objectness of a few slots clearly above
// the confidence threshold, the rest clearly below; per slot one class
// likely, the others not, so that the scores keep away from the thresholds.
std::vector<float> HeadBias(uint64_t seed, const std::string& head, int anchors, int classes) {
  WeightStream w(seed, head + ".b");
  const int stride = 5 + classes;
  std::vector<float> bias(static_cast<size_t>(anchors) * stride);
  for (int a = 0; a < anchors; ++a) {
    float* b = &bias[static_cast<size_t>(a) * stride];
    for (int k = 0; k < 2; ++k) b[k] = w.Uniform(-0.3f, 0.3f);
    for (int k = 2; k < 4; ++k) b[k] = w.Uniform(0.8f, 1.6f);
    b[4] = w.Uniform(-1.5f, 0.5f);
    const int likely = static_cast<int>(w.Uniform(0.0f, static_cast<float>(classes)));
    for (int c = 0; c < classes; ++c) {
      b[5 + c] = c == likely ? w.Uniform(1.0f, 3.0f) : w.Uniform(-4.0f, -2.0f);
    }
  }
  return bias;
}

}  // namespace

Network TinyYolo(const NetworkOptions& opt, const YoloOptions& yolo) {
  CHECK_EQ(opt.input_size % 32, 0) << "the input size is a multiple of 32";
  NetBuilder b("tiny_yolo", opt);
  const int classes = opt.num_classes;
  const std::string image = b.Image(3);
  const std::string img_size = b.IntInput("img_size", {1, 2});
  std::string x = image;
  std::vector<std::string> maps;
  const int widths[] = {16, 32, 64, 128, 256};
  for (int i = 0; i < 5; ++i) {
    const int oc = std::max(8, static_cast<int>(widths[i] * opt.width));
    x = b.ConvBn(x, "backbone" + std::to_string(i), {oc, 3, 2, 1, 1, Act::kRelu});
    if (i >= 3) maps.push_back(x);
  }
  // Anchors in input pixels, scaled from a 416 input.
  const float scale = static_cast<float>(opt.input_size) / 416.0f;
  const int anchors[2][6] = {{10, 14, 23, 27, 37, 58}, {81, 82, 135, 169, 344, 319}};
  const int downsample[2] = {16, 32};
  std::vector<std::string> boxes, scores;
  for (int h = 0; h < 2; ++h) {
    const std::string name = "yolo" + std::to_string(h);
    const std::string head =
        b.Conv(maps[h], name + ".head", 3 * (5 + classes), 1, 0, 1.0f,
               HeadBias(opt.seed, name, 3, classes));
    YoloBoxSpec spec;
    for (int a : anchors[h]) spec.anchors.push_back(std::max(1, static_cast<int>(a * scale)));
    spec.class_num = classes;
    spec.downsample_ratio = downsample[h];
    spec.conf_thresh = 0.1f;
    const auto bs = b.YoloBox(head, img_size, name, spec);
    boxes.push_back(bs.first);
    scores.push_back(bs.second);
  }
  const std::string all_boxes = b.Concat(boxes, 1, "yolo_boxes");
  const std::string all_scores = b.Transpose(b.Concat(scores, 1, "yolo_scores"), {0, 2, 1});
  if (yolo.tail == YoloOptions::Tail::kMatrixNms) {
    MatrixNmsSpec spec;
    spec.score_threshold = 0.2f;
    spec.post_threshold = 0.15f;
    spec.use_gaussian = yolo.use_gaussian;
    spec.nms_top_k = 100;
    spec.keep_top_k = 100;
    return b.Finish(b.MatrixNms(all_boxes, all_scores, spec));
  }
  NmsSpec spec;
  spec.score_threshold = 0.2f;
  spec.nms_threshold = 0.45f;
  spec.nms_top_k = 100;
  spec.keep_top_k = 100;
  spec.background_label = -1;
  return b.Finish(b.MulticlassNms3(all_boxes, all_scores, spec, false));
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
