/*
 * Gives the mutating calls of a block description bodies that log the shared read-only message at
 * fatal level, so a subclass that overrides none of them still stops at its first write.
 */
#include "core/model/base/block_desc.h"

#include "core/model/base/read_only.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

void BlockDescWriteAPI::SetIdx(int32_t) { LOG(FATAL) << kReadOnlyDescMessage; }
void BlockDescWriteAPI::SetParentIdx(int32_t) { LOG(FATAL) << kReadOnlyDescMessage; }
void BlockDescWriteAPI::ClearVars() { LOG(FATAL) << kReadOnlyDescMessage; }
void BlockDescWriteAPI::ClearOps() { LOG(FATAL) << kReadOnlyDescMessage; }
void BlockDescWriteAPI::SetForwardBlockIdx(int32_t) { LOG(FATAL) << kReadOnlyDescMessage; }

}  // namespace zent
}  // namespace morvik
