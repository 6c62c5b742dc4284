// The matmul_v2 kernels against a naive batched product over every rank
// pair, both transposes and alpha: a 1-D X is a row vector, a 1-D Y a column
// vector (transpose flags of vectors ignored), two vectors their dot
// product, batches from the operand of higher rank with a 2-D operand reused.
// Operands and Out live in guarded memory; the sizes are derived again only
// when the shapes change; 1, 3 and 4 threads agree bit for bit; the fatal
// texts. The int8 row runs on both int8 families.
#include "kernels/arm/matmul_v2_compute.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "operators/params/dense.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/int8_reference.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;
using FloatV2 = kernels::arm::MatMulV2Compute<PrecisionType::kFloat, PrecisionType::kFloat>;
using Int8V2 = kernels::arm::MatMulV2Compute<PrecisionType::kInt8, PrecisionType::kFloat>;

// An empty shape counts as one element, so the fatal case with X {} still gets a buffer of one
// value.
int64_t Numel(const std::vector<int64_t>& d) {
  int64_t n = 1;
  for (int64_t e : d) n *= e;
  return n;
}

struct Case {
  std::vector<int64_t> x, y;
  bool tx, ty;
  float alpha;
  std::vector<int64_t> out;  // as the operator infers it
};

// Alpha is part of the label because it varies along with the shapes and flags.
std::string Name(const Case& c) {
  return DDim(c.x).ToString() + (c.tx ? "^T" : "") + " x " + DDim(c.y).ToString() +
         (c.ty ? "^T" : "") + " alpha " + std::to_string(c.alpha);
}

// The product written plainly from the operator's reading of the shapes:
// vectors widened to [1, K] and [K, 1], batch b of an operand with batch
// dims is its b-th matrix, a 2-D operand serves every batch. Sums in
// double for float elements, in int64 for int8 ones.
template <typename T>
std::vector<double> NaiveV2(const Case& c, const std::vector<T>& x, const std::vector<T>& y) {
  std::vector<int64_t> dx = c.x, dy = c.y;
  // The flags are settled before the vectors are widened. Afterwards a vector has rank 2 too and
  // its flag would wrongly take effect.
  const bool tx = c.tx && dx.size() >= 2, ty = c.ty && dy.size() >= 2;
  // X gains its extra extent in front and Y behind, so {3} by {3, 5} is read as 1 x 3 by 3 x 5.
  // The result lists the same values whether or not Out keeps the extent of 1.
  if (dx.size() == 1) dx.insert(dx.begin(), 1);
  if (dy.size() == 1) dy.push_back(1);
  const size_t nx = dx.size(), ny = dy.size();
  const int64_t xr = dx[nx - 2], xc = dx[nx - 1], yr = dy[ny - 2], yc = dy[ny - 1];
  const int64_t m = tx ? xc : xr, k = tx ? xr : xc, n = ty ? yr : yc;
  // The batch count comes from X when it has batch dims, otherwise from Y, where a 2-D Y gives 1.
  // X {1, 3, 5, 1} holds 15 elements in matrices of 5, hence 3 batches. The division needs matrix
  // extents above zero.
  const int64_t batches = nx >= 3 ? Numel(dx) / (xr * xc) : Numel(dy) / (yr * yc);
  std::vector<double> out;
  for (int64_t b = 0; b < batches; ++b) {
    const T* xb = x.data() + (nx >= 3 ? b * xr * xc : 0);
    const T* yb = y.data() + (ny >= 3 ? b * yr * yc : 0);
    for (int64_t i = 0; i < m; ++i) {
      for (int64_t j = 0; j < n; ++j) {
        double sum = 0;
        for (int64_t q = 0; q < k; ++q) {
          // Elements are widened to double before they are multiplied, so int8 products cannot
          // overflow and their sums stay exact.
          const double a = tx ? xb[q * xc + i] : xb[i * xc + q];
          const double v = ty ? yb[j * yc + q] : yb[q * yc + j];
          sum += a * v;
        }
        out.push_back(sum);
      }
    }
  }
  // The values are in batch, row, column order and without alpha. Callers multiply by alpha
  // themselves, which keeps the int8 sums whole.
  return out;
}

