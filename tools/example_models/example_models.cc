#include "tools/example_models/example_models.h"

#include "tools/model_writer/model_writer.h"
#include "tools/networks/networks.h"
#include "tools/networks/quantise.h"
#include "tools/networks/recurrent_models.h"

namespace morvik {
namespace zent {
namespace example_models {

namespace mw = model_writer;

const char kDefaultModel[] = "mobilenet_v1";

namespace {

std::string Write(const mw::ProgramBuilder& program) {
  return mw::ContainerWriter(2).set_program(program).ToBytes();
}

// One NCHW float image from feed straight to fetch.
std::string ImageIdentity() {
  mw::ProgramBuilder program;
  mw::BlockDef& b = program.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("image", mw::var_type::kFP32, {-1, 3, 224, 224});
  b.AddFeed("image", 0);
  b.AddFetch("image", 0);
  return Write(program);
}

// Two inputs of different element types, fetched in swapped order and
// listed against column order: output 0 is input 1 ("ids"), output 1 is
// input 0 ("values").
std::string CrossedPair() {
  mw::ProgramBuilder program;
  mw::BlockDef& b = program.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("values", mw::var_type::kFP32, {-1, 4});
  b.AddTensorVar("ids", mw::var_type::kInt64, {-1});
  b.AddFeed("ids", 1);
  b.AddFeed("values", 0);
  b.AddFetch("values", 1);
  b.AddFetch("ids", 0);
  return Write(program);
}

// The classifiers at their real sizes: one 1x3x224x224 image in, 1000 class
// probabilities out.
std::string MobileNetV1() { return networks::MobileNetV1({}).ToBytes(); }
std::string MobileNetV2() { return networks::MobileNetV2({}).ToBytes(); }
std::string ResNet18() { return networks::ResNet18({}).ToBytes(); }
// Their int8 forms: float image in, calib, int8 layers, float probabilities.
std::string MobileNetV1Int8() { return networks::MobileNetV1Int8({}).ToBytes(); }
std::string ResNet18Int8() { return networks::ResNet18Int8({}).ToBytes(); }

// x [T, 5] with one LoD level -> fc -> lstm (peepholes, frame 6): outputs
// hidden and cell [T, 6].
std::string LstmSequences() { return networks::LstmSequenceModel(5, 6).bytes; }

}  // namespace

const std::vector<ExampleModel>& Models() {
  static const std::vector<ExampleModel> models = {
      {"mobilenet_v1", "MobileNetV1 classifier: image 1x3x224x224 to 1000 class probabilities",
       MobileNetV1},
      {"mobilenet_v2", "MobileNetV2 classifier: image 1x3x224x224 to 1000 class probabilities",
       MobileNetV2},
      {"resnet18", "ResNet-18 classifier: image 1x3x224x224 to 1000 class probabilities",
       ResNet18},
      {"mobilenet_v1_int8",
       "MobileNetV1 quantised to int8: image 1x3x224x224 to 1000 class probabilities",
       MobileNetV1Int8},
      {"resnet18_int8",
       "ResNet-18 quantised to int8: image 1x3x224x224 to 1000 class probabilities",
       ResNet18Int8},
      {"image_identity", "one 1x3x224x224 float image, returned as it is", ImageIdentity},
      {"crossed_pair", "inputs values (float) and ids (int64), returned as outputs ids, values",
       CrossedPair},
      {"lstm_sequences",
       "x [T, 5] with one LoD level through fc and an LSTM with peepholes: hidden and cell "
       "[T, 6] with the input's LoD",
       LstmSequences},
  };
  return models;
}

const ExampleModel* Find(const std::string& name) {
  for (const ExampleModel& m : Models()) {
    if (name == m.name) return &m;
  }
  return nullptr;
}

}  // namespace example_models
}  // namespace zent
}  // namespace morvik
