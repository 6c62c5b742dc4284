// A self-attention block built with the tooling, through the public
// predictor from memory and from a file at 1 and 4 threads: a rank-3 by
// rank-2 projection against a persistable weight, scores Q K^T / sqrt(d)
// (trans_y and alpha), softmax, the product with V and a residual sum, each
// operator naming its kernel; against a plain double-precision forward pass
// as the batch and the sequence length change.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "api/morvik_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tests/support/temp_tree.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using zent_api_dranex::CreateMorvikPredictor;
using zent_api_dranex::MobileConfig;
using zent_api_dranex::MorvikPredictor;

// Width of the last axis of x. The weight is kD by kD, so q keeps the shape of x; the product with
// x transposed and the residual sum both rely on that.
constexpr int64_t kD = 8;

// Drawn once from a fixed seed and kept, so the weight stored in the model and the one the
// reference multiplies by are the same 64 values.
const std::vector<float>& Weight() {
  static const std::vector<float> w = test::RandomFloats(kD * kD, 17, -0.5f, 0.5f);
  return w;
}

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, -1, kD});
  b.AddTensorVar("w", mw::var_type::kFP32, {kD, kD}, true);
  // Batch and length stay -1 because one loaded model is run on several shapes; scores and p are
  // [batch, s, s], the others [batch, s, kD].
  for (const char* v : {"q", "scores", "p", "ctx", "out"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {-1, -1, -1});
  }
  b.AddFeed("x", 0);
  const auto arm_float = [](mw::OpDef& op, const std::string& alias) {
    op.KernelType(alias, TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  const auto matmul = [&](const std::string& x, const std::string& y, const std::string& out,
                          bool trans_y, float alpha) {
    arm_float(b.AddOp("matmul_v2")
                  .Input("X", {x})
                  .Input("Y", {y})
                  .Output("Out", {out})
                  .SetBool("trans_x", false)
                  .SetBool("trans_y", trans_y)
                  .SetFloat("alpha", alpha),
              "def");
  };
  matmul("x", "w", "q", false, 1.f);
  // Keys are x itself, not a second projection. For x [2, 5, 8], q is [2, 5, 8] and the scores are
  // [2, 5, 5], scaled by 1 / sqrt(8), about 0.354.
  matmul("q", "x", "scores", true, 1.f / std::sqrt(static_cast<float>(kD)));
  // Axis -1 normalizes over the keys, so each query's row of weights sums to 1.
  arm_float(b.AddOp("softmax").Input("X", {"scores"}).Output("Out", {"p"}).SetInt("axis", -1),
            "def");
  matmul("p", "x", "ctx", false, 1.f);
  arm_float(b.AddOp("sum").Input("X", {"ctx", "x"}).Output("Out", {"out"}), "sum_fp32");
  b.AddFetch("out", 0);
  mw::ContainerWriter writer(2);
  // The parameter goes by the name of the persistable variable declared above, which ties the data
  // to the projection's Y input.
  writer.set_program(prog).AddParam(mw::MakeParam("w", {kD, kD}, Weight()));
  return writer.ToBytes();
}

// out = softmax(x W x^T / sqrt(d)) x + x per batch, in double.
std::vector<float> Reference(const std::vector<float>& x, int64_t batches, int64_t s) {
  const std::vector<float>& w = Weight();
  std::vector<float> out;
  for (int64_t b = 0; b < batches; ++b) {
    // Batches lie one after another: with s = 5, batch 1 starts at float 40.
    const float* xb = x.data() + b * s * kD;
    std::vector<double> q(s * kD, 0.0);
    for (int64_t i = 0; i < s; ++i) {
      for (int64_t j = 0; j < kD; ++j) {
        // Widening one factor makes the product and the running sum double, which keeps rounding
        // here well below the tolerance of the comparison.
        for (int64_t k = 0; k < kD; ++k) q[i * kD + j] += double{xb[i * kD + k]} * w[k * kD + j];
      }
    }
    for (int64_t i = 0; i < s; ++i) {
      std::vector<double> p(s, 0.0);
      double top = -1e300, total = 0;
      for (int64_t j = 0; j < s; ++j) {
        for (int64_t k = 0; k < kD; ++k) p[j] += q[i * kD + k] * xb[j * kD + k];
        p[j] /= std::sqrt(static_cast<double>(kD));
        top = std::max(top, p[j]);
      }
      // Subtracting the row's maximum makes the largest exponent 0, so exp cannot overflow and
      // total is at least 1; the ratio p[j] / total is unchanged by the shift. The scores are
      // overwritten by their exponentials in the same pass.
      for (double& v : p) total += (v = std::exp(v - top));
      for (int64_t k = 0; k < kD; ++k) {
        double sum = 0;
        for (int64_t j = 0; j < s; ++j) sum += p[j] / total * xb[j * kD + k];
        out.push_back(static_cast<float>(sum + xb[i * kD + k]));
      }
    }
  }
  return out;
}

TEST(AttentionModel, MatchesTheReferenceFromMemoryAndFileAtOneAndFourThreads) {
  test::ScopedDevice dev;
  const std::string bytes = ModelBytes();
  MobileConfig memory;
  memory.set_model_from_buffer(bytes);
  test::TempTree dir;
  dir.Write("attention.nb", bytes);
  MobileConfig file;
  file.set_model_from_file(dir.root() + "/attention.nb");
  for (int threads : {1, 4}) {
    for (MobileConfig* config : {&memory, &file}) {
      SCOPED_TRACE(std::to_string(threads) + (config == &memory ? " thread(s), memory" : " thread(s), file"));
      config->set_threads(threads);
      // Must exist before the predictor is created, so that messages logged while kernels are
      // being chosen are recorded.
      test::LogRecorder log;
      std::shared_ptr<MorvikPredictor> p = CreateMorvikPredictor(*config);
      EXPECT_FALSE(log.Contains("No kernels found"));
      // The same predictor takes all three shapes, growing and then shrinking. With one position
      // the softmax yields 1, so the last shape must give out = 2x.
      for (const auto& shape : std::vector<std::vector<int64_t>>{{2, 5, kD}, {3, 17, kD}, {1, 1, kD}}) {
        SCOPED_TRACE(DDim(shape).ToString());
        const int64_t n = shape[0] * shape[1] * kD;
        // Seeding by the element count gives each shape the same input at every thread count and
        // from either model source.
        const std::vector<float> x = test::RandomFloats(n, static_cast<uint32_t>(n), -1.f, 1.f);
        std::unique_ptr<zent_api_dranex::Tensor> in = p->GetInput(0);
        in->Resize(shape);
        std::copy(x.begin(), x.end(), in->mutable_data<float>());
        p->Run();
        std::unique_ptr<const zent_api_dranex::Tensor> out = p->GetOutput(0);
        // Fatal on mismatch, since the comparison below reads n floats from the output buffer.
        ASSERT_EQ(out->shape(), shape);
        EXPECT_TRUE(test::ExpectNear(Reference(x, shape[0], shape[1]),
                                     std::vector<float>(out->data<float>(), out->data<float>() + n),
                                     1e-5f));
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
