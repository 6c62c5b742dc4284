// The float mul and matmul kernels against a naive product over tables of
// shapes: mul folded at its column dims (one output column takes the GEMV);
// matmul with every transpose combination, batches on either or both sides,
// vector Y (whatever the transpose flags say, as the operator's shape), dot
// and outer products, alpha, shapes changing between launches; and the
// fatal checks.
#include "kernels/arm/matmul_compute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernels/arm/mul_compute.h"
#include "operators/params/dense.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/int8_reference.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// An empty shape counts as one element and a zero extent makes the whole count zero.
int64_t Numel(const std::vector<int64_t>& d) {
  int64_t n = 1;
  for (int64_t e : d) n *= e;
  return n;
}

// Multiplies the extents in [begin, end). An empty range gives 1, so a 2-D operand counts as one
// batch. For {2, 3, 4}, the range 0 to 2 gives 6.
int64_t Count(const std::vector<int64_t>& d, size_t begin, size_t end) {
  int64_t n = 1;
  for (size_t i = begin; i < end; ++i) n *= d[i];
  return n;
}

// c (m x n) = alpha * op(a) * op(b); a is m x k (k x m when ta), b k x n
// (n x k when tb).
void NaiveGemm(const float* a, const float* b, float* c, int64_t m, int64_t n, int64_t k, bool ta,
               bool tb, float alpha) {
  // Both operands are dense and row-major. With ta set, a row of a is m long, so the element for
  // row i and inner index q sits at q * m + i instead of i * k + q.
  for (int64_t i = 0; i < m; ++i) {
    for (int64_t j = 0; j < n; ++j) {
      // The sum is kept in double and rounded to float once, after alpha, so the reference adds no
      // float rounding error at each step.
      double sum = 0;
      for (int64_t q = 0; q < k; ++q) {
        sum += static_cast<double>(ta ? a[q * m + i] : a[i * k + q]) *
               (tb ? b[j * k + q] : b[q * n + j]);
      }
      c[i * n + j] = static_cast<float>(alpha * sum);
    }
  }
}

// ---------------------------------------------------------------- mul

struct MulCase {
  // The first xnc dims of x fold into rows and the rest into columns; y folds the same way at ync.
  // The folded columns of x must equal the folded rows of y: {3, 2, 2} at 1 is 3 x 4 and {4, 3, 2}
  // at 1 is 4 x 6, so they multiply.
  std::vector<int64_t> x;
  int xnc;
  std::vector<int64_t> y;
  int ync;
};

// The set covers folding on either side, a single output column ({4, 1}), a single row ({1, 7}),
// sizes that are not multiples of 4 or 8 (17 x 33 by 33 x 19) and an x without rows ({0, 3}),
// whose product is empty.
const std::vector<MulCase> kMulCases = {
    {{2, 3, 4}, 2, {4, 5}, 1},  {{2, 3, 4}, 2, {4, 1}, 1},    {{1, 7}, 1, {7, 9}, 1},
    {{9, 5}, 1, {5, 12}, 1},    {{3, 2, 2}, 1, {4, 3, 2}, 1}, {{4, 6}, 1, {2, 3, 5}, 2},
    {{17, 33}, 1, {33, 19}, 1}, {{0, 3}, 1, {3, 4}, 1},
};

// The output dims of a mul case.
std::vector<int64_t> MulOutDims(const MulCase& c) {
  // Out keeps the unfolded dims: the leading ones of x, then the trailing ones of y. {3, 2, 2} by
  // {4, 3, 2}, both at 1, gives {3, 3, 2}.
  std::vector<int64_t> od(c.x.begin(), c.x.begin() + c.xnc);
  od.insert(od.end(), c.y.begin() + c.ync, c.y.end());
  return od;
}

