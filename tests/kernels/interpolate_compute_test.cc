// The four interpolation kernels: one table of size sources for the first
// and second versions (SizeTensor, OutSize, the Scale tensor, the scale
// list, the float scale, the attributes, the fallback and the fatal rows),
// the version-2 ratios and its clamped indices, and the method following
// the kernel, not "interp_method".
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "operators/params/interpolate.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/interp_reference.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::InterpolateParam;

// The size sources of one launch; an empty list is an absent source.
struct Sources {
  std::vector<int> size_tensor = {};
  std::vector<int> out_size = {};
  std::vector<float> scale_tensor = {};
  std::vector<float> scale_list = {};
  float scale = 0.f;
  int out_h = -1;
  int out_w = -1;
};

// Turns one set of sources into kernel parameters. `p` points at tensors inside the same object,
// so the object must stay where it was built. `out` is not sized here; its shape is what the tests
// look at.
struct InterpRun {
  InterpRun(const Sources& s, std::vector<int64_t> x_dims = {1, 2, 3, 4}, bool ac = false) {
    int64_t n = 1;
    for (int64_t d : x_dims) n *= d;
    in = test::SmallInts(static_cast<size_t>(n), 17, -9, 9);
    test::SetTensor(&x, x_dims, in);
    p.X = &x;
    p.Out = &out;
    for (size_t i = 0; i < s.size_tensor.size(); ++i) {
      // `sizes` is a fixed array, so the stored addresses stay valid as entries are added. It has
      // room for three entries.
      test::SetTensor<int32_t>(&sizes[i], {1}, {s.size_tensor[i]});
      p.SizeTensor.push_back(&sizes[i]);
    }
    if (!s.out_size.empty()) {
      std::vector<int32_t> v(s.out_size.begin(), s.out_size.end());
      test::SetTensor<int32_t>(&out_size, {static_cast<int64_t>(v.size())}, v);
      p.OutSize = &out_size;
    }
    if (!s.scale_tensor.empty()) {
      test::SetTensor(&scale, {static_cast<int64_t>(s.scale_tensor.size())}, s.scale_tensor);
      p.Scale = &scale;
    }
    p.scale_values = s.scale_list;
    // A scale list also sets the float scale to its first entry, so `s.scale` counts only when the
    // list is empty.
    p.scale = s.scale_list.empty() ? s.scale : s.scale_list.front();
    p.out_h = s.out_h;
    p.out_w = s.out_w;
    p.align_corners = ac;
    p.align_mode = 0;
  }
  void Run(const std::string& op) { test::ArmKernel(op, PrecisionType::kFloat, p)->Launch(); }

  std::vector<float> in;
  TensorZent x, out, out_size, scale;
  std::array<TensorZent, 3> sizes;
  InterpolateParam p;
};

// Output height and width, or the fatal text.
struct Expect {
  int h = 0;
  int w = 0;
  std::string fatal = {};
};

struct SizeRow {
  std::string label;
  Sources sources;
  Expect v1;  // bilinear_interp, nearest_interp, bilinear_interp_v2
  Expect v2;  // nearest_interp_v2
};

