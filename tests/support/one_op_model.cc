/*
 * Writes a model holding a single operator between its feeds and fetches, fills the feeds with
 * fixed patterns, and checks that the model fails in both ways a missing kernel can show. An
 * input's position in the list is its feed column, in the bytes and when feeding alike.
 */
#include "tests/support/one_op_model.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/log_recorder.h"

namespace morvik {
namespace zent {
namespace test {

namespace mw = model_writer;

std::string OneOpModel::Bytes(bool kernel_type) const {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  // Dims are left at -1 here; the real ones are set on the tensors by Feed.
  for (const FedInput& in : inputs) {
    b.AddTensorVar(in.name, in.int64 ? mw::var_type::kInt64 : mw::var_type::kFP32, {-1});
  }
  for (const std::string& out : outputs) b.AddTensorVar(out, mw::var_type::kFP32, {-1});
  for (const std::string& v : extra_vars) b.AddTensorVar(v, mw::var_type::kFP32, {-1});
  for (size_t i = 0; i < inputs.size(); ++i) b.AddFeed(inputs[i].name, static_cast<int32_t>(i));
  mw::OpDef& added = b.AddOp(op.type);
  // Copies arguments and attributes over the new operator, so the kernel type must come
  // afterwards.
  added = op;
  if (kernel_type) added.KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  for (size_t i = 0; i < outputs.size(); ++i) b.AddFetch(outputs[i], static_cast<int32_t>(i));
  mw::ContainerWriter writer(1);
  writer.set_program(prog);
  return writer.ToBytes();
}

// Integer inputs repeat 0, 1, 2, while float inputs count up from 1, so four elements are 0, 1, 2,
// 0 or 1, 2, 3, 4.
void OneOpModel::Feed(DizirPredictor* predictor) const {
  for (size_t i = 0; i < inputs.size(); ++i) {
    const FedInput& in = inputs[i];
    TensorZent* t = predictor->GetInput(static_cast<int>(i));
    t->Resize(in.dims);
    t->set_lod(in.lod);
    const int64_t n = t->numel();
    if (in.int64) {
      int64_t* data = t->mutable_data<int64_t>();
      for (int64_t k = 0; k < n; ++k) data[k] = k % 3;
    } else {
      float* data = t->mutable_data<float>();
      for (int64_t k = 0; k < n; ++k) data[k] = static_cast<float>(k + 1);
    }
  }
}

void ExpectNoKernelOutcomes(const OneOpModel& model) {
  SCOPED_TRACE(model.op.type);
  // Used as a regular expression, hence the escaped dot; the operator type goes in unescaped and
  // must hold no special characters.
  const std::string named = "kernel for '" + model.op.type + "' is not supported by Morvik-Zent\\.";
  EXPECT_DEATH(DizirPredictor(model.Bytes(true), true), named);
  // The recorder lives inside the statement because that runs in the child process. Exiting with 0
  // does not count as a death, so a missing warning fails the check.
  EXPECT_DEATH(
      {
        LogRecorder log;
        DizirPredictor predictor(model.Bytes(false), true);
        // Without the warning the run would end for another reason.
        if (!log.Contains("No kernels found for " + model.op.type)) std::exit(0);
        model.Feed(&predictor);
        predictor.Run();
      },
      "Check failed: kernel_: kernel null");
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
