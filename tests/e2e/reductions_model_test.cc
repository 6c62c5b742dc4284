// A model built with the tooling that only reduces, run through the light
// predictor at two batch sizes: on ARM reduce_max over the channels,
// reduce_min over H and W, reduce_prod over the channels, reduce_sum over H
// and W with keep_dim, reduce_mean over H and W (no kernel type: the "def"
// kernel), reduce_max of an int64 input through "i64"; on the host arg_max
// over the channels with int32 indices, and reduce_all / reduce_any of a
// bool input. Checked against plain loops.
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
#include "tools/networks/reduction_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// The extents are all different, so reducing over the wrong axis changes the output shape or its
// element count.
constexpr int64_t kC = 3, kH = 4, kW = 5;

// T must be the element type the tensor really holds, since the buffer is read as T without
// conversion.
template <typename T>
std::vector<T> Values(const TensorZent* t) {
  return std::vector<T>(t->data<T>(), t->data<T>() + t->numel());
}

TEST(ReductionsModel, RunsThroughThePredictorAtTwoBatches) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(networks::ReductionsModel(kC, kH, kW), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // The batch grows from 2 to 3 and then shrinks to 1 on one predictor, so output shapes must
  // follow the input on every run.
  for (const int64_t n : {2, 3, 1}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const size_t count = static_cast<size_t>(n * kC * kH * kW);
    // Small integers keep the float results exact: a product of 3 channels stays within 27 and a
    // sum over 20 pixels within 60. That is why these outputs can be compared with EXPECT_EQ.
    const std::vector<float> x = test::SmallInts(count, static_cast<uint32_t>(n), -3, 3);
    // Flat NCHW offset: (1, 2, 3, 4) gives ((1 * 3 + 2) * 4 + 3) * 5 + 4 = 119, the last element
    // of a batch of 2.
    const auto at = [&](int64_t i, int64_t c, int64_t h, int64_t w) {
      return ((i * kC + c) * kH + h) * kW + w;
    };
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, kC, kH, kW});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    TensorZent* in_i = predictor.GetInput(1);
    in_i->Resize({n, kC, kH, kW});
    int64_t* xi = in_i->mutable_data<int64_t>();
    // The offset of 2^40 does not fit in 32 bits, and floats of that size are 131072 apart. A
    // kernel that went through int32 or float would lose the small differences that decide the
    // maximum.
    for (size_t i = 0; i < count; ++i) xi[i] = (int64_t{1} << 40) + static_cast<int64_t>(x[i]);
    TensorZent* in_b = predictor.GetInput(2);
    in_b->Resize({n, kC, kH, kW});
    bool* xb = in_b->mutable_data<bool>();
    // Only -3 and -2 become false, so reduce_all and reduce_any see a mix of both values.
    for (size_t i = 0; i < count; ++i) xb[i] = x[i] > -2;
    predictor.Run();

    std::vector<float> max, prod, min, sum, mean;
    std::vector<int64_t> max_i64;
    std::vector<int32_t> arg;
    std::vector<bool> all;
    for (int64_t i = 0; i < n; ++i) {
      for (int64_t h = 0; h < kH; ++h)
        for (int64_t w = 0; w < kW; ++w) {
          // The maximum starts from channel 0 and not from zero, because all channels of a pixel
          // can be negative.
          float m = x[at(i, 0, h, w)], p = 1.f;
          int32_t a = 0;
          bool every = true;
          for (int64_t c = 0; c < kC; ++c) {
            const float v = x[at(i, c, h, w)];
            m = std::max(m, v);
            p *= v;
            // With >= a tie moves the index on: channels 2, 3, 3 give index 2, where > would stop
            // at 1.
            if (v >= x[at(i, a, h, w)]) a = static_cast<int32_t>(c);  // the last maximum
            every = every && xb[at(i, c, h, w)];
          }
          max.push_back(m);
          prod.push_back(p);
          arg.push_back(a);
          all.push_back(every);
        }
      for (int64_t c = 0; c < kC; ++c) {
        float lo = x[at(i, c, 0, 0)], s = 0.f;
        for (int64_t h = 0; h < kH; ++h)
          for (int64_t w = 0; w < kW; ++w) {
            lo = std::min(lo, x[at(i, c, h, w)]);
            s += x[at(i, c, h, w)];
          }
        min.push_back(lo);
        sum.push_back(s);
        // Dividing by 20 is generally not exact in float, so the mean alone is compared with a
        // tolerance.
        mean.push_back(s / (kH * kW));
        // The int64 maximum runs over W only and leaves one value per image, channel and row.
        for (int64_t h = 0; h < kH; ++h) {
          int64_t m = xi[at(i, c, h, 0)];
          for (int64_t w = 0; w < kW; ++w) m = std::max(m, xi[at(i, c, h, w)]);
          max_i64.push_back(m);
        }
      }
    }
    // reduce_any folds the batch and the channels together, so its result is [H, W] whatever n is.
    // The pixel loops are outermost to push the values in that order.
    std::vector<bool> any;
    for (int64_t h = 0; h < kH; ++h)
      for (int64_t w = 0; w < kW; ++w) {
        bool some = false;
        for (int64_t i = 0; i < n; ++i)
          for (int64_t c = 0; c < kC; ++c) some = some || xb[at(i, c, h, w)];
        any.push_back(some);
      }

    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({n, kH, kW}));
    EXPECT_EQ(Values<float>(predictor.GetOutput(0)), max);
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({n, kC}));
    EXPECT_EQ(Values<float>(predictor.GetOutput(1)), min);
    EXPECT_EQ(Values<float>(predictor.GetOutput(2)), prod);
    EXPECT_EQ(predictor.GetOutput(3)->dims(), DDim({n, kC, 1, 1}));
    EXPECT_EQ(Values<float>(predictor.GetOutput(3)), sum);
    EXPECT_TRUE(test::ExpectNear(mean, Values<float>(predictor.GetOutput(4)), 1e-6f));
    EXPECT_EQ(predictor.GetOutput(5)->precision(), PrecisionType::kInt64);
    EXPECT_EQ(Values<int64_t>(predictor.GetOutput(5)), max_i64);
    EXPECT_EQ(predictor.GetOutput(6)->precision(), PrecisionType::kInt32);
    EXPECT_EQ(Values<int32_t>(predictor.GetOutput(6)), arg);
    const std::vector<bool> got_all = Values<bool>(predictor.GetOutput(7));
    EXPECT_EQ(got_all, all);
    EXPECT_EQ(predictor.GetOutput(8)->dims(), DDim({kH, kW}));
    EXPECT_EQ(Values<bool>(predictor.GetOutput(8)), any);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