TEST(MulCompute, AgainstNaiveProduct) {
  test::ScopedDevice dev;
  dev.Threads(2);
  // Each shape runs once on small integers and once on random floats. The flag goes on to
  // ProductMatches so that it knows which kind of values it compares.
  for (bool random : {false, true}) {
    for (const MulCase& c : kMulCases) {
      SCOPED_TRACE(DDim(c.x).ToString() + " x " + DDim(c.y).ToString());
      const int64_t m = Count(c.x, 0, c.xnc), k = Count(c.x, c.xnc, c.x.size());
      const int64_t n = Count(c.y, c.ync, c.y.size());
      const auto xv = test::SmallIntsOrRandom(Numel(c.x), 1, random);
      const auto yv = test::SmallIntsOrRandom(Numel(c.y), 2, random);
      TensorZent x, y, out;
      test::SetTensor(&x, c.x, xv);
      test::SetTensor(&y, c.y, yv);
      const std::vector<int64_t> od = MulOutDims(c);
      test::PrepareOutput(&out, od);
      operators::MulParam p;
      p.x = &x;
      p.y = &y;
      p.output = &out;
      p.x_num_col_dims = c.xnc;
      p.y_num_col_dims = c.ync;
      auto kernel = test::ArmKernel("mul", PrecisionType::kFloat, p);
      kernel->Launch();
      std::vector<float> want(m * n);
      NaiveGemm(xv.data(), yv.data(), want.data(), m, n, k, false, false, 1.f);
      EXPECT_TRUE(test::ProductMatches(want, test::Values<float>(out), random));
      // The factory returns a KernelBase, so the concrete class is needed to read the sizes. The
      // cast also fails the test when another kernel class was picked for this precision.
      auto* mul =
          dynamic_cast<kernels::arm::MulCompute<PrecisionType::kFloat, PrecisionType::kFloat>*>(
              kernel.get());
      ASSERT_NE(mul, nullptr);
      // The sizes are read after Launch and must be the folded ones: {2, 3, 4} at 2 by {4, 5}
      // gives m 6, k 4 and n 5.
      EXPECT_EQ(mul->m(), m);
      EXPECT_EQ(mul->k(), k);
      EXPECT_EQ(mul->n(), n);
    }
  }
}

// Out has the shape the product would have, so the only disagreement is between the 4 columns of x
// and the 3 rows of y. The column dims stay at the defaults of the parameter record.
TEST(MulComputeDeathTest, InnerExtentsDiffer) {
  test::ScopedDevice dev;
  TensorZent x, y, out;
  test::SetTensor(&x, {6, 4}, std::vector<float>(24, 1.f));
  test::SetTensor(&y, {3, 5}, std::vector<float>(15, 1.f));
  out.Resize({6, 5});
  operators::MulParam p;
  p.x = &x;
  p.y = &y;
  p.output = &out;
  EXPECT_DEATH(
      test::ArmKernel("mul", PrecisionType::kFloat, p)->Launch(),
      test::LiteralPattern("Check failed: (x_w == y_h): 4!==3 x_w must be equal with y_h"));
}

// ------------------------------------------------------------- matmul

struct MatMulCase {
  // One matmul call with its flags. The shape of Out is spelled out because the kernel is launched
  // here without the operator's shape inference.
  std::vector<int64_t> x, y;
  bool tx, ty;
  float alpha;
  std::vector<int64_t> out;  // as the operator infers it
};

// The product as the operator's shapes define it.
std::vector<float> NaiveMatMul(const MatMulCase& c, const std::vector<float>& x,
                               const std::vector<float>& y) {
  // The rank of Y and the flags choose between four readings: outer product, dot product, matrix
  // by vector, and batched matrices.
  const size_t rx = c.x.size(), ry = c.y.size();
  std::vector<float> out(Numel(c.out));
  if (rx == 1 && ry == 1) {
    // Only with both flags set do two vectors form an outer product: x becomes a column and y a
    // row with an inner extent of 1, so {4} and {5} give 4 x 5. In the other case handled here
    // they give one dot product.
    if (c.tx && c.ty) {
      NaiveGemm(x.data(), y.data(), out.data(), c.x[0], c.y[0], 1, false, false, c.alpha);
    } else {
      NaiveGemm(x.data(), y.data(), out.data(), 1, 1, c.x[0], false, false, c.alpha);
    }
    return out;
  }
  // With a vector Y all leading dims of X fold into rows and the flags are left out of account:
  // {2, 2, 3} by {3} is a 4 x 3 matrix times a vector. The single column disappears from Out,
  // which is {2, 2}.
  if (ry == 1) {
    NaiveGemm(x.data(), y.data(), out.data(), Count(c.x, 0, rx - 1), 1, c.x[rx - 1], false, false,
              c.alpha);
    return out;
  }
  // The inner extent is taken from X alone, so Y has to agree with it beforehand; a case that
  // breaks this would read the wrong elements of y or run past its end.
  const int64_t m = c.tx ? c.x[rx - 1] : c.x[rx - 2], k = c.tx ? c.x[rx - 2] : c.x[rx - 1];
  const int64_t n = c.ty ? c.y[ry - 2] : c.y[ry - 1];
  // Batch dims are flattened before they are compared, so {2, 2, 3, 5} and {4, 6, 5} both have 4
  // batches. A zero batch extent leaves the loop below without a pass.
  const int64_t bx = Count(c.x, 0, rx - 2), by = Count(c.y, 0, ry - 2);
  const int64_t batches = std::max(bx, by);
  for (int64_t b = 0; b < batches; ++b) {
    // An operand of rank 2 keeps offset 0 and is used again for every batch, while one of higher
    // rank moves on by one matrix per batch.
    NaiveGemm(x.data() + (bx > 1 || rx > 2 ? b : 0) * m * k,
              y.data() + (by > 1 || ry > 2 ? b : 0) * k * n, out.data() + b * m * n, m, n, k, c.tx,
              c.ty, c.alpha);
  }
  return out;
}

