// Operators whose shape code derives a value from the input's rank (a
// negative axis, the column count of a matrix form, a global window), run
// through the predictor on inputs whose rank changes between runs: the
// output dims and values of every run match a plain loop over that run's
// input, so no value derived on an earlier run is left behind. Also
// index_select with an Index of dims [N, 1].
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/log_recorder.h"
#include "tests/support/op_harness.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

struct Output {
  std::vector<int64_t> dims;
  std::vector<float> values;
};

// x's values with dims `dims` in, the expected outputs out.
using Reference =
    std::function<std::vector<Output>(const std::vector<float>& x, const std::vector<int64_t>&)>;

// A second fed input that stays the same, float or int64.
struct FixedInput {
  std::string name;
  std::vector<int64_t> dims;
  std::vector<int64_t> values;
  bool int64 = false;
};

struct RankCase {
  std::string label;
  mw::OpDef op;  // reads "x" and the fixed input, writes `outputs`
  std::vector<FixedInput> fixed;
  std::vector<std::string> outputs;          // float tensors, fetched in order
  std::vector<std::vector<int64_t>> shapes;  // of x, one per run
  Reference reference;
};

int64_t Count(const std::vector<int64_t>& dims) {
  int64_t n = 1;
  for (int64_t d : dims) n *= d;
  return n;
}

// Small distinct-looking integers.
std::vector<float> Values(int64_t n) {
  std::vector<float> v(n);
  for (int64_t i = 0; i < n; ++i) v[i] = static_cast<float>((i * 7) % 11) - 5.f;
  return v;
}

// The rows along the last axis: count and length.
int64_t Rows(const std::vector<int64_t>& dims) { return Count(dims) / dims.back(); }

std::vector<int64_t> WithLast(std::vector<int64_t> dims, int64_t last) {
  dims.back() = last;
  return dims;
}

std::string ModelBytes(const RankCase& c) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1});
  for (const FixedInput& f : c.fixed) {
    b.AddTensorVar(f.name, f.int64 ? mw::var_type::kInt64 : mw::var_type::kFP32, f.dims);
  }
  // Every output the operator names, fetched or not.
  for (const mw::OpVarDef& out : c.op.outputs) {
    for (const std::string& name : *out.arguments) b.AddTensorVar(name, mw::var_type::kFP32, {-1});
  }
  b.AddFeed("x", 0);
  for (size_t i = 0; i < c.fixed.size(); ++i) b.AddFeed(c.fixed[i].name, static_cast<int>(i + 1));
  b.AddOp(c.op.type) = c.op;
  for (size_t i = 0; i < c.outputs.size(); ++i) b.AddFetch(c.outputs[i], static_cast<int>(i));
  return mw::ContainerWriter(2).set_program(prog).ToBytes();
}

void ExpectEveryRunMatches(const RankCase& c) {
  SCOPED_TRACE(c.label);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(c), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (size_t i = 0; i < c.fixed.size(); ++i) {
    const FixedInput& f = c.fixed[i];
    if (f.int64) {
      test::FeedInput(predictor, static_cast<int>(i + 1), f.values, f.dims);
    } else {
      test::FeedInput(predictor, static_cast<int>(i + 1),
                      std::vector<float>(f.values.begin(), f.values.end()), f.dims);
    }
  }
  for (const std::vector<int64_t>& shape : c.shapes) {
    SCOPED_TRACE(DDim(shape).ToString());
    const std::vector<float> x = Values(Count(shape));
    test::FeedInput(predictor, 0, x, shape);
    predictor.Run();
    const std::vector<Output> expected = c.reference(x, shape);
    ASSERT_EQ(expected.size(), c.outputs.size());
    for (size_t o = 0; o < expected.size(); ++o) {
      const TensorZent* out = predictor.GetOutput(static_cast<int>(o));
      EXPECT_EQ(out->dims(), DDim(expected[o].dims)) << c.outputs[o];
      EXPECT_EQ(test::ElementsOf<float>(out), expected[o].values) << c.outputs[o];
    }
  }
}

// The k largest of each row along the last axis, largest first.
std::vector<Output> TopRows(const std::vector<float>& x, const std::vector<int64_t>& dims,
                            int64_t k) {
  const int64_t len = dims.back();
  Output out{WithLast(dims, k), {}};
  for (int64_t r = 0; r < Rows(dims); ++r) {
    std::vector<float> row(x.begin() + r * len, x.begin() + (r + 1) * len);
    std::sort(row.begin(), row.end(), [](float a, float b) { return a > b; });
    out.values.insert(out.values.end(), row.begin(), row.begin() + k);
  }
  return {out};
}

// Elements idx of each row along the last axis.
std::vector<Output> GatherLast(const std::vector<float>& x, const std::vector<int64_t>& dims,
                               const std::vector<int64_t>& idx) {
  const int64_t len = dims.back();
  Output out{WithLast(dims, static_cast<int64_t>(idx.size())), {}};
  for (int64_t r = 0; r < Rows(dims); ++r) {
    for (int64_t i : idx) out.values.push_back(x[r * len + i]);
  }
  return {out};
}

