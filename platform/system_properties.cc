#include "platform/system_properties.h"

#if defined(__ANDROID__)
extern "C" int __system_property_get(const char* name, char* value);
#endif

namespace morvik {
namespace platform {

std::string GetSystemProperty(const char* name) {
#if defined(__ANDROID__)
  // The platform writes at most 92 bytes including the terminator.
  char value[96] = {0};
  int n = __system_property_get(name, value);
  if (n <= 0) return std::string();
  return std::string(value);
#else
  (void)name;
  return std::string();
#endif
}

}  // namespace platform
}  // namespace morvik
