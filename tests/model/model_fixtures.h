// Small models and loading helpers shared by the model tests.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/base/io.h"
#include "core/scope.h"
#include "model_parser/flatbuffers/param_desc.h"
#include "model_parser/flatbuffers/program_desc.h"
#include "model_parser/model_parser.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace test_models {

namespace mw = model_writer;

// A message copied into a ParserBuffer, as the loaders hand it over.
inline model_parser::ParserBuffer ToParserBuffer(const std::string& message) {
  model_parser::ParserBuffer buf(message.size());
  if (!message.empty()) std::memcpy(buf.data(), message.data(), message.size());
  return buf;
}

inline std::unique_ptr<fbs::ProgramDescView> ProgramView(const std::string& message) {
  auto view = std::make_unique<fbs::ProgramDescView>();
  view->Init(ToParserBuffer(message));
  return view;
}

// feed -> elementwise op with a persistable weight -> fetch.
inline mw::ProgramBuilder SmallProgram() {
  mw::ProgramBuilder prog;
  prog.SetVersion(2012);
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1, 3});
  b.AddTensorVar("w", mw::var_type::kFP32, {3}, true);
  b.AddTensorVar("y", mw::var_type::kFP32, {1, 3});
  b.AddFeed("x", 0);
  b.AddOp("elementwise_add")
      .Input("X", {"x"})
      .Input("Y", {"w"})
      .Output("Out", {"y"})
      .SetInt("axis", -1)
      .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddFetch("y", 0);
  return prog;
}

inline std::vector<mw::ParamDef> SmallParams() {
  return {mw::MakeParam("w", {3}, std::vector<float>{1.5f, -2.f, 4.f}),
          mw::MakeParam("idx", {2}, std::vector<int32_t>{7, -9})};
}

inline mw::ContainerWriter SmallModel(uint16_t meta_version) {
  mw::ContainerWriter writer(meta_version);
  writer.set_program(SmallProgram());
  for (const mw::ParamDef& p : SmallParams()) writer.AddParam(p);
  return writer;
}

// A file path under the test temporary directory, unique per process.
inline std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "morvik_model_" + std::to_string(getpid()) + "_" + name;
}

struct Loaded {
  std::unique_ptr<Scope> scope = std::make_unique<Scope>();
  std::unique_ptr<fbs::ProgramDescView> prog = std::make_unique<fbs::ProgramDescView>();
};

inline Loaded LoadFromMemory(const std::string& bytes) {
  Loaded m;
  LoadModelNaiveFromMemory(bytes, m.scope.get(), m.prog.get());
  return m;
}

inline Loaded LoadFromFile(const std::string& path) {
  Loaded m;
  LoadModelNaiveFromFile(path, m.scope.get(), m.prog.get());
  return m;
}

// `bytes` in a temporary file for the object's lifetime. A death test loads
// it in a forked child, so the file is written and removed by the parent.
struct TempModelFile {
  TempModelFile(const std::string& bytes, const std::string& name) : path(TempPath(name)) {
    mw::WriteBytesToFile(path, bytes);
  }
  ~TempModelFile() { std::remove(path.c_str()); }
  TempModelFile(const TempModelFile&) = delete;
  TempModelFile& operator=(const TempModelFile&) = delete;
  const std::string path;
};

// Writes `bytes` to a temporary file, loads it and removes the file.
inline Loaded LoadThroughFile(const std::string& bytes, const std::string& name) {
  TempModelFile file(bytes, name);
  return LoadFromFile(file.path);
}

}  // namespace test_models
}  // namespace zent
}  // namespace morvik