// Every rank pair with transposes, extents 1, 3, 5, 17 and K = 1; the
// mended pairs: a transposed batched X by a vector, a vector by batched
// matrices, two transposed vectors.
const std::vector<Case> kCases = {
    {{5, 3}, {3, 17}, false, false, 1.f, {5, 17}},
    {{3, 5}, {3, 17}, true, false, 2.f, {5, 17}},
    {{5, 3}, {17, 3}, false, true, 0.5f, {5, 17}},
    {{3, 5}, {17, 3}, true, true, 1.f, {5, 17}},
    {{1, 1}, {1, 1}, false, false, 1.f, {1, 1}},
    {{17, 17}, {17, 5}, false, false, 1.f, {17, 5}},
    {{5, 1}, {1, 3}, false, false, 1.f, {5, 3}},
    {{3, 5, 3}, {3, 3, 17}, false, false, 1.f, {3, 5, 17}},
    {{3, 3, 5}, {3, 17, 3}, true, true, 2.f, {3, 5, 17}},
    {{3, 5, 3}, {3, 17}, false, false, 1.f, {3, 5, 17}},
    {{3, 3, 5}, {3, 17}, true, false, 1.f, {3, 5, 17}},
    {{5, 3}, {3, 3, 17}, false, false, 0.5f, {3, 5, 17}},
    {{3, 5}, {3, 17, 3}, true, true, 1.f, {3, 5, 17}},
    {{1, 3, 5, 1}, {3, 1, 5}, false, false, 1.f, {1, 3, 5, 5}},
    {{3, 5, 3}, {3}, false, false, 1.f, {3, 5}},
    {{3, 5, 3}, {3}, false, true, 2.f, {3, 5}},
    {{2, 3, 3, 5}, {3}, true, false, 1.f, {2, 3, 5}},
    {{5, 3}, {3}, false, false, 1.f, {5}},
    {{3, 5}, {3}, true, true, 1.f, {5}},
    {{3}, {3, 5}, false, false, 1.f, {5}},
    {{3}, {5, 3}, true, true, 2.f, {5}},
    {{3}, {5, 3, 17}, false, false, 1.f, {5, 17}},
    {{3}, {5, 17, 3}, false, true, 1.f, {5, 17}},
    {{17}, {17}, false, false, 0.5f, {1}},
    {{5}, {5}, true, true, 1.f, {1}},
    {{1}, {1}, false, false, 1.f, {1}},
    {{1, 3, 1}, {1, 1, 17}, false, false, 1.f, {1, 3, 17}},
    {{2, 40, 37}, {37, 45}, false, false, 1.f, {2, 40, 45}},
};

// One kernel over guarded X, Y and Out of element type T.
template <typename T>
class V2Run {
 public:
  explicit V2Run(PrecisionType p) : precision_(p) {}

  // Replaces the buffers and points the same three tensors at them. An existing kernel holds the
  // addresses of those tensors, so calling Set and then Launch gives it new shapes and data
  // without rebuilding it. Set must come before the first Launch, which needs the Out buffer.
  void Set(const Case& c, const std::vector<T>& x, const std::vector<T>& y, Guard guard) {
    x_buf_ = std::make_unique<GuardedBuffer<T>>(x, guard);
    y_buf_ = std::make_unique<GuardedBuffer<T>>(y, guard);
    out_buf_ = std::make_unique<GuardedBuffer<float>>(Numel(c.out), guard);
    Borrow(&x_, x_buf_.get(), c.x);
    Borrow(&y_, y_buf_.get(), c.y);
    Borrow(&out_, out_buf_.get(), c.out);
  }
  // Builds a new kernel and drops the previous one, so a pointer returned earlier becomes invalid.
  // The input scale is 0.25 for every run, and the int8 tests count on that number. Float runs
  // leave the weight scales empty.
  KernelBase* Kernel(const Case& c, const std::vector<float>& y_scale = {}) {
    operators::MatMulParam p;
    p.X = &x_;
    p.Y = &y_;
    p.Out = &out_;
    p.transpose_X = c.tx;
    p.transpose_Y = c.ty;
    p.alpha = c.alpha;
    p.enable_int8 = precision_ == PrecisionType::kInt8;
    p.input_scale = 0.25f;
    p.weight_scale = y_scale;
    kernel_ = test::ArmKernel("matmul_v2", precision_, p);
    return kernel_.get();
  }
  std::vector<float> Launch() {
    // Out is filled with the canary before each launch, so neither an unwritten element nor a
    // result from an earlier launch can pass for a fresh one.
    test::FillCanary(out_buf_->data(), out_buf_->size());
    kernel_->Launch();
    return out_buf_->ToVector();
  }
  KernelBase* kernel() { return kernel_.get(); }

