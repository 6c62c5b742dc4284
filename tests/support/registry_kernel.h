// A library kernel as a runtime program hands it out: created by the kernel
// registry for an op type, place and alias, with its target's context.
//
//   auto k = test::CreateRegisteredKernel(
//       "arg_max", Place(TargetType::kARM, PrecisionType::kAny, DataLayoutType::kNCHW), "int32");
//   h.op()->BindParamToKernel(k.get());   // the operator's record, or SetParam
//   h.InferShape();
//   k->Launch();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "core/types.h"

namespace morvik {
namespace zent {
namespace test {

// The kernel with `alias` among those registered under exactly `place`;
// null, with a test failure, when there is none.
std::unique_ptr<KernelBase> CreateRegisteredKernel(const std::string& op_type, const Place& place,
                                                   const std::string& alias = "def");

// The aliases of the kernels registered under exactly `place`, in
// registration order.
std::vector<std::string> RegisteredAliases(const std::string& op_type, const Place& place);

}  // namespace test
}  // namespace zent
}  // namespace morvik