// X is 3 x 4 in these rows. The v1 kernels use only the first value of a Scale tensor, so {2, 0.5}
// gives 6 x 8, while nearest_interp_v2 takes one per axis and gives 6 x 2. The two also differ on
// a one-value scale list: v1 scales to 6 x 8, v2 keeps the attributes 5 x 5.
const std::vector<SizeRow>& SizeRows() {
  const std::string none_v1 = "no output size above 0";
  const std::string none_v2 = "nearest_interp_v2: no output size above 0";
  // Fractions differ as well. The float scale 1.5 gives 4.5 rows, which v1 rounds to 5, and 0.25
  // gives 0.75, rounded to 1. In nearest_interp_v2 a Scale of 0.5 makes 1.5 rows, cut to 1.
  static const std::vector<SizeRow> rows = {
      {"SizeTensor over every other source",
       {{5, 7}, {9, 9}, {2.f}, {2.f, 2.f}, 2.f, 8, 8}, {5, 7}, {5, 7}},
      {"OutSize over the scale", {{}, {9, 8}, {}, {}, 2.f}, {9, 8}, {9, 8}},
      {"Scale tensor of one value", {{}, {}, {2.f}}, {6, 8}, {6, 8}},
      {"Scale tensor of two values", {{}, {}, {2.f, 0.5f}}, {6, 8}, {6, 2}},
      {"scale list of one value", {{}, {}, {}, {2.f}, 0.f, 5, 5}, {6, 8}, {5, 5}},
      {"scale list of two values", {{}, {}, {}, {2.f, 0.5f}}, {6, 2}, {6, 2}},
      {"Scale tensor and list", {{}, {}, {0.5f}, {2.f, 2.f}}, {6, 8}, {1, 2}},
      {"negative Scale tensor keeps the attributes", {{}, {}, {-1.f}, {}, 0.f, 5, 5}, {5, 5},
       {5, 5}},
      {"float scale", {{}, {}, {}, {}, 1.5f}, {5, 6}, {0, 0, none_v2}},
      {"attribute sizes over the float scale", {{}, {}, {}, {}, 2.f, 9, 9}, {9, 9}, {9, 9}},
      {"fallback rounds", {{}, {}, {}, {}, 0.25f, 0, 0}, {1, 1}, {0, 0, none_v2}},
      {"no source", {}, {0, 0, none_v1}, {0, 0, none_v2}},
      {"zero in the scale list", {{}, {}, {}, {0.f}, 0.f, 5, 5}, {0, 0, "scale data <= 0"},
       {5, 5}},
      {"one SizeTensor entry", {{5}}, {0, 0, "SizeTensor holds 1 tensors"},
       {0, 0, "SizeTensor holds 1 tensors"}},
      {"OutSize of one value", {{}, {9}}, {0, 0, "the tensor OutSize holds too few elements"},
       {0, 0, "the tensor OutSize holds too few elements"}},
  };
  return rows;
}

TEST(InterpolateCompute, SizeSourcesOfBothVersions) {
  test::ScopedDevice dev;
  for (const SizeRow& row : SizeRows()) {
    for (const char* op : {"bilinear_interp", "nearest_interp", "bilinear_interp_v2",
                           "nearest_interp_v2"}) {
      const Expect& e = std::string(op) == "nearest_interp_v2" ? row.v2 : row.v1;
      // Rows with a fatal text belong to the death test below, which walks the same table and
      // skips the others.
      if (!e.fatal.empty()) continue;
      SCOPED_TRACE(row.label + " " + op);
      InterpRun r(row.sources);
      r.Run(op);
      EXPECT_EQ(r.out.dims(), DDim({1, 2, e.h, e.w}));
    }
  }
}

TEST(InterpolateComputeDeathTest, SizeSourcesOfBothVersions) {
  test::ScopedDevice dev;
  for (const SizeRow& row : SizeRows()) {
    // One kernel per column of the table is enough here.
    for (const char* op : {"bilinear_interp", "nearest_interp_v2"}) {
      const Expect& e = std::string(op) == "nearest_interp_v2" ? row.v2 : row.v1;
      if (e.fatal.empty()) continue;
      SCOPED_TRACE(row.label + " " + op);
      InterpRun r(row.sources);
      EXPECT_DEATH(r.Run(op), test::LiteralPattern(e.fatal));
    }
  }
  // An empty input plane under a non-empty output.
  InterpRun empty({{}, {}, {}, {}, 0.f, 2, 2}, {1, 1, 0, 4});
  // The attributes ask for a valid 2 x 2 output, so the refusal is about the input alone. The
  // braces are escaped by hand because this text is used directly as a regular expression.
  EXPECT_DEATH(empty.Run("bilinear_interp"), "input planes of X \\{1,1,0,4\\} are empty");
  EXPECT_DEATH(empty.Run("nearest_interp_v2"), "are empty");
}

// Applies a single-plane reference to each in_h x in_w slice and joins the results in order.
// `planes` is N * C, since the planes of an NCHW tensor lie one after another.
std::vector<float> PerPlane(const std::vector<float>& in, int planes, int in_h, int in_w,
                            const std::function<std::vector<float>(const std::vector<float>&)>& f) {
  std::vector<float> out;
  const size_t n = size_t(in_h) * in_w;
  for (int p = 0; p < planes; ++p) {
    for (float v : f(std::vector<float>(in.begin() + p * n, in.begin() + (p + 1) * n)))
      out.push_back(v);
  }
  return out;
}