// Holds the operands, Out and the expected product of one case. The parameter record points at the
// member tensors, so a run must outlive its kernel, and a later Set feeds new shapes and data to a
// kernel that already exists.
class MatMulRun {
 public:
  // The naive result is computed only for shapes the product accepts.
  void Set(const MatMulCase& c, bool random, uint32_t seed, bool valid = true) {
    xv_ = test::SmallIntsOrRandom(Numel(c.x), seed, random);
    yv_ = test::SmallIntsOrRandom(Numel(c.y), seed + 1, random);
    test::SetTensor(&x_, c.x, xv_);
    test::SetTensor(&y_, c.y, yv_);
    test::PrepareOutput(&out_, c.out);
    // For shapes that do not fit, the naive loops would index outside the operands, so callers
    // testing such shapes pass valid as false. want_ then keeps its former contents.
    if (valid) want_ = NaiveMatMul(c, xv_, yv_);
  }
  // The flags and alpha are fixed here; Set does not pass them on to an existing kernel. Cases
  // launched through one kernel must therefore share them.
  std::unique_ptr<KernelBase> Kernel(const MatMulCase& c) {
    operators::MatMulParam p;
    p.X = &x_;
    p.Y = &y_;
    p.Out = &out_;
    p.transpose_X = c.tx;
    p.transpose_Y = c.ty;
    p.alpha = c.alpha;
    return test::ArmKernel("matmul", PrecisionType::kFloat, p);
  }
  std::vector<float> got() const { return test::Values<float>(out_); }
  const std::vector<float>& want() const { return want_; }

 private:
  std::vector<float> xv_, yv_, want_;
  TensorZent x_, y_, out_;
};

// The list mixes plain matrices under each pair of flags, batches on both sides or on one, a zero
// batch extent, vector Y with different flags, a dot product and an outer product. The int8 test
// uses it too, so a new entry must be valid for both element types.
const std::vector<MatMulCase> kMatMulCases = {
    {{2, 3}, {3, 4}, false, false, 1.f, {2, 4}},
    {{3, 2}, {3, 4}, true, false, 1.f, {2, 4}},
    {{2, 3}, {4, 3}, false, true, 2.f, {2, 4}},
    {{3, 2}, {4, 3}, true, true, 0.5f, {2, 4}},
    {{9, 17}, {17, 13}, false, false, 1.f, {9, 13}},
    {{1, 5}, {5, 7}, false, false, 1.f, {1, 7}},
    {{6, 5}, {5, 1}, false, false, 1.f, {6, 1}},
    {{8, 2, 3}, {8, 3, 4}, false, false, 1.f, {8, 2, 4}},
    {{8, 3, 2}, {8, 4, 3}, true, true, 1.f, {8, 2, 4}},
    {{8, 2, 3}, {3, 4}, false, false, 1.f, {8, 2, 4}},
    {{2, 3}, {8, 3, 4}, false, false, 0.5f, {8, 2, 4}},
    {{3, 2}, {8, 4, 3}, true, true, 1.f, {8, 2, 4}},
    {{2, 2, 3, 5}, {4, 6, 5}, false, true, 1.f, {2, 2, 3, 6}},
    {{0, 2, 3}, {0, 3, 4}, false, false, 1.f, {0, 2, 4}},
    {{2, 2, 3}, {3}, false, false, 1.f, {2, 2}},
    {{2, 2, 3}, {3}, true, true, 2.f, {2, 2}},
    {{4, 3}, {3}, false, false, 1.f, {4}},
    {{4, 3}, {3}, true, false, 1.f, {4}},
    {{4, 3}, {3}, false, true, 1.f, {4}},
    {{4}, {4}, false, false, 0.5f, {1}},
    {{4}, {5}, true, true, 2.f, {4, 5}},
};

