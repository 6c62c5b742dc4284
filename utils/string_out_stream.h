// A minimal output stream that appends to a string. Numbers are formatted with
// std::to_string; no locale-aware stream machinery is involved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace morvik {
namespace zent {

class StringOutStream {
 public:
  StringOutStream() = default;

  StringOutStream& operator<<(const char* s);
  StringOutStream& operator<<(char c);
  StringOutStream& operator<<(const std::string& s);
  StringOutStream& operator<<(int32_t v);
  StringOutStream& operator<<(bool v);
  StringOutStream& operator<<(unsigned char v);
  StringOutStream& operator<<(long v);                // NOLINT(runtime/int)
  StringOutStream& operator<<(long long v);           // NOLINT(runtime/int)
  StringOutStream& operator<<(uint32_t v);
  StringOutStream& operator<<(uint16_t v);
  StringOutStream& operator<<(unsigned long v);       // NOLINT(runtime/int)
  StringOutStream& operator<<(unsigned long long v);  // NOLINT(runtime/int)
  StringOutStream& operator<<(float v);
  StringOutStream& operator<<(double v);
  StringOutStream& operator<<(const void* p);
  StringOutStream& operator<<(std::nullptr_t);
  // Enumerations print their numeric value.
  template <typename E, typename std::enable_if<std::is_enum<E>::value, int>::type = 0>
  StringOutStream& operator<<(E e) {
    return *this << static_cast<typename std::underlying_type<E>::type>(e);
  }

  // Pending display width for the next number; only the log prefix uses it.
  void set_width(int width) { width_ = width; }
  int width() const { return width_; }

  const std::string& str() const { return text_; }
  std::string& mutable_str() { return text_; }

 private:
  void AppendNumber(const std::string& digits);

  std::string text_;
  int width_{-1};
};

}  // namespace zent
}  // namespace morvik
