// A model built with the tooling that only cuts tensors, run through the
// light predictor at two input shapes: an ARM float slice dropping the
// channel axis, a host strided_slice walking the width backwards, a host
// crop_tensor with -1 extents, and an ARM int64 slice whose fed
// StartsTensor changes between runs; and host crops of rank-0 tensors.
// Every operator names its kernel. Checked against plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/tensor_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Used both to build the model and to shape the fed ids, so the two stay in step. A negative start
// is counted back from this width.
constexpr int64_t kCols = 6;

// One run of the model. The expected values read channel 1 and columns w - 2 and w - 3, so a case
// needs c >= 2 and w >= 3. A start may be negative, but must still name a column of the ids once
// kCols is added.
struct Case {
  int64_t n, c, h, w;
  int64_t start;
};

TEST(SlicingModel, RunsThroughThePredictorAtTwoShapes) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(networks::SlicingModel(kCols), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // One predictor serves every case, so a shape or start kept from the run before would show up as
  // a wrong result. The third case returns to the first shape with another start.
  for (const Case& r : {Case{2, 3, 5, 4, 1}, Case{1, 4, 6, 5, 3}, Case{2, 3, 5, 4, -2}}) {
    SCOPED_TRACE("shape " + std::to_string(r.h) + "x" + std::to_string(r.w) + ", start " +
                 std::to_string(r.start));
    // Small whole numbers are exact in float and the slices only move them, so the results can be
    // compared with ==.
    const std::vector<float> x = test::SmallInts(static_cast<size_t>(r.n * r.c * r.h * r.w),
                                                 static_cast<uint32_t>(r.h), -9, 9);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({r.n, r.c, r.h, r.w});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    TensorZent* ids = predictor.GetInput(1);
    ids->Resize({r.n, kCols});
    int64_t* id = ids->mutable_data<int64_t>();
    // The ids start at 2^40, where neighbouring floats lie 2^17 apart and the low 32 bits hold
    // just i. A kernel that passes them through float or a 32-bit integer therefore fails the
    // comparison.
    for (int64_t i = 0; i < r.n * kCols; ++i) id[i] = (int64_t{1} << 40) + i;
    TensorZent* start = predictor.GetInput(2);
    start->Resize({1});
    *start->mutable_data<int64_t>() = r.start;
    predictor.Run();

    // cropped[n][i][j] = x[n][1][2i][w - 2 - j]
    const int64_t rows = (r.h + 1) / 2;
    // The height is taken in steps of two from row 0: h = 5 and h = 6 both give rows 0, 2 and 4.
    // The width gives two columns right to left, 2 then 1 for w = 4.
    std::vector<float> want;
    for (int64_t n = 0; n < r.n; ++n)
      for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < 2; ++j) {
          // Row-major offset into the fed tensor with the channel fixed at 1. For shape 2x3x5x4, n
          // = 1, i = 2 and j = 0 give ((3 + 1) * 5 + 4) * 4 + 2 = 98.
          want.push_back(x[((n * r.c + 1) * r.h + 2 * i) * r.w + (r.w - 2 - j)]);
        }
    const TensorZent* cropped = predictor.GetOutput(0);
    EXPECT_EQ(cropped->dims(), DDim({r.n, rows, 2}));
    EXPECT_EQ(std::vector<float>(cropped->data<float>(), cropped->data<float>() + cropped->numel()),
              want);

    // Start -2 becomes 4, which leaves columns 4 and 5; start 1 leaves five columns.
    const int64_t s = r.start < 0 ? r.start + kCols : r.start;
    std::vector<int64_t> want_tail;
    for (int64_t n = 0; n < r.n; ++n)
      for (int64_t j = s; j < kCols; ++j) want_tail.push_back((int64_t{1} << 40) + n * kCols + j);
    const TensorZent* tail = predictor.GetOutput(1);
    EXPECT_EQ(tail->dims(), DDim({r.n, kCols - s}));
    EXPECT_EQ(tail->precision(), PrecisionType::kInt64);
    EXPECT_EQ(std::vector<int64_t>(tail->data<int64_t>(), tail->data<int64_t>() + tail->numel()),
              want_tail);
  }
}

// crop of rank-0 tensors: the box of no axes is the one element.
std::string ScalarCropModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("f", mw::var_type::kFP32, {});
  b.AddTensorVar("i", mw::var_type::kInt32, {});
  b.AddTensorVar("f_out", mw::var_type::kFP32, {});
  b.AddTensorVar("i_out", mw::var_type::kInt32, {});
  const auto host = [](mw::OpDef& op, PrecisionType p) {
    op.KernelType("def", TARGET(kHost), p, DATALAYOUT(kAny));
  };
  host(b.AddFeed("f", 0), PRECISION(kAny));
  host(b.AddFeed("i", 1), PRECISION(kAny));
  // Each tensor is both X and Y of its own crop, with empty offsets and shape to match its rank.
  // The first letter of the name picks the float or the int32 kernel.
  for (const char* v : {"f", "i"}) {
    host(b.AddOp("crop")
             .Input("X", {v})
             .Input("Y", {v})
             .Output("Out", {std::string(v) + "_out"})
             .SetInts("offsets", {})
             .SetInts("shape", {}),
         *v == 'f' ? PRECISION(kFloat) : PRECISION(kInt32));
  }
  host(b.AddFetch("f_out", 0), PRECISION(kAny));
  host(b.AddFetch("i_out", 1), PRECISION(kAny));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(SlicingModel, CropOfARankZeroTensorCopiesItsElement) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(ScalarCropModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // The second value has no exact float, the nearest being 123456792, so an int32 crop that went
  // through float would be caught.
  for (const int32_t v : {-7, 123456789}) {
    TensorZent* f = predictor.GetInput(0);
    f->Resize(std::vector<int64_t>{});
    *f->mutable_data<float>() = static_cast<float>(v) / 4;
    TensorZent* i = predictor.GetInput(1);
    i->Resize(std::vector<int64_t>{});
    *i->mutable_data<int32_t>() = v;
    predictor.Run();
    const TensorZent* f_out = predictor.GetOutput(0);
    EXPECT_EQ(f_out->dims().size(), 0u);
    // A rank-0 tensor still holds one element; the element is read just after this check, so a
    // failure here has to stop the test.
    ASSERT_EQ(f_out->numel(), 1);
    EXPECT_EQ(*f_out->data<float>(), static_cast<float>(v) / 4);
    const TensorZent* i_out = predictor.GetOutput(1);
    EXPECT_EQ(i_out->dims().size(), 0u);
    EXPECT_EQ(i_out->precision(), PrecisionType::kInt32);
    ASSERT_EQ(i_out->numel(), 1);
    EXPECT_EQ(*i_out->data<int32_t>(), v);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