TEST(MatMulCompute, AgainstNaiveProduct) {
  test::ScopedDevice dev;
  dev.Threads(2);
  for (bool random : {false, true}) {
    for (const MatMulCase& c : kMatMulCases) {
      SCOPED_TRACE(DDim(c.x).ToString() + (c.tx ? "^T" : "") + " x " + DDim(c.y).ToString() +
                   (c.ty ? "^T" : "") + (random ? " random" : " ints"));
      // Every case has its own run and kernel, so no sizes carry over from the case before.
      MatMulRun r;
      r.Set(c, random, 5);
      r.Kernel(c)->Launch();
      EXPECT_TRUE(test::ProductMatches(r.want(), r.got(), random));
    }
  }
}

TEST(MatMulCompute, ShapesChangeBetweenLaunches) {
  test::ScopedDevice dev;
  MatMulRun r;
  // Y is transposed in this case and in all the shapes below, since the flags are not set again
  // after the kernel is built.
  const MatMulCase first = {{2, 3}, {4, 3}, false, true, 1.f, {2, 4}};
  r.Set(first, false, 1);
  auto kernel = r.Kernel(first);
  auto* mm =
      dynamic_cast<kernels::arm::MatMulCompute<PrecisionType::kFloat, PrecisionType::kFloat>*>(
          kernel.get());
  ASSERT_NE(mm, nullptr);
  // The walk grows the rows, adds a batch dim and then returns to the first shape, so sizes left
  // from a larger launch would show up in the last step.
  const std::vector<MatMulCase> shapes = {
      first,
      {{7, 3}, {4, 3}, false, true, 1.f, {7, 4}},
      {{3, 7, 3}, {3, 5, 3}, false, true, 1.f, {3, 7, 5}},
      {{2, 3}, {4, 3}, false, true, 1.f, {2, 4}},
  };
  for (const MatMulCase& c : shapes) {
    SCOPED_TRACE(DDim(c.x).ToString() + " x " + DDim(c.y).ToString());
    // The seed follows the first extent of x, giving 5, 10, 6 and 5. The first and last steps thus
    // repeat both shape and data.
    r.Set(c, false, 3 + static_cast<uint32_t>(c.x[0]));
    kernel->Launch();
    EXPECT_TRUE(test::BitEqual(r.want(), r.got()));
    // With Y transposed, n is the second-last extent of Y. Its stored rows are 3 long, so ldb
    // equals k here whatever n is.
    EXPECT_EQ(mm->m(), c.x[c.x.size() - 2]);
    EXPECT_EQ(mm->n(), c.y[c.y.size() - 2]);
    EXPECT_EQ(mm->k(), 3);
    EXPECT_EQ(mm->ldb(), 3);
  }
}

TEST(MatMulComputeDeathTest, FatalChecks) {
  test::ScopedDevice dev;
  struct Row {
    MatMulCase c;
    std::string text;
  };
  // Each text begins with the failed comparison and its two values in the kernel's order. With a
  // 3-D X and a vector Y the inner extent comes from Y, hence 4!==3, while a 2-D X gives 3!==4
  // even with transpose_X set.
  const std::vector<Row> rows = {
      {{{8, 2, 3}, {4, 3, 4}, false, false, 1.f, {8, 2, 4}},
       "Check failed: (sum_x == sum_y): 8!==4 sum_x(x_dims[0]+..x_dims[size()-2]) must be equal "
       "with sum_y(y_dims[0]+..y_dims[size()-2])"},
      {{{2, 2, 3}, {2, 4, 4}, false, false, 1.f, {2, 2, 4}},
       "Check failed: (k_ == y_dims[y_dims.size() - 2]): 3!==4 k_ must be equal "
       "y_dims[y_dims.size() - 2]"},
      {{{2, 3}, {2, 4, 4}, false, true, 1.f, {2, 2, 4}},
       "Check failed: (k_ == y_dims[y_dims.size() - 1]): 3!==4 k_ must be equal "
       "y_dims[y_dims.size() - 1]"},
      {{{2, 3}, {4, 4}, false, false, 1.f, {2, 4}},
       "Check failed: (k_ == y_dims[0]): 3!==4 k_ must be equal y_dims[0]"},
      {{{2, 3}, {4, 4}, false, true, 1.f, {2, 4}},
       "Check failed: (k_ == y_dims[1]): 3!==4 k_ must be equal y_dims[1]"},
      {{{2, 3}, {4}, true, false, 1.f, {2}},
       "Check failed: (k_ == y_dims[0]): 3!==4 k_ must be equal y_dims[0]"},
      {{{2, 2, 3}, {4}, false, true, 1.f, {2, 2}},
       "Check failed: (k_ == x_dims[x_dims.size() - 1]): 4!==3 k_ must be equal "
       "x_dims[x_dims.size() - 1]"},
      {{{4}, {5}, false, false, 1.f, {1}},
       "Check failed: (x_dims[0] == y_dims[0]): 4!==5 x_dims[0] must be equal y_dims[0]"},
      {{{4}, {5}, true, false, 1.f, {1}},
       "not supported x_dims.({4}) and y_dims({5}), and x_transpose: 1, y_transpose: 0"},
      {{{4}, {4, 5}, false, false, 1.f, {5}}, "not supported x_dims({4}) and y_dims({4,5})"},
  };
  for (const Row& row : rows) {
    MatMulRun r;
    // The naive product is skipped because these shapes do not multiply.
    r.Set(row.c, false, 1, /*valid=*/false);
    // The kernel is both built and launched inside the macro, so a failure in either step stays in
    // the child process.
    EXPECT_DEATH(r.Kernel(row.c)->Launch(), test::LiteralPattern(row.text));
  }
}

