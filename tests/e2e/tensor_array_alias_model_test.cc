// A model built with the tooling on the tensor-array kernels of assign and
// reverse, each named by its "def_tensor_array" alias: three fed tensors of
// different row counts written to an array, the array copied by assign and
// reversed by reverse, and each result joined by tensor_array_to_tensor;
// run twice through the predictor against the tensors in order and in
// reverse order.
#include <gtest/gtest.h>

#include <cstdint>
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

std::string ArrayCopyReverseModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  const char* parts[] = {"a", "b", "c"};
  const char* ids[] = {"i0", "i1", "i2"};
  for (int k = 0; k < 3; ++k) {
    b.AddTensorVar(parts[k], mw::var_type::kFP32, {-1, 3});
    b.AddTensorVar(ids[k], mw::var_type::kInt64, {1});
    b.AddFeed(parts[k], 2 * k);
    b.AddFeed(ids[k], 2 * k + 1);
  }
  for (const char* v : {"copied", "reversed"}) b.AddTensorVar(v, mw::var_type::kFP32, {-1, 3});
  for (const char* v : {"copied_index", "reversed_index"}) {
    b.AddTensorVar(v, mw::var_type::kInt32, {-1});
  }
  for (const char* v : {"arr", "arr_copy", "arr_rev"}) b.AddVar(v, mw::var_type::kLoDTensorArray);
  for (int k = 0; k < 3; ++k) {
    b.AddOp("write_to_array").Input("X", {parts[k]}).Input("I", {ids[k]}).Output("Out", {"arr"});
  }
  const auto host_list = [](mw::OpDef& op) -> mw::OpDef& {
    return op.KernelType("def_tensor_array", TargetType::kHost, PrecisionType::kAny,
                         op.type == "assign" ? DataLayoutType::kAny : DataLayoutType::kNCHW);
  };
  host_list(b.AddOp("assign").Input("X", {"arr"}).Output("Out", {"arr_copy"}));
  host_list(b.AddOp("reverse").Input("X", {"arr"}).Output("Out", {"arr_rev"}).SetInts("axis", {0}));
  for (const char* v : {"copied", "reversed"}) {
    const std::string name(v);
    b.AddOp("tensor_array_to_tensor")
        .Input("X", {name == "copied" ? "arr_copy" : "arr_rev"})
        .Output("Out", {name})
        .Output("OutIndex", {name + "_index"})
        .SetInt("axis", 0)
        .SetBool("use_stack", false);
  }
  b.AddFetch("copied", 0);
  b.AddFetch("reversed", 1);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

std::vector<float> Elements(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(TensorArrayAliasModel, AssignAndReverseOfATensorArray) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ArrayCopyReverseModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // Tensor k has k + 1 rows of 3 values, all distinct.
    std::vector<std::vector<float>> parts(3);
    for (int64_t k = 0; k < 3; ++k) {
      TensorZent* x = predictor.GetInput(static_cast<int>(2 * k));
      x->Resize({k + 1, 3});
      float* data = x->mutable_data<float>();
      for (int64_t i = 0; i < (k + 1) * 3; ++i) {
        data[i] = static_cast<float>(10 * k + i + run);
        parts[static_cast<size_t>(k)].push_back(data[i]);
      }
      TensorZent* id = predictor.GetInput(static_cast<int>(2 * k + 1));
      id->Resize({1});
      id->mutable_data<int64_t>()[0] = k;
    }
    predictor.Run();
    std::vector<float> in_order, reversed;
    for (int k = 0; k < 3; ++k) {
      in_order.insert(in_order.end(), parts[static_cast<size_t>(k)].begin(),
                      parts[static_cast<size_t>(k)].end());
      reversed.insert(reversed.end(), parts[static_cast<size_t>(2 - k)].begin(),
                      parts[static_cast<size_t>(2 - k)].end());
    }
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({6, 3}));
    EXPECT_EQ(Elements(predictor.GetOutput(0)), in_order);
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({6, 3}));
    EXPECT_EQ(Elements(predictor.GetOutput(1)), reversed);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
