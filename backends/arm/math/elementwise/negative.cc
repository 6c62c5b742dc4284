#include "backends/arm/math/elementwise/negative.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void negative_func(const float* din, float* dout, int num) {
  for (int i = 0; i < num; ++i) {
    dout[i] = -din[i];
    LOG(INFO) << "arm i:" << i;
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