 private:
  // Wraps the guarded memory in a tensor without copying it, so that the kernel works right beside
  // the guard. The tensor starts from a fresh object to shed the state of the previous case, and
  // the GuardedBuffer has to stay alive as long as the tensor is used.
  template <typename E>
  static void Borrow(TensorZent* t, GuardedBuffer<E>* buf, const std::vector<int64_t>& dims) {
    *t = TensorZent();
    t->Resize(dims);
    const size_t bytes = buf->size() * sizeof(E);
    t->ResetBuffer(std::make_shared<Buffer>(buf->data(), bytes), bytes);
    // The buffer is handed over as a pointer and a byte count, so the element type has to be
    // stated separately.
    t->set_precision(PrecisionTypeTrait<E>::Type());
  }

  PrecisionType precision_;
  std::unique_ptr<GuardedBuffer<T>> x_buf_, y_buf_;
  std::unique_ptr<GuardedBuffer<float>> out_buf_;
  TensorZent x_, y_, out_;
  // Declared last and so destroyed first, while the tensors and buffers it refers to still exist.
  std::unique_ptr<KernelBase> kernel_;
};

// Rounds each expected value to float once, after any alpha has been applied in double.
std::vector<float> ToFloats(const std::vector<double>& v) { return {v.begin(), v.end()}; }

TEST(MatMulV2Compute, FloatAgainstTheNaiveProduct) {
  test::ScopedDevice dev;
  dev.Threads(2);
  for (bool random : {false, true}) {
    for (const Case& c : kCases) {
      // The guard sits on one side of each buffer at a time, so both placements are run to cover
      // accesses past the end as well as before the start.
      for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
        SCOPED_TRACE(Name(c) + (random ? " random" : " ints") +
                     (guard == Guard::kAfter ? " guard after" : " guard before"));
        const auto x = test::SmallIntsOrRandom(Numel(c.x), 3, random);
        const auto y = test::SmallIntsOrRandom(Numel(c.y), 4, random);
        std::vector<double> want = NaiveV2(c, x, y);
        // Alpha is applied in double to the finished sums, so the reference is rounded just once,
        // in ToFloats.
        for (double& v : want) v *= c.alpha;
        V2Run<float> r(PrecisionType::kFloat);
        r.Set(c, x, y, guard);
        r.Kernel(c);
        EXPECT_TRUE(test::ProductMatches(ToFloats(want), r.Launch(), random));
      }
    }
  }
}

TEST(MatMulV2Compute, ThreadCountsAgreeBitForBit) {
  test::ScopedDevice dev;
  // Picked by position, so inserting a case earlier in kCases changes the selection. At present
  // these are batches with both operands transposed, a 2-D X reused over a batched Y, a transposed
  // batched X by a vector, a vector by batched matrices, and the largest product.
  const std::vector<Case> cases = {kCases[8], kCases[11], kCases[16], kCases[21], kCases.back()};
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c));
    const auto x = test::RandomFloats(Numel(c.x), 5);
    const auto y = test::RandomFloats(Numel(c.y), 6);
    V2Run<float> r(PrecisionType::kFloat);
    r.Set(c, x, y, Guard::kAfter);
    r.Kernel(c);
    // The same kernel and operands serve every thread count; Launch refills Out with the canary
    // each time.
    const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] { return r.Launch(); });
    std::vector<double> want = NaiveV2(c, x, y);
    for (double& v : want) v *= c.alpha;
    // The inputs are random floats whose sums may round differently from the double reference, so
    // this comparison has a tolerance.
    EXPECT_TRUE(test::ExpectNear(ToFloats(want), got, 1e-5f));
  }
}

