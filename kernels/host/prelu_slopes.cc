#include "kernels/host/prelu_slopes.h"

#include "kernels/operand_checks.h"
#include "operators/params/activation.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {

int64_t CheckPreluSlopes(const operators::ActivationParam& param) {
  CHECK(param.X != nullptr) << "prelu has no X tensor";
  const DDim& dims = param.X->dims();
  const bool by_place = param.prelu_mode == "all" || param.prelu_mode == "channel";
  if (by_place) {
    CHECK_GE(dims.size(), 2u) << "prelu needs an input of rank 2 or more, got " << dims;
  }
  const TensorZent* alpha = param.prelu_alpha;
  CHECK(alpha != nullptr) << "prelu has no Alpha tensor";
  const int64_t needed = param.prelu_mode == "all"       ? 1
                         : param.prelu_mode == "channel" ? dims[1]
                                                         : dims.Product();
  CheckHolds<float>(alpha, "prelu Alpha");
  CHECK_GE(alpha->numel(), needed) << "prelu mode \"" << param.prelu_mode << "\" on " << dims
                                   << " needs " << needed << " slopes";
  return needed;
}

}  // namespace kernels
}  // namespace zent
}  // namespace morvik
