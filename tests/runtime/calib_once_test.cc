// calib_once: a program with one calib_once operator converts on its first
// run only; later runs neither infer nor launch, so the output keeps the
// first conversion even when the input changes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/kernel_registry.h"
#include "core/program.h"
#include "operators/calib_op.h"
#include "operators/params/quantize.h"
#include "tests/runtime/test_ops.h"

namespace morvik {
namespace zent {
namespace {

// Counts its launches and scales the input by the record's scale.
class CountingCalib
    : public KernelZent<TargetType::kARM, PrecisionType::kFP16, DataLayoutType::kNHWC> {
 public:
  static int& launches() {
    static int n = 0;
    return n;
  }
  void Run() override {
    auto& p = Param<operators::CalibParam>();
    ++launches();
    const float* x = p.input->data<float>();
    float* y = p.output->mutable_data<float>();
    for (int64_t i = 0; i < p.input->numel(); ++i) y[i] = x[i] * p.scale;
  }
};

std::vector<float> Values(const TensorZent& t) {
  return std::vector<float>(t.data<float>(), t.data<float>() + t.numel());
}

TEST(CalibOnce, ConvertsOnTheFirstRunOnly) {
  // Under a place the default choice never reaches; the model names it.
  RegisterKernelForTest<CountingCalib>("calib_once", TargetType::kARM, PrecisionType::kFP16,
                                       DataLayoutType::kNHWC, "test_counting");
  model_writer::ProgramBuilder builder;
  model_writer::BlockDef& b = builder.AddBlock();
  // x stands for a weight the scope already holds, so the program reads
  // data it has.
  b.AddTensorVar("x", model_writer::var_type::kFP32, {2}, /*persistable=*/true);
  b.AddTensorVar("y", model_writer::var_type::kFP32, {2});
  b.AddOp("calib_once")
      .Input("Input", {"x"})
      .Output("Out", {"y"})
      .SetFloat("scale", 2.0f)
      .KernelType("test_counting", TargetType::kARM, PrecisionType::kFP16, DataLayoutType::kNHWC);
  test::XYScope s;
  RuntimeProgram program(test::BuildProgram(builder), &s.scope, 0, false);
  ASSERT_EQ(program.instructions().size(), 1u);
  const auto* op = dynamic_cast<const operators::CalibOnceOp*>(program.instructions()[0].op());
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(op->RunsOnce());
  EXPECT_EQ(op->OpDebugName(), "calib_once_op");

  CountingCalib::launches() = 0;
  program.Run();
  EXPECT_EQ(Values(*s.y), (std::vector<float>{2.f, 4.f}));
  s.x->mutable_data<float>()[0] = 10.f;
  program.Run();
  program.Run();
  EXPECT_EQ(CountingCalib::launches(), 1);
  EXPECT_EQ(Values(*s.y), (std::vector<float>{2.f, 4.f}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
