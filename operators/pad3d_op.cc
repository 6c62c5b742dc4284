/*
 * Fills the inherited param_ for pad3d, validates it and computes the five output dims. AttachImpl
 * has to succeed first, then CheckShape, because InferShapeImpl indexes five dims and six paddings
 * without testing their counts. The record type is the one pad2d uses, but here it carries six
 * amounts.
 */
#include "operators/pad3d_op.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// extent + before + after in 64 bits; a negative result is fatal.
int64_t Padded(int64_t extent, int before, int after) {
  // The 64-bit extent leads the sum, so before + after is never formed as an int. An extent of 2
  // with -1 and -1 gives 0 and passes; with -2 and -1 it gives -1 and is fatal.
  const int64_t padded = extent + before + after;
  CHECK_GE(padded, 0) << "the paddings of pad3d leave a negative extent";
  return padded;
}

}  // namespace

bool Pad3dOpZent::CheckShape() const {
  CHECK_EQ(param_.X->dims().size(), 5UL);
  CHECK_OR_FALSE(param_.Out);
  CHECK(param_.mode == "constant" || param_.mode == "reflect" || param_.mode == "replicate" ||
        param_.mode == "circular")
      << "Invilid mode.";
  CHECK_EQ(param_.paddings.size(), 6UL);
  CHECK(param_.data_format == "NCDHW" || param_.data_format == "NDHWC") << "Invilid data_format.";
  return true;
}

// Paddings run from the innermost axis outward, width, height, then depth: NCDHW dims {1, 3, 4, 5,
// 6} with {1, 1, 2, 2, 0, 3} give {1, 3, 7, 9, 8}.
bool Pad3dOpZent::InferShapeImpl() const {
  const DDim& x = param_.X->dims();
  const std::vector<int>& p = param_.paddings;
  if (param_.data_format == "NDHWC") {
    param_.Out->Resize(
        {x[0], Padded(x[1], p[4], p[5]), Padded(x[2], p[2], p[3]), Padded(x[3], p[0], p[1]), x[4]});
  } else {
    // CheckShape admits just two layouts, so this branch stands for NCDHW.
    param_.Out->Resize(
        {x[0], x[1], Padded(x[2], p[4], p[5]), Padded(x[3], p[2], p[3]), Padded(x[4], p[0], p[1])});
  }
  return true;
}

bool Pad3dOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.mode = Attr<std::string>(op_desc, "mode");
  param_.pad_value = Attr<float>(op_desc, "value");
  bool from_tensor = false;
  // "Paddings" names two things: this bool attribute, which picks the source, and the input tensor
  // bound below.
  OptionalAttr(op_desc, "Paddings", &from_tensor);
  if (from_tensor) {
    const TensorZent* paddings = BindInput(op_desc, scope, "Paddings", kVarLabel);
    // A wrong tensor leaves the four default paddings, which CheckShape
    // then refuses.
    if (paddings->dims().size() != 1) {
      std::printf("Paddings size must be one: %d \n", static_cast<int>(paddings->dims().size()));
      // Standard output may be buffered, so the message is flushed before the failure is returned.
      std::fflush(stdout);
      return false;
    }
    // The rank test has to come first, since dims()[0] does not exist for a rank of 0.
    if (paddings->dims()[0] != 6) {
      std::printf("Paddings->dims()[0] must be six: %d \n", static_cast<int>(paddings->dims()[0]));
      std::fflush(stdout);
      return false;
    }
    if (!paddings->IsInitialized()) {
      std::printf("Paddings holds no data \n");
      std::fflush(stdout);
      return false;
    }
    param_.paddings = ReadInt32Values(paddings, 6, "Paddings");
  } else {
    param_.paddings = Attr<std::vector<int>>(op_desc, "paddings");
  }
  param_.data_format = Attr<std::string>(op_desc, "data_format");
  return true;
}

MORVIK_REGISTER_OPERATORS(pad3d_op) { RegisterOperator<Pad3dOpZent>("pad3d"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
