/*
 * Damages container bytes in place or cuts a copy short, and writes bytes to disk. The patch
 * functions find a field through the container's map and keep the length unchanged, so the
 * recorded offsets stay valid and several patches can follow one another.
 */
#include "tools/model_writer/corruption.h"

#include <cstdio>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace model_writer {

std::string Truncated(const std::string& bytes, size_t size) {
  return bytes.substr(0, std::min(size, bytes.size()));
}

void PatchInt(std::string* bytes, size_t offset, size_t width, uint64_t value) {
  CHECK_LE(width, 8u);
  CHECK_LE(offset + width, bytes->size()) << "Patch beyond the end of the bytes";
  for (size_t i = 0; i < width; ++i) {
    (*bytes)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  }
}

void PatchField(Container* container, const std::string& name, uint64_t value) {
  const ContainerField& f = container->field(name);
  // The choice goes by size alone: a "header" of 4 bytes is patched as a number, while the 16-byte
  // "converter_version" is filled with one repeated byte.
  if (f.size <= 8) {
    PatchInt(&container->bytes, f.offset, f.size, value);
  } else {
    container->bytes.replace(f.offset, f.size, std::string(f.size, static_cast<char>(value)));
  }
}

void PatchFieldBytes(Container* container, const std::string& name, const std::string& bytes) {
  const ContainerField& f = container->field(name);
  CHECK_EQ(bytes.size(), f.size) << "A patch keeps the size of field " << name;
  container->bytes.replace(f.offset, f.size, bytes);
}

void WriteBytesToFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  CHECK(f) << "Unable to write " << path;
  CHECK_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  // Buffered bytes may reach the disk only at the close, so its result is checked too.
  CHECK_EQ(std::fclose(f), 0);
}

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
