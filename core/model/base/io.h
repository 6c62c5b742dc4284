// Byte sources for model loading and the host buffer that receives each
// FlatBuffers message. Readers go strictly front to back.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "core/memory.h"

namespace morvik {
namespace zent {
namespace model_parser {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // Copies the next `size` bytes to `dst` and advances the cursor.
  virtual void Read(void* dst, size_t size) = 0;
  // The next `size` bytes as a string.
  virtual std::string ReadToString(size_t size);
  virtual size_t length() const = 0;
  virtual size_t cursor() const = 0;
  virtual bool AtEnd() const { return cursor() >= length(); }
  virtual ~ByteReader() = default;

  // Bytes not yet delivered.
  size_t remaining() const { return cursor() < length() ? length() - cursor() : 0; }
  // Fatal unless `size` more bytes can be delivered. Sizes taken from a
  // container go through this before anything is allocated for them.
  void CheckRemaining(size_t size) const;
};

class BinaryFileReader : public ByteReader {
 public:
  BinaryFileReader(const std::string& path, size_t offset = 0);
  ~BinaryFileReader() override;

  void Read(void* dst, size_t size) override;
  size_t length() const override { return length_; }
  size_t cursor() const override { return cursor_; }

 private:
  FILE* file_{nullptr};
  size_t length_{0};
  size_t cursor_{0};
};

// Reads the caller's string, which must outlive the reader unchanged.
class StringBufferReader : public ByteReader {
 public:
  explicit StringBufferReader(const std::string& buffer);
  ~StringBufferReader() override = default;

  void Read(void* dst, size_t size) override;
  size_t length() const override { return length_; }
  size_t cursor() const override { return cursor_; }

 private:
  const std::string* buf_{nullptr};
  const char* data_{nullptr};
  size_t length_{0};
  size_t cursor_{0};
};

// Host memory holding one message; grows only when a request exceeds it.
class ParserBuffer {
 public:
  ParserBuffer() : raw_(new Buffer()) {}
  explicit ParserBuffer(size_t size) : ParserBuffer() { ResetLazy(size); }
  ParserBuffer(ParserBuffer&& other) noexcept = default;
  ParserBuffer& operator=(ParserBuffer&& other) noexcept = default;
  ParserBuffer(const ParserBuffer&) = delete;
  ParserBuffer& operator=(const ParserBuffer&) = delete;

  // Makes room for `size` bytes (at least 1); old contents survive only when
  // no reallocation was needed.
  void ResetLazy(size_t size);

  void* data() const { return raw_ ? raw_->data() : nullptr; }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<Buffer> raw_;
  size_t size_{0};
};

// Reads one fixed-width field (little-endian, as the host).
template <typename T>
T ReadValue(ByteReader* reader) {
  T value;
  reader->Read(&value, sizeof(T));
  return value;
}

// Checks that `size` bytes remain, sizes `buf` for them and reads them in.
void ReadMessage(ByteReader* reader, ParserBuffer* buf, size_t size);

}  // namespace model_parser
}  // namespace zent
}  // namespace morvik
