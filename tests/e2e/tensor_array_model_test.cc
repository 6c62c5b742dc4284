// A model built with the tooling that moves tensors through tensor arrays,
// run through the light predictor: write_to_array at two positions,
// read_from_array of the second, assign of a tensor and of the whole array,
// tensor_array_to_tensor stacking the copy (which it empties), lod_reset of
// the stacked result and select_input choosing by a mask; three runs with
// changing batches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

void Fill(mw::BlockDef& b, const std::string& out, int32_t dtype, float value) {
  b.AddOp("fill_constant")
      .Output("Out", {out})
      .SetInt("dtype", dtype)
      .SetInts("shape", {1})
      .SetFloat("value", value)
      .SetBool("force_cpu", false);
}

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 3});
  b.AddTensorVar("x2", mw::var_type::kFP32, {-1, 3});
  b.AddTensorVar("i0", mw::var_type::kInt64, {1});
  b.AddTensorVar("i1", mw::var_type::kInt64, {1});
  b.AddTensorVar("mask", mw::var_type::kInt32, {1});
  for (const char* v : {"read", "copied", "stacked", "index", "reset", "chosen"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  }
  b.AddVar("arr", mw::var_type::kLoDTensorArray);
  b.AddVar("arr_copy", mw::var_type::kLoDTensorArray);
  b.AddFeed("x", 0);
  b.AddOp("scale")
      .Input("X", {"x"})
      .Output("Out", {"x2"})
      .SetFloat("scale", 2.f)
      .SetFloat("bias", 1.f)
      .SetBool("bias_after_scale", true);
  Fill(b, "i0", 3, 0.f);
  Fill(b, "i1", 3, 1.f);
  Fill(b, "mask", 2, 1.f);
  b.AddOp("write_to_array").Input("X", {"x"}).Input("I", {"i0"}).Output("Out", {"arr"});
  b.AddOp("write_to_array").Input("X", {"x2"}).Input("I", {"i1"}).Output("Out", {"arr"});
  b.AddOp("read_from_array").Input("X", {"arr"}).Input("I", {"i1"}).Output("Out", {"read"});
  b.AddOp("assign").Input("X", {"x"}).Output("Out", {"copied"});
  b.AddOp("assign").Input("X", {"arr"}).Output("Out", {"arr_copy"});
  b.AddOp("tensor_array_to_tensor")
      .Input("X", {"arr_copy"})
      .Output("Out", {"stacked"})
      .Output("OutIndex", {"index"})
      .SetInt("axis", 0)
      .SetBool("use_stack", true);
  b.AddOp("lod_reset").Input("X", {"stacked"}).Output("Out", {"reset"}).SetInts("target_lod",
                                                                                 {0, 1, 2});
  b.AddOp("select_input").Input("X", {"x", "read"}).Input("Mask", {"mask"}).Output("Out",
                                                                                  {"chosen"});
  int col = 0;
  for (const char* v : {"read", "copied", "stacked", "index", "reset", "chosen"}) {
    b.AddFetch(v, col++);
  }
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

std::vector<float> Elements(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(TensorArrayModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int64_t n : {2, 1, 3}) {
    SCOPED_TRACE(n);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, 3});
    std::vector<float> x, x2;
    for (int64_t i = 0; i < n * 3; ++i) {
      x.push_back(static_cast<float>(i + n));
      x2.push_back(2.f * x.back() + 1.f);
    }
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    predictor.Run();

    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({n, 3}));
    EXPECT_EQ(Elements(predictor.GetOutput(0)), x2);
    EXPECT_EQ(Elements(predictor.GetOutput(1)), x);
    const TensorZent* stacked = predictor.GetOutput(2);
    EXPECT_EQ(stacked->dims(), DDim({2, n, 3}));
    std::vector<float> both = x;
    both.insert(both.end(), x2.begin(), x2.end());
    EXPECT_EQ(Elements(stacked), both);
    EXPECT_EQ(Elements(predictor.GetOutput(3)), std::vector<float>(2, static_cast<float>(n)));
    const TensorZent* reset = predictor.GetOutput(4);
    EXPECT_EQ(reset->lod(), LoD({{0, 1, 2}}));
    EXPECT_EQ(Elements(reset), both);
    EXPECT_EQ(Elements(predictor.GetOutput(5)), x2);
    const Variable* copy = predictor.exec_scope()->FindVar("arr_copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Get<TensorArray>().empty()) << "emptied by the stacking";
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