TEST(MatMulV2Compute, SizesAreDerivedAgainOnlyWhenTheShapesChange) {
  test::ScopedDevice dev;
  // The sizes expected after launching the case. lda and ldb are the stored row lengths of X and
  // Y, which a transpose does not change.
  struct Step {
    Case c;
    int m, n, k, lda, ldb, batches;
  };
  // Each step changes at least one operand's shape. The second turns Y into a shared 2-D matrix
  // and keeps all sizes; the third transposes X {3, 4}, giving m 4 and k 3 with lda still 4; the
  // fourth reads {6} as 1 x 6. The last returns to the first shapes.
  const std::vector<Step> steps = {
      {{{2, 3, 4}, {2, 4, 5}, false, false, 1.f, {2, 3, 5}}, 3, 5, 4, 4, 5, 2},
      {{{2, 3, 4}, {4, 5}, false, false, 1.f, {2, 3, 5}}, 3, 5, 4, 4, 5, 2},
      {{{3, 4}, {3, 5}, true, false, 1.f, {4, 5}}, 4, 5, 3, 4, 5, 1},
      {{{6}, {6, 2}, false, false, 1.f, {2}}, 1, 2, 6, 6, 2, 1},
      {{{2, 3, 4}, {2, 4, 5}, false, false, 1.f, {2, 3, 5}}, 3, 5, 4, 4, 5, 2},
  };
  V2Run<float> r(PrecisionType::kFloat);
  // The ones only fill the shapes of the first step, 2 * 3 * 4 = 24 and 2 * 4 * 5 = 40 values. The
  // loop replaces them before anything is launched.
  r.Set(steps[0].c, std::vector<float>(24, 1.f), std::vector<float>(40, 1.f), Guard::kAfter);
  auto* kernel = dynamic_cast<FloatV2*>(r.Kernel(steps[0].c));
  ASSERT_NE(kernel, nullptr);
  // A reference into the kernel's own record, so writing to it reaches the kernel without building
  // another one.
  auto& param = kernel->Param();
  for (const Step& s : steps) {
    SCOPED_TRACE(Name(s.c));
    const auto x = test::SmallInts(Numel(s.c.x), 7);
    const auto y = test::SmallInts(Numel(s.c.y), 8);
    r.Set(s.c, x, y, Guard::kAfter);
    // transpose_X is the one flag that differs between the steps, and it has to be set before
    // Launch, where the sizes are derived. Alpha is 1 throughout, so the naive sums need no
    // scaling.
    param.transpose_X = s.c.tx;
    EXPECT_TRUE(test::BitEqual(ToFloats(NaiveV2(s.c, x, y)), r.Launch()));
    EXPECT_EQ(kernel->m(), s.m);
    EXPECT_EQ(kernel->n(), s.n);
    EXPECT_EQ(kernel->k(), s.k);
    EXPECT_EQ(kernel->lda(), s.lda);
    EXPECT_EQ(kernel->ldb(), s.ldb);
    EXPECT_EQ(kernel->ldc(), s.n);
    EXPECT_EQ(kernel->batches().count, s.batches);
  }
  // Unchanged shapes: a flag changed in the kernel's record is not looked
  // at again, the sizes stay.
  param.transpose_X = true;
  // With {2, 3, 4} still in place, reading the changed flag would give m 4 and k 3. The sizes
  // below show that it was not read.
  r.Launch();
  EXPECT_EQ(kernel->m(), 3);
  EXPECT_EQ(kernel->k(), 4);
}

