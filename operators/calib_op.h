// calib: converts "Input" into a separate "Out" of another element type
// (float and int8 with a quantisation scale, or between int32, int64 and
// float); the kernel registered for the operator fixes the conversion. The
// run-once variant derives from this class.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/quantize.h"

namespace morvik {
namespace zent {
namespace operators {

// The attaching steps of the calibration operators over either form of the
// description: the variables of the first "Input" and (when
// `look_up_output`) "Out" arguments must exist and "Input" must hold a
// tensor; the output is the "Out" tensor, or with `output_is_input` the
// input tensor itself; "scale" is read when present. `op_class` names the
// operator in the messages ("CalibOp").
template <typename P>
void AttachCalibParam(const OpDescAPI& op_desc, Scope* scope, bool look_up_output,
                      bool output_is_input, const char* op_class, P* param);

class CalibOpZent : public OpWithParam<CalibParam> {
 public:
  explicit CalibOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "calib"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool AttachImpl(const OpDescAPI& op_desc, Scope* scope) override;
};

// calib_once: calib run a single time, on the first run of the program
// (converted weights, for example); later runs keep its output.
class CalibOnceOp : public CalibOpZent {
 public:
  explicit CalibOnceOp(const std::string& type) : CalibOpZent(type) {}
  ~CalibOnceOp() override = default;

  bool RunsOnce() const override { return true; }
  std::string OpDebugName() const override { return "calib_once_op"; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