// One output per position along the last axis, without that axis.
std::vector<Output> UnbindLast(const std::vector<float>& x, const std::vector<int64_t>& dims) {
  const int64_t len = dims.back();
  std::vector<Output> outs(len);
  for (int64_t j = 0; j < len; ++j) {
    outs[j].dims.assign(dims.begin(), dims.end() - 1);
    for (int64_t r = 0; r < Rows(dims); ++r) outs[j].values.push_back(x[r * len + j]);
  }
  return outs;
}

// x flattened at its last dimension times w [k, n].
std::vector<Output> MatmulLast(const std::vector<float>& x, const std::vector<int64_t>& dims,
                               const std::vector<int64_t>& w, int64_t n) {
  const int64_t k = dims.back();
  Output out{WithLast(dims, n), {}};
  for (int64_t r = 0; r < Rows(dims); ++r) {
    for (int64_t j = 0; j < n; ++j) {
      float sum = 0.f;
      for (int64_t e = 0; e < k; ++e) sum += x[r * k + e] * static_cast<float>(w[e * n + j]);
      out.values.push_back(sum);
    }
  }
  return {out};
}

// The largest value of each (n, c) plane of an NCHW input.
std::vector<Output> GlobalMax(const std::vector<float>& x, const std::vector<int64_t>& dims) {
  const int64_t plane = dims[2] * dims[3];
  Output out{{dims[0], dims[1], 1, 1}, {}};
  for (int64_t p = 0; p < dims[0] * dims[1]; ++p) {
    out.values.push_back(*std::max_element(x.begin() + p * plane, x.begin() + (p + 1) * plane));
  }
  return {out};
}

using test::MakeOp;

TEST(RankChangeModel, DerivedAxesAndColumnsFollowEveryRun) {
  test::ScopedDevice dev;
  const std::vector<int64_t> index = {3, 0, 3};
  const std::vector<int64_t> w = {1, -1, 2, 0, 1, 1, -2, 3, 0, 1, 2, -1};  // [4, 3]
  const std::vector<RankCase> cases = {
      {"top_k_v2 axis -1",
       MakeOp("top_k_v2")
           .Input("X", {"x"})
           .Output("Out", {"y"})
           .Output("Indices", {"i"})
           .SetInt("k", 2)
           .SetInt("axis", -1),
       {},
       {"y"},
       {{2, 5}, {2, 3, 4}, {6}, {2, 5}},
       [](const std::vector<float>& x, const std::vector<int64_t>& d) { return TopRows(x, d, 2); }},
      {"index_select dim -1",
       MakeOp("index_select")
           .Input("X", {"x"})
           .Input("Index", {"n"})
           .Output("Out", {"y"})
           .SetInt("dim", -1),
       {{"n", {3}, index, true}},
       {"y"},
       {{2, 5}, {2, 3, 4}, {4}, {3, 1, 6}},
       [&](const std::vector<float>& x, const std::vector<int64_t>& d) {
         return GatherLast(x, d, index);
       }},
      {"index_select with an Index of [N, 1]",
       MakeOp("index_select")
           .Input("X", {"x"})
           .Input("Index", {"n"})
           .Output("Out", {"y"})
           .SetInt("dim", 1),
       {{"n", {3, 1}, index, true}},
       {"y"},
       {{2, 4}, {5, 4}},
       [&](const std::vector<float>& x, const std::vector<int64_t>& d) {
         return GatherLast(x, d, index);
       }},
      {"unbind axis -1",
       MakeOp("unbind").Input("X", {"x"}).Output("Out", {"a", "b"}).SetInt("axis", -1),
       {},
       {"a", "b"},
       {{3, 2}, {2, 3, 2}, {2}},
       UnbindLast},
      {"fc in its matmul form",
       MakeOp("fc")
           .Input("Input", {"x"})
           .Input("W", {"w"})
           .Output("Out", {"y"})
           .SetInt("in_num_col_dims", 1)
           .SetString("op_type", "matmul"),
       {{"w", {4, 3}, w, false}},
       {"y"},
       {{1, 2, 3, 4}, {5, 4}, {2, 3, 4}},
       [&](const std::vector<float>& x, const std::vector<int64_t>& d) {
         return MatmulLast(x, d, w, 3);
       }},
      {"global pool2d",
       MakeOp("pool2d")
           .Input("X", {"x"})
           .Output("Out", {"y"})
           .SetString("pooling_type", "max")
           .SetInts("ksize", {1, 1})
           .SetBool("global_pooling", true)
           .SetInts("strides", {1, 1})
           .SetInts("paddings", {0, 0}),
       {},
       {"y"},
       {{1, 2, 4, 4}, {2, 1, 3, 5}},
       GlobalMax},
  };
  for (const RankCase& c : cases) ExpectEveryRunMatches(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
