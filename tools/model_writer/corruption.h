// Helpers that damage a written container or message for negative tests.
// Missing tables, vectors and required fields are built directly through
// the omit_* switches of the program and parameter definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/model_writer/container_writer.h"

namespace morvik {
namespace zent {
namespace model_writer {

// The first `size` bytes (all of them when `size` is larger).
std::string Truncated(const std::string& bytes, size_t size);
// Writes the low `width` bytes of `value`, little-endian, at `offset`.
void PatchInt(std::string* bytes, size_t offset, size_t width, uint64_t value);
// Overwrites a header or record field (as wide as the field; multi-byte
// fields such as "converter_version" are filled with `value`'s low byte
// repeated).
void PatchField(Container* container, const std::string& name, uint64_t value);
// Replaces the bytes of a field with `bytes` of the same size.
void PatchFieldBytes(Container* container, const std::string& name, const std::string& bytes);

void WriteBytesToFile(const std::string& path, const std::string& bytes);

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
