/*
 * Makes clearing blocks or setting the version of a program description fatal unless a subclass
 * overrides it.
 */
#include "core/model/base/program_desc.h"

#include "core/model/base/read_only.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

void ProgramDescWriteAPI::ClearBlocks() { LOG(FATAL) << kReadOnlyDescMessage; }
void ProgramDescWriteAPI::SetVersion(int64_t) { LOG(FATAL) << kReadOnlyDescMessage; }

}  // namespace zent
}  // namespace morvik
