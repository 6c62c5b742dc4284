// A model written with the tooling, feed -> print -> fetch with the print
// kernel named, run through the light predictor: the output equals the
// input on every run and the description appears once per run up to
// first_n. Several predictors of one print model on their own threads at
// once: every text appears whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

std::string ModelBytes(int first_n, int width) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1, width});
  b.AddTensorVar("y", mw::var_type::kFP32, {1, width});
  b.AddFeed("x", 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddOp("print")
      .Input("In", {"x"})
      .Output("Out", {"y"})
      .SetInt("first_n", first_n)
      .SetString("message", "seen")
      .SetInt("summarize", -1)
      .SetBool("print_tensor_name", true)
      .SetBool("print_tensor_type", true)
      .SetBool("print_tensor_shape", true)
      .SetBool("print_tensor_lod", false)
      .SetBool("print_tensor_layout", true)
      .SetString("print_phase", "FORWARD")
      .SetBool("is_forward", true)
      .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  b.AddFetch("y", 0).KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  mw::ContainerWriter writer(1);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The text print writes for x holding `values`, written out here.
std::string Expected(const std::vector<float>& values) {
  std::string s = "Variable: x\n  - message: seen\n  - place: host\n  - shape: {1," +
                  std::to_string(values.size()) + "}\n  - layout: NCHW\n  - dtype: float\n" +
                  "  - data: [";
  for (size_t i = 0; i < values.size(); ++i) {
    s += (i == 0 ? " " : "  ") + std::to_string(static_cast<int>(values[i]));
  }
  return s + "]\n";
}

std::vector<float> Values(int width, int base) {
  std::vector<float> v(width);
  for (int i = 0; i < width; ++i) v[i] = static_cast<float>(base + i);
  return v;
}

// Feeds `x`, runs, and returns the fetched output.
std::vector<float> RunOnce(DizirPredictor* predictor, const std::vector<float>& x) {
  TensorZent* in = predictor->GetInput(0);
  in->Resize({1, static_cast<int64_t>(x.size())});
  std::copy(x.begin(), x.end(), in->mutable_data<float>());
  predictor->Run();
  const TensorZent* out = predictor->GetOutput(0);
  return std::vector<float>(out->data<float>(), out->data<float>() + out->numel());
}

TEST(PrintModel, PrintsTheFirstRunsAndPassesEveryRunThrough) {
  constexpr int kWidth = 5;
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(2, kWidth), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::vector<float> x = Values(kWidth, 10 * run);
    testing::internal::CaptureStdout();
    const std::vector<float> y = RunOnce(&predictor, x);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(y, x);
    EXPECT_EQ(text, run < 2 ? Expected(x) : "");
  }
}

TEST(PrintModel, ConcurrentPredictorsPrintWholeTexts) {
  constexpr int kThreads = 4, kRuns = 6, kWidth = 300;
  const std::string bytes = ModelBytes(-1, kWidth);
  std::set<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRuns; ++r) expected.insert(Expected(Values(kWidth, 1000 * t + 100 * r)));
  }
  std::vector<int> mismatches(kThreads, 0);
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      DizirPredictor predictor(bytes, true);
      for (int r = 0; r < kRuns; ++r) {
        const std::vector<float> x = Values(kWidth, 1000 * t + 100 * r);
        if (RunOnce(&predictor, x) != x) ++mismatches[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
  // Cut the text at every "Variable: " line: each piece is one whole text.
  std::multiset<std::string> pieces;
  size_t start = 0;
  while (start < out.size()) {
    size_t next = out.find("Variable: ", start + 1);
    if (next == std::string::npos) next = out.size();
    pieces.insert(out.substr(start, next - start));
    start = next;
  }
  EXPECT_EQ(pieces.size(), static_cast<size_t>(kThreads * kRuns));
  EXPECT_EQ(std::set<std::string>(pieces.begin(), pieces.end()), expected);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
