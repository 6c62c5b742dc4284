// Loading of a model container, from a file or from memory, into a program
// view and a scope of parameter tensors.
//
// Container: meta_version (uint16: 1 or 2), converter version (16 bytes,
// zero padded), program size N (uint64), N bytes of program message, then the
// parameters: layout 1 is one combined message filling the rest, layout 2 the
// parameter stream read by fbs::ParamDeserializer.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/base/io.h"
#include "core/scope.h"
#include "model_parser/flatbuffers/program_desc.h"

namespace morvik {
namespace zent {

void LoadModelNaiveFromFile(const std::string& path, Scope* scope, fbs::ProgramDescView* cpp_prog);
// `buffer` must stay alive and unchanged during the call.
void LoadModelNaiveFromMemory(const std::string& buffer, Scope* scope,
                              fbs::ProgramDescView* cpp_prog);

// Everything after meta_version, from a reader positioned at offset 2.
void LoadModelFbsFromFile(model_parser::ByteReader* reader, Scope* scope,
                          fbs::ProgramDescView* cpp_prog, uint16_t meta_version);
void LoadModelFbsFromMemory(model_parser::ByteReader* reader, Scope* scope,
                            fbs::ProgramDescView* cpp_prog, uint16_t meta_version);

}  // namespace zent
}  // namespace morvik
