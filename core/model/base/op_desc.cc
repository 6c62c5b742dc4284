/*
 * Stops attempts to change an operator's type, inputs or outputs with a fatal log, which is what a
 * description gets when it leaves these setters alone.
 */
#include "core/model/base/op_desc.h"

#include "core/model/base/read_only.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

void OpDescWriteAPI::SetType(const std::string&) { LOG(FATAL) << kReadOnlyDescMessage; }
void OpDescWriteAPI::SetInput(const std::string&, const std::vector<std::string>&) {
  LOG(FATAL) << kReadOnlyDescMessage;
}
void OpDescWriteAPI::SetOutput(const std::string&, const std::vector<std::string>&) {
  LOG(FATAL) << kReadOnlyDescMessage;
}

}  // namespace zent
}  // namespace morvik