// --------------------------------------------------------------- int8

// Y's weight scales: one, or one per output column.
std::vector<float> WeightScales(bool per_column, int64_t n) {
  return per_column ? test::RandomFloats(n, 31, 0.001f, 0.05f) : std::vector<float>{0.0173f};
}

// The int8 result: each integer product converted, then times factor x the
// column's weight scale.
std::vector<float> ScaleColumns(const std::vector<float>& acc, int64_t n, float factor,
                                const std::vector<float>& ws) {
  // The accumulators are row-major, so i % n is the output column: with n 4, element 6 takes the
  // scale of column 2. A single scale serves all columns, and n 0 avoids the modulo.
  std::vector<float> out(acc.size());
  for (size_t i = 0; i < acc.size(); ++i) {
    const size_t j = n > 0 ? i % n : 0;
    // The factor and the weight scale are multiplied first and the accumulator last. Another
    // grouping could round differently, and the results are compared bit for bit.
    out[i] = acc[i] * (factor * ws[ws.size() == 1 ? 0 : j]);
  }
  return out;
}

// Every int8_t value converts to float exactly, which lets the float reference compute the integer
// products.
std::vector<float> AsFloats(const std::vector<int8_t>& v) { return {v.begin(), v.end()}; }

TEST(MulInt8Compute, AgainstNaiveProduct) {
  test::ScopedDevice dev;
  for (bool per_column : {false, true}) {
    for (const MulCase& c : kMulCases) {
      SCOPED_TRACE(DDim(c.x).ToString() + " x " + DDim(c.y).ToString() +
                   (per_column ? " per column" : " one scale"));
      const int64_t m = Count(c.x, 0, c.xnc), k = Count(c.x, c.xnc, c.x.size());
      const int64_t n = Count(c.y, c.ync, c.y.size());
      const std::vector<int8_t> xv = test::RandomInt8(Numel(c.x), 1);
      const std::vector<int8_t> yv = test::RandomInt8(Numel(c.y), 2);
      TensorZent x, y, out;
      test::SetTensor(&x, c.x, xv);
      test::SetTensor(&y, c.y, yv);
      const std::vector<int64_t> od = MulOutDims(c);
      operators::MulParam p;
      p.x = &x;
      p.y = &y;
      p.output = &out;
      p.x_num_col_dims = c.xnc;
      p.y_num_col_dims = c.ync;
      p.input_scale = 0.1f;
      p.weight_scale = WeightScales(per_column, n);
      std::vector<float> acc(m * n);
      // The largest inner extent is 33, so a sum stays within 33 * 128 * 128 = 540672, below 2^24,
      // and the float accumulators are exact integers. The temporary vectors live until the call
      // returns, so passing their data pointers is valid.
      NaiveGemm(AsFloats(xv).data(), AsFloats(yv).data(), acc.data(), m, n, k, false, false, 1.f);
      // Out is prepared and the kernel built again inside the lambda, so each thread count starts
      // afresh and cannot inherit an earlier result.
      const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
        test::PrepareOutput(&out, od);
        test::ArmKernel("mul", PrecisionType::kInt8, p)->Launch();
        return test::Values<float>(out);
      });
      EXPECT_TRUE(test::BitEqual(ScaleColumns(acc, n, p.input_scale, p.weight_scale), got));
    }
  }
}