TEST(MatMulV2ComputeDeathTest, FatalChecks) {
  test::ScopedDevice dev;
  struct Row {
    Case c;
    std::string text;
  };
  // Batch counts must be equal, and an extent of 1 is not stretched: 1!==6 is fatal. A transposed
  // 2-D X by a vector takes k from its first extent, hence 2!==4. The last row multiplies
  // properly, but its Out holds 12 values where 15 are to be written.
  const std::vector<Row> rows = {
      {{{2, 3, 4}, {3, 4, 5}, false, false, 1.f, {2, 3, 5}},
       "Check failed: (sum_x == sum_y): 2!==3 sum_x(x_dims[0]+..x_dims[size()-2]) must be equal "
       "with sum_y(y_dims[0]+..y_dims[size()-2])"},
      {{{1, 2, 3}, {6, 3, 4}, false, false, 1.f, {1, 2, 4}},
       "Check failed: (sum_x == sum_y): 1!==6 "},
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
      {{{2, 3}, {4}, true, false, 1.f, {3}},
       "Check failed: (k_ == y_dims[0]): 2!==4 k_ must be equal y_dims[0]"},
      {{{2, 2, 3}, {4}, false, false, 1.f, {2, 2}},
       "Check failed: (k_ == x_dims[x_dims.size() - 1]): 4!==3 k_ must be equal "
       "x_dims[x_dims.size() - 1]"},
      {{{2, 2, 3}, {3}, true, false, 1.f, {2, 3}},
       "Check failed: (k_ == x_dims[x_dims.size() - 2]): 3!==2 k_ must be equal "
       "x_dims[x_dims.size() - 2]"},
      {{{4}, {5, 3, 3}, false, false, 1.f, {5, 3}},
       "Check failed: (k_ == y_dims[y_dims.size() - 2]): 4!==3 "},
      {{{4}, {5, 3}, false, true, 1.f, {5}},
       "Check failed: (k_ == y_dims[y_dims.size() - 1]): 4!==3 "},
      {{{4}, {5, 3}, false, false, 1.f, {3}}, "Check failed: (k_ == y_dims[0]): 4!==5 "},
      {{{4}, {5}, false, false, 1.f, {1}},
       "Check failed: (x_dims[0] == y_dims[0]): 4!==5 x_dims[0] must be equal y_dims[0]"},
      {{{3}, {3}, true, false, 1.f, {1}},
       "not supported x_dims({3}) and y_dims({3}), when x_transpose is 1 and y_transpose is 0"},
      {{{}, {3}, false, false, 1.f, {1}}, "This x_dims: {} and y_dims: {3} doesn't support!"},
      {{{3, 4}, {4, 5}, false, false, 1.f, {3, 4}},
       "matmul_v2 writes 1 x 3 x 5 values into Out {3,4}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Name(row.c));
    V2Run<float> r(PrecisionType::kFloat);
    r.Set(row.c, std::vector<float>(Numel(row.c.x), 1.f), std::vector<float>(Numel(row.c.y), 1.f),
          Guard::kAfter);
    // The kernel is built outside the death assertion, so the expected message has to come from
    // Launch.
    r.Kernel(row.c);
    EXPECT_DEATH(r.Launch(), test::LiteralPattern(row.text));
  }
}

// ---------------------------------------------------------------- int8

class MatMulV2Int8 : public test::Int8FamilyTest {};
// Runs each TEST_P below once per int8 family, with the family's name in the test name.
INSTANTIATE_TEST_SUITE_P(Families, MatMulV2Int8, test::Int8FamilyValues(), test::Int8FamilyName);

// N of the case's product, as the kernel counts output columns.
int64_t Columns(const Case& c) {
  // A vector Y gives one column. A vector X by a transposed batched Y counts every row of Y across
  // the batches: {5, 17, 3} gives 255 / 3 = 85 columns and so 85 scales. Without the flag the
  // count is the last extent of Y, as for {5, 3, 17} with 17.
  if (c.y.size() == 1) return 1;
  if (c.x.size() == 1 && c.ty) return Numel(c.y) / c.y.back();
  return c.ty ? c.y[c.y.size() - 2] : c.y.back();
}

TEST_P(MatMulV2Int8, TheIntegerProductTimesTheColumnFactors) {
  for (const Case& c : kCases) {
    const int64_t n = Columns(c);
    for (bool one_scale : {true, false}) {
      SCOPED_TRACE(Name(c) + (one_scale ? " one scale" : " a scale per column"));
      const std::vector<int8_t> x = test::RandomInt8(Numel(c.x), 11);
      const std::vector<int8_t> y = test::RandomInt8(Numel(c.y), 12);
      const std::vector<float> y_scale =
          one_scale ? std::vector<float>{0.03f} : test::RandomFloats(n, 13, 0.005f, 0.05f);
      const std::vector<double> acc = NaiveV2(c, x, y);
      std::vector<float> want(acc.size());
      for (size_t e = 0; e < acc.size(); ++e) {
        // The 0.25 is the input scale set in V2Run::Kernel. The factors are multiplied in this
        // order, and the sum last, because the results must match bit for bit. e % n is the output
        // column of element e.
        const float s = 0.25f * c.alpha * y_scale[one_scale ? 0 : e % n];
        // The largest inner extent is 37, so sums stay within 37 * 128 * 128 = 606208, below 2^24,
        // and convert to float without rounding.
        want[e] = static_cast<float>(acc[e]) * s;
      }
      V2Run<int8_t> r(PrecisionType::kInt8);
      r.Set(c, x, y, Guard::kBefore);
      r.Kernel(c, y_scale);
      EXPECT_TRUE(test::BitEqual(want, r.Launch()));
    }
  }
}

TEST_P(MatMulV2Int8, ScalesFollowTheShapesOnlyWhenTheyChange) {
  const Case c = {{2, 3, 4}, {4, 5}, false, false, 2.f, {2, 3, 5}};
  V2Run<int8_t> r(PrecisionType::kInt8);
  r.Set(c, test::RandomInt8(24, 1), test::RandomInt8(20, 2), Guard::kAfter);
  auto* kernel = dynamic_cast<Int8V2*>(r.Kernel(c, {0.5f}));
  ASSERT_NE(kernel, nullptr);
  r.Launch();
  // One scale is spread over the 5 output columns, each holding input scale times alpha times
  // weight scale: 0.25 * 2 * 0.5 = 0.25.
  EXPECT_EQ(kernel->scale(), std::vector<float>(5, 0.25f * 2.f * 0.5f));
  kernel->Param().weight_scale = {1.f};
  r.Launch();
  // The new weight scale of 1 would make this 0.5. The shapes are unchanged, so the factors from
  // the first launch stay in use.
  EXPECT_EQ(kernel->scale(), std::vector<float>(5, 0.25f));
  // Only the batch extent of X grows, from 2 to 3, while the column count stays 5. A changed shape
  // is thus enough to derive the factors again.
  const Case wider = {{3, 3, 4}, {4, 5}, false, false, 2.f, {3, 3, 5}};
  r.Set(wider, test::RandomInt8(36, 1), test::RandomInt8(20, 2), Guard::kAfter);
  r.Launch();
  // The weight scale written earlier takes effect now: 0.25 * 2 * 1 = 0.5.
  EXPECT_EQ(kernel->scale(), std::vector<float>(5, 0.5f));
}

TEST_P(MatMulV2Int8, AScaleCountOtherThanOneOrOnePerColumnIsFatal) {
  const Case c = {{2, 3}, {3, 5}, false, false, 1.f, {2, 5}};
  // The product has 5 columns, so neither zero nor two scales is an accepted count.
  for (const std::vector<float>& y_scale : {std::vector<float>{}, std::vector<float>{1.f, 2.f}}) {
    V2Run<int8_t> r(PrecisionType::kInt8);
    r.Set(c, test::RandomInt8(6, 1), test::RandomInt8(15, 2), Guard::kAfter);
    // Building the kernel with a wrong count must succeed, since the refusal is expected from
    // Launch.
    r.Kernel(c, y_scale);
    EXPECT_DEATH(r.Launch(), test::LiteralPattern(
                                 "Y0_scale holds " + std::to_string(y_scale.size()) +
                                 " values, neither 1 nor one per output column (5)"));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
