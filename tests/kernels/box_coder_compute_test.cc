// The ARM and host box_coder kernels side by side with the double
// reference, over encoding and both decoding axes with each variance source;
// the decode_bboxes kernel; and the fatal rows of both: short variance
// lists, a PriorBoxVar that stops matching, unknown code types and counts
// that do not fit the tensors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "operators/params/detection.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/box_reference.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

const Place kArmFloat(TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Boxes of four values, the third ending between 0.2 and 0.7 and the fourth between 0.3 and 0.8.
// The reference is computed from the ARM coder's tensors and also compared with the host's output,
// so equal seeds have to give equal boxes.
std::vector<float> Boxes(int n, uint32_t seed) {
  std::vector<float> b = test::RandomFloats(n * 4, seed, 0.0f, 0.5f);
  for (int i = 0; i < n; ++i) b[i * 4 + 2] += 0.2f, b[i * 4 + 3] += 0.3f;
  return b;
}

// Where the variances come from: nowhere, one list of four values shared by the priors, or a
// tensor with a row of four per prior.
enum class VarSource { kNone, kList, kTensor };

// One box_coder kernel and its tensors.
struct Coder {
  // The parameter keeps the addresses of these tensors, so a Coder must not be moved once built.
  // Resizing a tensor later is seen by the kernel through the same pointer.
  TensorZent prior, prior_var, target, out;
  operators::BoxCoderParam param;
  std::unique_ptr<KernelBase> kernel;

  Coder(const Place& place, const std::string& code, int axis, bool normalized, VarSource src,
        int priors, const std::vector<int64_t>& target_dims) {
    kernel = test::CreateRegisteredKernel("box_coder", place);
    test::SetTensor(&prior, {priors, 4}, Boxes(priors, 1));
    // For decoding, the target is a block of offsets, such as {3, 7, 4} with 84 values. Encoding
    // needs boxes instead, so the next line replaces the values with {n, 4} corner boxes.
    std::vector<float> t = test::RandomFloats(DDim(target_dims).Product(), 2, 0.0f, 0.5f);
    if (code == "encode_center_size") t = Boxes(static_cast<int>(target_dims[0]), 2);
    test::SetTensor(&target, target_dims, t);
    param.prior_box = &prior;
    param.target_box = &target;
    param.proposals = &out;
    param.code_type = code;
    param.axis = axis;
    param.box_normalized = normalized;
    // At most one source is filled in. With kNone both the pointer and the list keep their
    // defaults.
    if (src == VarSource::kTensor) {
      test::SetTensor(&prior_var, {priors, 4}, test::RandomFloats(priors * 4, 3, 0.1f, 0.3f));
      param.prior_box_var = &prior_var;
    }
    if (src == VarSource::kList) param.variance = {0.1f, 0.2f, 0.3f, 0.4f};
    kernel->SetParam(param);
  }
  std::vector<float> Run() {
    kernel->Launch();
    return test::Values<float>(out);
  }
  // Reports the variances to the reference in the same order of choice the constructor uses. The
  // values are widened from the kernel's own floats, so both sides start from identical numbers.
  // Without a source the default-constructed RefVariance is returned.
  test::RefVariance Variance() const {
    test::RefVariance v;
    if (param.prior_box_var != nullptr) {
      v.kind = test::RefVariance::kRows;
      const std::vector<float> r = test::Values<float>(prior_var);
      v.values.assign(r.begin(), r.end());
    } else if (!param.variance.empty()) {
      v.kind = test::RefVariance::kList;
      v.values.assign(param.variance.begin(), param.variance.end());
    }
    return v;
  }
};

TEST(BoxCoderKernels, ArmAndHostAgreeWithTheReference) {
  test::ScopedDevice dev;
  struct Case {
    std::string code;
    int axis;
    std::vector<int64_t> target;
  };
  const int priors = 7;
  // The axis tells which target dimension runs over the priors: with axis 0 it is the second, {3,
  // 7, 4}, and with axis 1 the first, {7, 5, 4}. Encoding pairs 3 targets with 7 priors.
  const std::vector<Case> cases = {{"encode_center_size", 0, {3, 4}},
                                   {"decode_center_size", 0, {3, priors, 4}},
                                   {"decode_center_size", 1, {priors, 5, 4}}};
  for (const Case& c : cases) {
    for (VarSource src : {VarSource::kNone, VarSource::kList, VarSource::kTensor}) {
      for (bool normalized : {true, false}) {
        SCOPED_TRACE(c.code + " axis " + std::to_string(c.axis) + " variance source " +
                     std::to_string(static_cast<int>(src)) + (normalized ? " normalised" : ""));
        Coder arm(kArmFloat, c.code, c.axis, normalized, src, priors, c.target);
        Coder host(kHostFloat, c.code, c.axis, normalized, src, priors, c.target);
        const std::vector<float> a = arm.Run(), h = host.Run();
        const std::vector<float> t = test::Values<float>(arm.target);
        const std::vector<float> p = test::Values<float>(arm.prior);
        const std::vector<double> want =
            c.code == "encode_center_size"
                ? test::RefBoxEncode(t.data(), c.target[0], p.data(), priors, arm.Variance(),
                                     normalized)
                : test::RefBoxDecode(t.data(), c.target[0], c.target[1], 4, p.data(),
                                     arm.Variance(), normalized, c.axis == 1);
        // The double results are rounded to float first, as the comparison takes float vectors.
        const std::vector<float> wantf(want.begin(), want.end());
        EXPECT_TRUE(test::ExpectNear(wantf, a, 2e-6f)) << "ARM";
        EXPECT_TRUE(test::ExpectNear(wantf, h, 2e-6f)) << "host";
        EXPECT_TRUE(test::ExpectNear(a, h, 2e-6f)) << "ARM against host";
        // Encoding turns {3, 4} into {3, 7, 4}, one row per pair of target and prior. Decoding
        // keeps the shape of its target.
        EXPECT_EQ(arm.out.dims(), DDim({c.target[0], c.code[0] == 'e' ? priors : c.target[1], 4}));
      }
    }
  }
}

TEST(BoxCoderKernelsDeathTest, ShortListsChangedVariancesAndUnknownCodes) {
  for (const Place& place : {kArmFloat, kHostFloat}) {
    SCOPED_TRACE(place.DebugString());
    // A length of 0 means no list and 4 is the full one, so 1 and 3 stand for lists that are
    // present but short.
    for (size_t n : {1u, 3u}) {
      Coder c(place, "decode_center_size", 0, true, VarSource::kNone, 4, {2, 4, 4});
      // The list is changed through the kernel's parameter because SetParam has already run in the
      // constructor.
      c.kernel->Param<operators::BoxCoderParam>().variance.assign(n, 0.1f);
      EXPECT_DEATH(c.Run(), "the variance list holds " + std::to_string(n) + " values, not 4");
    }
    // Checked at every run, not only the first.
    Coder c(place, "encode_center_size", 0, true, VarSource::kTensor, 4, {2, 4});
    // The first run passes with matching shapes {4, 4}. A check made once at the first launch
    // would miss the resize that follows.
    c.Run();
    c.prior_var.Resize({2, 4});
    EXPECT_DEATH(c.Run(), test::LiteralPattern("box_coder: PriorBoxVar is {2,4}, PriorBox {4,4}"));
  }
  Coder c(kArmFloat, "encode_center_size", 0, true, VarSource::kNone, 4, {2, 4});
  // The code type is swapped after construction, so the tensors are still those of a valid
  // encoding.
  c.kernel->Param<operators::BoxCoderParam>().code_type = "decode_corner";
  EXPECT_DEATH(c.Run(), "box_coder don't support this code_type: decode_corner");
}

// decode_bboxes: one batch of 6 priors in "center_size" with variances,
// then the rows that must not reach the routine.
struct Decoder {
  // The prior tensor is {2, priors, 4}: the boxes come first and their variances behind them. The
  // location tensor stacks the batches, so batch b starts at row b * priors. As with Coder, the
  // parameter points into this object.
  TensorZent loc, prior, bbox;
  operators::DecodeBboxesParam param;
  std::unique_ptr<KernelBase> kernel = test::CreateRegisteredKernel("decode_bboxes", kArmFloat);

  Decoder(int batch, int priors) {
    test::SetTensor(&loc, {batch * priors, 4}, test::RandomFloats(batch * priors * 4, 5));
    std::vector<float> p = Boxes(priors, 6);
    const std::vector<float> v = test::RandomFloats(priors * 4, 7, 0.1f, 0.3f);
    p.insert(p.end(), v.begin(), v.end());
    test::SetTensor(&prior, {2, priors, 4}, p);
    // The output gets its shape here, since the kernel compares it with the counts and refuses one
    // that is too small.
    bbox.Resize({batch * priors, 4});
    param.loc_data = &loc;
    param.prior_data = &prior;
    param.bbox_data = &bbox;
    param.batch_num = batch;
    param.num_priors = priors;
    param.num_loc_classes = 1;
    param.code_type = "center_size";
    kernel->SetParam(param);
  }
  // Access to the parameter after SetParam, for the rows that spoil a single field.
  operators::DecodeBboxesParam& P() { return kernel->Param<operators::DecodeBboxesParam>(); }
};

TEST(DecodeBboxesKernel, DecodesAgainstThePriorsAndTheirVariances) {
  test::ScopedDevice dev;
  Decoder d(2, 6);
  d.kernel->Launch();
  const std::vector<float> loc = test::Values<float>(d.loc), prior = test::Values<float>(d.prior);
  // Six priors of four values fill the first 24 floats, so the variances begin at 24.
  test::RefVariance var{test::RefVariance::kRows,
                        std::vector<double>(prior.begin() + 24, prior.end())};
  // centre-size decoding of normalised boxes is the box coder's decode
  // without the pixel term.
  std::vector<double> want;
  // Both batches share the priors and variances. Each is decoded as one row of 6 boxes, with its
  // offsets starting b * 24 floats in.
  for (int b = 0; b < 2; ++b) {
    const std::vector<double> one =
        test::RefBoxDecode(loc.data() + b * 24, 1, 6, 4, prior.data(), var, true, false);
    want.insert(want.end(), one.begin(), one.end());
  }
  EXPECT_TRUE(test::ExpectNear(std::vector<float>(want.begin(), want.end()),
                               test::Values<float>(d.bbox), 2e-6f));
}

TEST(DecodeBboxesKernelDeathTest, CountsThatDoNotFitAndUnknownCodes) {
  struct Row {
    std::string label;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(Decoder*);
    std::string fatal;
  };
  // The decoder is built for 2 batches of 6 priors, 12 boxes in total. Raising num_priors to 7
  // asks for 14; a prior of {1, 6, 4} has 6 rows where boxes and variances need 12; an output of
  // {6, 4} has room for half.
  const std::vector<Row> rows = {
      {"negative batch", [](Decoder* d) { d->P().batch_num = -1; }, "negative batch_num"},
      {"negative priors", [](Decoder* d) { d->P().num_priors = -2; }, "negative num_priors"},
      {"more priors", [](Decoder* d) { d->P().num_priors = 7; },
       "Loc does not hold batch_num x num_priors boxes"},
      {"short prior",
       [](Decoder* d) {
         d->prior.Resize({1, 6, 4});
       },
       "Prior does not hold num_priors boxes and their variances"},
      {"short output",
       [](Decoder* d) {
         d->bbox.Resize({6, 4});
       },
       "Bbox does not hold batch_num x num_priors boxes"},
      {"code", [](Decoder* d) { d->P().code_type = "Corner"; }, "unknown code type Corner"},
      {"share_location", [](Decoder* d) { d->P().share_location = false; },
       "decode boxes without share_location is unimplemented"},
  };
  for (const Row& r : rows) {
    // A fresh decoder per row keeps one change from hiding the next. The change is made in the
    // test process, so a death comes from the launch.
    Decoder d(2, 6);
    r.change(&d);
    EXPECT_DEATH(d.kernel->Launch(), test::LiteralPattern(r.fatal)) << r.label;
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