TEST(MatMulInt8Compute, AgainstNaiveProduct) {
  test::ScopedDevice dev;
  for (bool per_column : {false, true}) {
    for (const MatMulCase& c : kMatMulCases) {
      SCOPED_TRACE(DDim(c.x).ToString() + (c.tx ? "^T" : "") + " x " + DDim(c.y).ToString() +
                   (c.ty ? "^T" : "") + (per_column ? " per column" : " one scale"));
      const std::vector<int8_t> xv = test::RandomInt8(Numel(c.x), 3);
      const std::vector<int8_t> yv = test::RandomInt8(Numel(c.y), 4);
      TensorZent x, y, out;
      test::SetTensor(&x, c.x, xv);
      test::SetTensor(&y, c.y, yv);
      operators::MatMulParam p;
      p.X = &x;
      p.Y = &y;
      p.Out = &out;
      p.transpose_X = c.tx;
      p.transpose_Y = c.ty;
      p.alpha = c.alpha;
      p.input_scale = 0.1f;
      // A vector Y gives one column (but in the outer product), whatever
      // the output's rank.
      const bool outer = c.x.size() == 1 && c.y.size() == 1 && c.tx && c.ty;
      // The last extent of Out is not the column count for a vector Y: {2, 2, 3} by {3} gives Out
      // {2, 2} but one column, so one scale. The outer product of {4} and {5} does have 5 columns.
      const int64_t cols = c.y.size() == 1 && !outer ? 1 : c.out.back();
      p.weight_scale = WeightScales(per_column, cols);
      // The reference runs with alpha 1 so that its sums stay whole numbers; alpha is applied
      // below as part of the factor.
      MatMulCase integer = c;
      integer.alpha = 1.f;
      const std::vector<float> acc = NaiveMatMul(integer, AsFloats(xv), AsFloats(yv));
      const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
        test::PrepareOutput(&out, c.out);
        test::ArmKernel("matmul", PrecisionType::kInt8, p)->Launch();
        return test::Values<float>(out);
      });
      EXPECT_TRUE(
          test::BitEqual(ScaleColumns(acc, cols, p.input_scale * c.alpha, p.weight_scale), got));
    }
  }
}

TEST(MatMulInt8ComputeDeathTest, ScalesAndOperands) {
  test::ScopedDevice dev;
  TensorZent x, y, out;
  test::SetTensor(&x, {2, 3}, std::vector<int8_t>(6, 1));
  test::SetTensor(&y, {3, 4}, std::vector<int8_t>(12, 1));
  out.Resize({2, 4});
  operators::MatMulParam mm;
  mm.X = &x;
  mm.Y = &y;
  mm.Out = &out;
  operators::MulParam mul;
  mul.x = &x;
  mul.y = &y;
  mul.output = &out;
  // The product has 4 columns, so both an empty list and a list of 3 are refused. The shapes and
  // element types are valid, which leaves the count as the only fault.
  for (const std::vector<float>& ws : {std::vector<float>{}, std::vector<float>{1.f, 2.f, 3.f}}) {
    const std::string count = std::to_string(ws.size());
    mm.weight_scale = ws;
    mul.weight_scale = ws;
    EXPECT_DEATH(test::ArmKernel("matmul", PrecisionType::kInt8, mm)->Launch(),
                 test::LiteralPattern("matmul needs one weight scale or one per output column "
                                      "(4), got " +
                                      count));
    EXPECT_DEATH(test::ArmKernel("mul", PrecisionType::kInt8, mul)->Launch(),
                 test::LiteralPattern("mul needs one weight scale or one per output column (4), "
                                      "got " +
                                      count));
  }
  // One scale is an accepted count, so the launches below can reach the element-type check.
  mm.weight_scale = {1.f};
  mul.weight_scale = {1.f};
  // Both parameter records point at this same y, so refilling it with floats changes the operand
  // of both kernels.
  test::SetTensor(&y, {3, 4}, std::vector<float>(12, 1.f));
  EXPECT_DEATH(test::ArmKernel("matmul", PrecisionType::kInt8, mm)->Launch(),
               test::LiteralPattern("matmul Y holds float elements"));
  EXPECT_DEATH(test::ArmKernel("mul", PrecisionType::kInt8, mul)->Launch(),
               test::LiteralPattern("mul Y holds float elements"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
