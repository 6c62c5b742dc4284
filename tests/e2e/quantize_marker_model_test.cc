// A model that still carries a quantisation marker loads and attaches it;
// no kernel exists for the marker, so the predictor stops: at its first run
// when the model names no kernel, while building when it names one.
#include <gtest/gtest.h>

#include <string>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/op_harness.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

std::string ModelBytes(bool kernel_type) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 4});
  b.AddTensorVar("y", mw::var_type::kFP32, {-1, 4});
  b.AddTensorVar("s", mw::var_type::kFP32, {1});
  b.AddFeed("x", 0);
  mw::OpDef& op = b.AddOp("fake_quantize_abs_max")
                      .Input("X", {"x"})
                      .Output("Out", {"y"})
                      .Output("OutScale", {"s"})
                      .SetInt("bit_length", 8);
  if (kernel_type) {
    op.KernelType("def", TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);
  }
  b.AddFetch("y", 0);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

void LoadAndRun(bool kernel_type) {
  DizirPredictor predictor(ModelBytes(kernel_type), true);
  TensorZent* in = predictor.GetInput(0);
  in->Resize({1, 4});
  in->mutable_data<float>();
  predictor.Run();
}

TEST(QuantizeMarkerModel, LoadsAndAttachesTheMarkerButFindsNoKernel) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(false), true);
  EXPECT_TRUE(log.Contains("No kernels found for fake_quantize_abs_max"));
}

TEST(QuantizeMarkerModel, StopsWithTheRuntimeMessage) {
  test::ScopedDevice dev;
  EXPECT_DEATH(LoadAndRun(false), test::LiteralPattern("Check failed: kernel_: kernel null"));
  EXPECT_DEATH(LoadAndRun(true),
               test::LiteralPattern("kernel for 'fake_quantize_abs_max' is not supported"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
