/*
 * Feeds model bytes from a file or a string into strings and message buffers. Both readers keep a
 * cursor that moves only after a successful copy, and the length minus that cursor bounds what may
 * still be requested. ReadMessage checks the size first, then sizes the buffer, then reads into
 * it.
 */
#include "core/model/base/io.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace model_parser {

std::string ByteReader::ReadToString(size_t size) {
  CheckRemaining(size);
  std::string buffer(size, '\0');
  Read(&buffer[0], size);
  buffer.shrink_to_fit();
  return buffer;
}

void ByteReader::CheckRemaining(size_t size) const {
  CHECK_LE(size, remaining()) << "Failed to read " << size << " bytes.";
}

BinaryFileReader::BinaryFileReader(const std::string& path, size_t offset) {
  file_ = fopen(path.c_str(), "rb");
  CHECK(file_) << "Unable to open file: " << path;
  fseek(file_, 0L, SEEK_END);
  const long end = ftell(file_);
  CHECK(end >= 0 && offset <= static_cast<size_t>(end))
      << "Offset " << offset << " lies beyond the end of " << path;
  // Length counts from the offset, not the file start: 100 bytes opened at offset 20 give length
  // 80 with the cursor at 0.
  length_ = static_cast<size_t>(end) - offset;
  fseek(file_, static_cast<long>(offset), SEEK_SET);
}

BinaryFileReader::~BinaryFileReader() {
  if (file_ != nullptr) fclose(file_);
}

void BinaryFileReader::Read(void* dst, size_t size) {
  CHECK(dst);
  CHECK_EQ(fread(dst, 1, size, file_), size) << "Failed to read " << size << " bytes.";
  cursor_ += size;
}

StringBufferReader::StringBufferReader(const std::string& buffer)
    : buf_(&buffer), data_(buffer.c_str()), length_(buffer.size()) {
  CHECK(buf_);
}

void StringBufferReader::Read(void* dst, size_t size) {
  CHECK(dst);
  CheckRemaining(size);
  TargetCopy(TargetType::kHost, dst, data_ + cursor_, size);
  cursor_ += size;
}

void ParserBuffer::ResetLazy(size_t size) {
  CHECK(raw_);
  // A zero request becomes one byte, so after an empty message size() reports 1, not 0.
  const size_t n = size == 0 ? 1 : size;
  raw_->ResetLazy(TargetType::kHost, n);
  size_ = n;
}

void ReadMessage(ByteReader* reader, ParserBuffer* buf, size_t size) {
  reader->CheckRemaining(size);
  buf->ResetLazy(size);
  reader->Read(buf->data(), size);
}

}  // namespace model_parser
}  // namespace zent
}  // namespace morvik