TEST(InterpolateCompute, VersionTwoRatiosAndClampedIndices) {
  test::ScopedDevice dev;
  dev.Threads(3);
  // Scale {2} on 3 x 5: 6 x 10, both ratios 0.5.
  InterpRun doubled({{}, {}, {2.f}}, {1, 2, 3, 5});
  doubled.Run("nearest_interp_v2");
  ASSERT_EQ(doubled.out.dims(), DDim({1, 2, 6, 10}));
  EXPECT_EQ(test::Values<float>(doubled.out), PerPlane(doubled.in, 2, 3, 5, [](const auto& p) {
              return test::RefNearest(p, 3, 5, 6, 10, false, 0.5f, 0.5f);
            }));
  // OutSize 10 x 13 under the same scale: ratio 0.5 still, indices clamped
  // to the last row and column.
  InterpRun disagreeing({{}, {10, 13}, {2.f}}, {1, 2, 3, 5});
  // The ratio comes from the scale, not from 3 / 10: output row 9 maps to 4.5 and column 12 to 6,
  // both past the 3 x 5 input, so they have to stop at row 2 and column 4.
  disagreeing.Run("nearest_interp_v2");
  ASSERT_EQ(disagreeing.out.dims(), DDim({1, 2, 10, 13}));
  EXPECT_EQ(test::Values<float>(disagreeing.out),
            PerPlane(disagreeing.in, 2, 3, 5, [](const auto& p) {
              return test::RefNearest(p, 3, 5, 10, 13, false, 0.5f, 0.5f);
            }));
  // SizeTensor with align_corners: ratio (in - 1) / (out - 1); an output
  // row of 1 copies row 0.
  for (const std::vector<int>& size : {std::vector<int>{3, 9}, std::vector<int>{1, 7}}) {
    InterpRun sized({size, {}, {2.f}}, {1, 2, 2, 5}, true);
    sized.Run("nearest_interp_v2");
    // The input has 2 rows, so the numerator is 1; 3 output rows give 0.5. A single output row
    // would divide by 0 and takes the ratio 0 instead. The scale of 2 is also set but does not
    // enter these ratios, because SizeTensor is present.
    const float rh = size[0] > 1 ? 1.f / float(size[0] - 1) : 0.f;
    // 5 input columns give the numerator 4: 9 output columns make 0.5, and 7 make 4 / 6.
    const float rw = 4.f / float(size[1] - 1);
    EXPECT_EQ(test::Values<float>(sized.out), PerPlane(sized.in, 2, 2, 5, [&](const auto& p) {
                return test::RefNearest(p, 2, 5, size[0], size[1], true, rh, rw);
              }));
  }
}

TEST(InterpolateCompute, TheKernelDecidesTheMethod) {
  test::ScopedDevice dev;
  for (const char* op : {"bilinear_interp", "bilinear_interp_v2", "nearest_interp"}) {
    InterpRun r({{}, {7, 9}}, {2, 1, 3, 4});
    // Set to "nearest" for the bilinear kernels as well, which must ignore it. Changing `p` here
    // works because Run builds the kernel afterwards.
    r.p.interp_method = "nearest";
    r.p.align_mode = 1;
    r.Run(op);
    // True when the name starts with "bilinear", which covers both versions.
    const bool bilinear = std::string(op).find("bilinear") == 0;
    // Without align_corners the ratio is input over output size: 3 / 7 for the rows and 4 / 9 for
    // the columns. Only the nearest reference takes them.
    const float rh = 3.f / 7.f, rw = 4.f / 9.f;
    EXPECT_TRUE(test::BitEqual(PerPlane(r.in, 2, 3, 4,
                                        [&](const auto& p) {
                                          return bilinear
                                                     ? test::RefBilinear(p, 3, 4, 7, 9, false, 1)
                                                     : test::RefNearest(p, 3, 4, 7, 9, false, rh,
                                                                        rw);
                                        }),
                               test::Values<float>(r.out)))
        << op;
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
