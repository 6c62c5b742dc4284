#include "model_parser/model_parser.h"

#include <cstring>
#include <utility>

#include "core/version.h"
#include "model_parser/flatbuffers/io.h"
#include "model_parser/flatbuffers/param_desc.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

namespace {

constexpr size_t kConverterVersionSize = 16;

// Reads meta_version and stops on layouts this library does not load.
uint16_t ReadMetaVersion(model_parser::ByteReader* reader) {
  const uint16_t meta_version = model_parser::ReadValue<uint16_t>(reader);
  VLOG(4) << "Meta_version:" << meta_version;
  switch (meta_version) {
    case 2:
    case 1:
      break;
    case 0:
      LOG(FATAL) << "Morvik-Zent v2.7 has upgraded the naive-buffer model format. Please use the "
                    "ZIF to generate a new model. Thanks!";
      break;
    default:
      LOG(FATAL) << "The model format cannot be recognized. Please make sure you use the correct "
                    "interface and model file.";
  }
  return meta_version;
}

// The text before the first zero byte of the 16-byte field.
std::string ReadConverterVersion(model_parser::ByteReader* reader) {
  char field[kConverterVersionSize];
  reader->Read(field, sizeof(field));
  const std::string version(field, strnlen(field, sizeof(field)));
  VLOG(4) << "Zif_version:" << version;
  return version;
}

void ReadProgram(model_parser::ByteReader* reader, uint64_t size, fbs::ProgramDescView* cpp_prog) {
  model_parser::ParserBuffer buf;
  model_parser::ReadMessage(reader, &buf, size);
  cpp_prog->Init(std::move(buf));
}

// The parameters that follow the program; layout 1 takes all that is left.
void ReadParams(model_parser::ByteReader* reader, Scope* scope, uint16_t meta_version) {
  switch (meta_version) {
    case 2: {
      fbs::ParamDeserializer deserializer(reader);
      deserializer.ForwardRead(scope);
      break;
    }
    case 1: {
      model_parser::ParserBuffer buf;
      model_parser::ReadMessage(reader, &buf, reader->remaining());
      fbs::CombinedParamsDescView params(std::move(buf));
      fbs::SetScopeWithCombinedParams(scope, params);
      break;
    }
    default:
      LOG(FATAL) << "Unspported model meta_version " << meta_version;
  }
}

}  // namespace

void LoadModelNaiveFromFile(const std::string& path, Scope* scope,
                            fbs::ProgramDescView* cpp_prog) {
  CHECK(cpp_prog);
  CHECK(scope);
  model_parser::BinaryFileReader reader(path, 0);
  const uint16_t meta_version = ReadMetaVersion(&reader);
  LoadModelFbsFromFile(&reader, scope, cpp_prog, meta_version);
  // Read whether or not it is printed: a program without a version stops here.
  const int64_t version = cpp_prog->Version();
  VLOG(4) << "morvik_version:" << version;
  VLOG(4) << "Load model buffer model in '" << path << "' successfully";
}

void LoadModelNaiveFromMemory(const std::string& buffer, Scope* scope,
                              fbs::ProgramDescView* cpp_prog) {
  CHECK(cpp_prog);
  CHECK(scope);
  cpp_prog->ClearBlocks();
  model_parser::StringBufferReader reader(buffer);
  const uint16_t meta_version = ReadMetaVersion(&reader);
  LoadModelFbsFromMemory(&reader, scope, cpp_prog, meta_version);
}

void LoadModelFbsFromFile(model_parser::ByteReader* reader, Scope* scope,
                          fbs::ProgramDescView* cpp_prog, uint16_t meta_version) {
  CHECK(cpp_prog);
  CHECK(scope);
  CHECK_EQ(cpp_prog->BlocksSize(), 0);
  const std::string converter_version = ReadConverterVersion(reader);
  if (converter_version != kMorvikZentVersion) {
    LOG(WARNING) << "\n"
                 << "warning: the version of zif that transformed this model is not consistent "
                    "with current Morvik-Zent version."
                 << "\n      "
                 << "version of zif:" << converter_version << "\n      "
                 << "version of current Morvik-Zent:" << kMorvikZentVersion;
  }
  const uint64_t topo_size = model_parser::ReadValue<uint64_t>(reader);
  VLOG(4) << "topo_size: " << topo_size;
  ReadProgram(reader, topo_size, cpp_prog);
  ReadParams(reader, scope, meta_version);
}

void LoadModelFbsFromMemory(model_parser::ByteReader* reader, Scope* scope,
                            fbs::ProgramDescView* cpp_prog, uint16_t meta_version) {
  ReadConverterVersion(reader);
  const uint64_t prog_size = model_parser::ReadValue<uint64_t>(reader);
  VLOG(4) << "prog_size:" << prog_size;
  ReadProgram(reader, prog_size, cpp_prog);
  ReadParams(reader, scope, meta_version);
  VLOG(4) << "Load model from model buffer memory successfully";
}

}  // namespace zent
}  // namespace morvik
