/*
 * Ends any attempt to rename, retype, reshape or change the persistence of a variable description
 * with a fatal log, unless a subclass overrides the setter.
 */
#include "core/model/base/var_desc.h"

#include "core/model/base/read_only.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

void VarDescWriteAPI::SetName(std::string) { LOG(FATAL) << kReadOnlyDescMessage; }
void VarDescWriteAPI::SetType(Type) { LOG(FATAL) << kReadOnlyDescMessage; }
void VarDescWriteAPI::SetPersistable(bool) { LOG(FATAL) << kReadOnlyDescMessage; }
void VarDescWriteAPI::SetShape(const std::vector<int64_t>&) { LOG(FATAL) << kReadOnlyDescMessage; }

}  // namespace zent
}  // namespace morvik
