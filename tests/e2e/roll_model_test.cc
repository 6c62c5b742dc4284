// roll through the light predictor in a model built with the tooling: the
// host kernel moves 4-byte elements, so an int32 input is rotated like a
// float one and stays int32, while 8-byte inputs are refused by their type
// and 1-byte ones by their bytes.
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

constexpr int64_t kRows = 3, kCols = 5;

// rolled = x rolled by 1 along axis 0 and by -2 along axis 1.
std::string RollModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kInt32, {kRows, kCols});
  b.AddTensorVar("rolled", mw::var_type::kInt32, {kRows, kCols});
  const auto host = [](mw::OpDef& op, PrecisionType p) {
    op.KernelType("def", TARGET(kHost), p, DATALAYOUT(kAny));
  };
  host(b.AddFeed("x", 0), PRECISION(kAny));
  host(b.AddOp("roll")
           .Input("X", {"x"})
           .Output("Out", {"rolled"})
           .SetInt64s("shifts", {1, -2})
           .SetInt64s("axis", {0, 1}),
       PRECISION(kFloat));
  host(b.AddFetch("rolled", 0), PRECISION(kAny));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// out[i][j] = x[(i - 1) mod rows][(j + 2) mod cols]
template <typename T>
std::vector<T> Rolled(const std::vector<T>& x) {
  std::vector<T> out;
  for (int64_t i = 0; i < kRows; ++i)
    for (int64_t j = 0; j < kCols; ++j)
      out.push_back(x[((i + kRows - 1) % kRows) * kCols + (j + 2) % kCols]);
  return out;
}

template <typename T>
std::vector<T> RunRoll(DizirPredictor* predictor, const std::vector<T>& x) {
  TensorZent* in = predictor->GetInput(0);
  in->Resize({kRows, kCols});
  std::copy(x.begin(), x.end(), in->mutable_data<T>());
  predictor->Run();
  const TensorZent* out = predictor->GetOutput(0);
  EXPECT_EQ(out->dims(), DDim({kRows, kCols}));
  EXPECT_EQ(out->precision(), PrecisionTypeTrait<T>::Type());
  return std::vector<T>(out->data<T>(), out->data<T>() + out->numel());
}

TEST(RollModel, RotatesInt32AndFloatAlike) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(RollModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // Bit patterns of NaNs, signalling ones among them: moved, not loaded.
  std::vector<int32_t> ints;
  for (int32_t i = 0; i < kRows * kCols; ++i) ints.push_back(i % 2 ? -1 - i : 0x7f800001 + i);
  EXPECT_EQ(RunRoll(&predictor, ints), Rolled(ints));
  std::vector<float> floats;
  for (int i = 0; i < kRows * kCols; ++i) floats.push_back(0.5f * i - 3.f);
  EXPECT_EQ(RunRoll(&predictor, floats), Rolled(floats));
}

TEST(RollModelDeathTest, RefusesElementsOfOtherWidths) {
  test::ScopedDevice dev;
  const std::string bytes = RollModel();
  EXPECT_DEATH(
      {
        DizirPredictor predictor(bytes, true);
        RunRoll(&predictor, std::vector<int64_t>(kRows * kCols, 1));
      },
      "roll X holds int64_t elements where the kernel moves elements of 4 bytes");
  EXPECT_DEATH(
      {
        DizirPredictor predictor(bytes, true);
        RunRoll(&predictor, std::vector<int8_t>(kRows * kCols, 1));
      },
      "roll X \\{3,5\\} holds fewer bytes than its elements of 4 bytes");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
