/*
 * Appends values to one string, turning each into text first. Integers, bools and floating-point
 * values pass through AppendNumber, which applies the pending width; strings, characters and
 * pointers go straight to the text and leave that width for the next number.
 */
#include "utils/string_out_stream.h"

#include <cstdio>

namespace morvik {
namespace zent {

void StringOutStream::AppendNumber(const std::string& digits) {
  if (width_ <= 0) {
    text_ += digits;
    return;
  }
  const int len = static_cast<int>(digits.size());
  if (width_ < len) {
    // A number too long for its field is written whole, as 123 is for width 2. The notice goes
    // directly to stderr rather than through the log macros, which use this class themselves.
    static const char kMsg[] = "Replace STL IO display length less than text\n";
    std::fwrite(kMsg, 1, sizeof(kMsg) - 1, stderr);
    text_ += digits;
    return;
  }
  // Blanks go in front: width 3 and "45" give one blank, then 45.
  text_.append(static_cast<size_t>(width_ - len), ' ');
  text_ += digits;
  // Makes the width last for one number; otherwise the line number in a log prefix would be padded
  // like the milliseconds.
  width_ = -1;
}

StringOutStream& StringOutStream::operator<<(const char* s) {
  // Appending a null pointer to a std::string is undefined, so a marker is written instead.
  text_ += (s != nullptr) ? s : "(null)";
  return *this;
}
StringOutStream& StringOutStream::operator<<(char c) {
  text_ += c;
  return *this;
}
StringOutStream& StringOutStream::operator<<(const std::string& s) {
  text_ += s;
  return *this;
}
StringOutStream& StringOutStream::operator<<(int32_t v) {
  AppendNumber(std::to_string(v));
  return *this;
}
StringOutStream& StringOutStream::operator<<(bool v) {
  AppendNumber(std::to_string(static_cast<unsigned>(v)));
  return *this;
}
StringOutStream& StringOutStream::operator<<(unsigned char v) {
  // Prints the numeric value, so 65 appears as 65 and not as the letter A.
  AppendNumber(std::to_string(static_cast<unsigned>(v)));
  return *this;
}
StringOutStream& StringOutStream::operator<<(long v) {  // NOLINT(runtime/int)
  AppendNumber(std::to_string(v));
  return *this;
}
StringOutStream& StringOutStream::operator<<(long long v) {  // NOLINT(runtime/int)
  AppendNumber(std::to_string(v));
  return *this;
}
StringOutStream& StringOutStream::operator<<(uint32_t v) {
  AppendNumber(std::to_string(v));
  return *this;
}
StringOutStream& StringOutStream::operator<<(uint16_t v) {
  AppendNumber(std::to_string(static_cast<unsigned>(v)));
  return *this;
}
StringOutStream& StringOutStream::operator<<(unsigned long v) {  // NOLINT(runtime/int)
  AppendNumber(std::to_string(v));
  return *this;
}
StringOutStream& StringOutStream::operator<<(unsigned long long v) {  // NOLINT(runtime/int)
  AppendNumber(std::to_string(v));
  return *this;
}
StringOutStream& StringOutStream::operator<<(float v) {
  AppendNumber(std::to_string(v));
  return *this;
}
StringOutStream& StringOutStream::operator<<(double v) {
  AppendNumber(std::to_string(v));
  return *this;
}
StringOutStream& StringOutStream::operator<<(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%p", p);
  text_ += buf;
  return *this;
}
StringOutStream& StringOutStream::operator<<(std::nullptr_t) {
  text_ += "nullptr";
  return *this;
}

}  // namespace zent
}  // namespace morvik
