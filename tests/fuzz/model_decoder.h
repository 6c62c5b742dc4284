// Reads a model container back into the model writer's definitions, so the
// fuzz mutator can change its content (dims, element types, attributes,
// argument names, operator order) and write it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace fuzz {

struct ModelDef {
  uint16_t meta_version = 2;
  std::string converter_version;
  model_writer::ProgramBuilder program;
  std::vector<model_writer::ParamDef> params;

  std::string ToBytes() const;
};

// False when the bytes are not a well-formed container of parameter layout
// 1 or 2 (the fuzzer then mutates bytes only).
bool DecodeModel(const uint8_t* data, size_t size, ModelDef* model);

}  // namespace fuzz
}  // namespace zent
}  // namespace morvik
