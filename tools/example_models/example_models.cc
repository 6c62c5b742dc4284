#include "tools/example_models/example_models.h"

#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace example_models {

namespace mw = model_writer;

const char kDefaultModel[] = "image_identity";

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

}  // namespace

const std::vector<ExampleModel>& Models() {
  static const std::vector<ExampleModel> models = {
      {"image_identity", "one 1x3x224x224 float image, returned as it is", ImageIdentity},
      {"crossed_pair", "inputs values (float) and ids (int64), returned as outputs ids, values",
       CrossedPair},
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
