// Android system properties. Off Android every property reads as empty.
#pragma once

#include <string>

namespace morvik {
namespace platform {

// The value of the system property `name`, or "" when it is unset.
std::string GetSystemProperty(const char* name);

}  // namespace platform
}  // namespace morvik
