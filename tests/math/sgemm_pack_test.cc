// The packed-A format and the B panels, against packers re-derived from the
// format's definition.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "backends/arm/math/gemm/packed_sgemm.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// A(m, k) of an M x K matrix stored plainly, and the same matrix transposed.
std::vector<float> Transposed(const std::vector<float>& a, int M, int K) {
  // The result has K rows of M elements, so its row stride is M where the plain matrix has K. The
  // transposed calls below rely on that stride.
  std::vector<float> t(a.size());
  for (int m = 0; m < M; ++m)
    for (int k = 0; k < K; ++k) t[k * M + m] = a[m * K + k];
  return t;
}

TEST(PrepackA, WorkedExampleFiveRowsThreeColumns) {
  test::ScopedDevice dev;
  ARMContext ctx;
  std::vector<float> a(15);
  for (int i = 0; i < 15; ++i) a[i] = static_cast<float>(10 * (i / 3) + i % 3);  // A(m,k)=10m+k
  // Five rows fill one panel of height 8, so 8 * 3 = 24 floats are needed. The fill of -1 shows
  // that the three padding rows in each column are written as zeros and not just skipped.
  std::vector<float> out(24, -1.f);
  prepack_a(out.data(), a.data(), 1.f, 3, 0, 5, 0, 3, false, &ctx);
  const std::vector<float> expected = {0, 10, 20, 30, 40, 0, 0, 0, 1, 11, 21, 31,
                                       41, 0, 0, 0, 2, 12, 22, 32, 42, 0, 0, 0};
  EXPECT_EQ(out, expected);
}

TEST(PrepackA, PlainAndTransposedMatchTheFormat) {
  test::ScopedDevice dev;
  ARMContext ctx;
  struct Case {
    // M and K describe the stored matrix. The half-open ranges m0..mmax and k0..kmax select the
    // block of it to pack.
    int M, K, m0, mmax, k0, kmax;
    float alpha;
  };
  const std::vector<Case> cases = {
      {4, 7, 0, 4, 0, 7, 1.f},       {5, 3, 0, 5, 0, 3, 1.f},      {1, 1, 0, 1, 0, 1, 1.f},
      {13, 9, 8, 13, 0, 9, 1.f},     {13, 9, 8, 13, 2, 7, 0.5f},   {17, 12, 0, 17, 0, 12, 0.5f},
      {9, 5, 0, 9, 0, 5, 1.f + 1e-9f}, {3, 6, 1, 3, 1, 6, -2.f},   {24, 33, 0, 24, 0, 33, 1.f},
      {20, 4, 3, 20, 0, 4, 0.25f},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("M " + std::to_string(c.M) + " K " + std::to_string(c.K) + " rows " +
                 std::to_string(c.m0) + ".." + std::to_string(c.mmax) + " cols " +
                 std::to_string(c.k0) + ".." + std::to_string(c.kmax));
    // Alternates the guard side from case to case. The increment happens here, so the seed on the
    // next line already uses the new value.
    const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
    const auto a = test::RandomFloats(c.M * c.K, 100 + index);
    const auto expected = test::RefPackA(a, c.K, c.m0, c.mmax, c.k0, c.kmax, c.alpha);
    // The reference length has to agree with the library's own size function before it is used to
    // size the output buffers. Five rows by three columns must give 24 in both.
    ASSERT_EQ(static_cast<int64_t>(expected.size()), sgemm_packed_a_size(c.m0, c.mmax, c.kmax - c.k0));
    for (int threads : {1, 3}) {
      dev.Threads(threads);
      GuardedBuffer<float> in(a, guard), in_t(Transposed(a, c.M, c.K), guard);
      GuardedBuffer<float> out(expected.size(), guard), out_t(expected.size(), guard);
      prepack_a(out.data(), in.data(), c.alpha, c.K, c.m0, c.mmax, c.k0, c.kmax, false, &ctx);
      // Only the stride and the flag change for transposed storage. The ranges still name rows and
      // columns of A, not of its stored form, so both calls must produce identical panels.
      prepack_a(out_t.data(), in_t.data(), c.alpha, c.M, c.m0, c.mmax, c.k0, c.kmax, true, &ctx);
      EXPECT_TRUE(test::BitEqual(expected, out.ToVector()));
      EXPECT_TRUE(test::BitEqual(expected, out_t.ToVector()));
    }
  }
}

TEST(PrepackA, AlphaCloseToOneCopiesUnscaled) {
  test::ScopedDevice dev;
  ARMContext ctx;
  const std::vector<float> a = {0.1f, 0.2f, 0.3f, 0.4f};
  std::vector<float> out(4);
  prepack_a(out.data(), a.data(), 1.f + 1e-9f, 1, 0, 4, 0, 1, false, &ctx);
  EXPECT_EQ(out, a);
  prepack_a(out.data(), a.data(), 0.5f, 1, 0, 4, 0, 1, false, &ctx);
  // Halving a float changes only its exponent, so these values can be compared exactly.
  EXPECT_EQ(out, (std::vector<float>{0.05f, 0.1f, 0.15f, 0.2f}));
}

TEST(PrepackATensor, GroupsAtTheirStrideWithGapsUntouched) {
  test::ScopedDevice dev;
  ARMContext ctx;
  struct Case {
    int m, k, group, group_size;
  };
  // Two cases leave gaps and two do not. m = 3, k = 5 packs into 4 * 5 = 20 of 32 floats and m =
  // 5, k = 7 into 8 * 7 = 56 of 64, while 16 * 3 = 48 and 4 * 4 = 16 fill their groups completely.
  const std::vector<Case> cases = {{3, 5, 2, 32}, {9, 3, 3, 48}, {5, 7, 2, 64}, {4, 4, 3, 16}};
  for (const Case& c : cases) {
    for (bool trans : {false, true}) {
      SCOPED_TRACE("m " + std::to_string(c.m) + " k " + std::to_string(c.k) + " trans " +
                   std::to_string(trans));
      const auto a = test::RandomFloats(c.group * c.m * c.k, c.m * 7 + c.k);
      std::vector<float> stored;
      for (int g = 0; g < c.group; ++g) {
        std::vector<float> one(a.begin() + g * c.m * c.k, a.begin() + (g + 1) * c.m * c.k);
        // Each group is transposed on its own and then appended, so the groups stay contiguous
        // whichever storage is used.
        if (trans) one = Transposed(one, c.m, c.k);
        stored.insert(stored.end(), one.begin(), one.end());
      }
      TensorZent tin;
      tin.Resize({static_cast<int64_t>(stored.size())});
      std::copy(stored.begin(), stored.end(), tin.mutable_data<float>());
      // A tensor already large enough keeps its shape and its gaps.
      TensorZent tout;
      // Five floats more than the groups need, so a call that resized the tensor would be caught
      // by the numel check.
      tout.Resize({c.group * c.group_size + 5});
      test::FillCanary(tout.mutable_data<float>(), tout.numel());
      prepack_a_tensor(&tout, tin, 1.f, c.m, c.k, c.group, trans, &ctx);
      EXPECT_EQ(tout.numel(), c.group * c.group_size + 5);
      const float* out = tout.data<float>();
      const int h = c.m < 5 ? 4 : 8;
      // Panels are 4 rows high when m is below 5 and 8 otherwise, and m is rounded up to whole
      // panels. For m = 9, (9 + 7) / 8 * 8 = 16 rows, times k = 3 gives 48 floats.
      const int used = (c.m + h - 1) / h * h * c.k;
      for (int g = 0; g < c.group; ++g) {
        std::vector<float> one(a.begin() + g * c.m * c.k, a.begin() + (g + 1) * c.m * c.k);
        const auto expected = test::RefPackA(one, c.k, 0, c.m, 0, c.k, 1.f);
        ASSERT_EQ(static_cast<int>(expected.size()), used);
        EXPECT_TRUE(test::BitEqual(
            expected, std::vector<float>(out + g * c.group_size, out + g * c.group_size + used)));
        // Everything between the end of a group's panels and the next group's start must still
        // hold the canary.
        for (int i = used; i < c.group_size; ++i) {
          EXPECT_TRUE(test::IsCanary(out[g * c.group_size + i])) << "group " << g << " gap " << i;
        }
      }
      // An empty tensor is sized to exactly group * group_size.
      TensorZent fresh;
      prepack_a_tensor(&fresh, tin, 1.f, c.m, c.k, c.group, trans, &ctx);
      // Fatal on failure, as the comparison below reads the data this call was supposed to
      // allocate.
      ASSERT_EQ(fresh.dims().size(), 1u);
      EXPECT_EQ(fresh.numel(), c.group * c.group_size);
      EXPECT_TRUE(test::BitEqual(std::vector<float>(out, out + used),
                                 std::vector<float>(fresh.data<float>(), fresh.data<float>() + used)));
    }
  }
}

// The zero-padded panel of NB columns.
std::vector<float> PaddedPanelRef(const std::vector<float>& b, int ldb, int K, int n0, int n1,
                                  int nb) {
  const int W = n1 - n0;
  // Rounds the column count up to whole blocks. Columns 7..30 with nb = 8 are 23 columns, so 3
  // blocks.
  const int blocks = (W + nb - 1) / nb;
  std::vector<float> out(static_cast<size_t>(blocks) * nb * K);
  for (int j = 0; j < blocks; ++j)
    for (int k = 0; k < K; ++k)
      for (int c = 0; c < nb; ++c) {
        const int n = n0 + j * nb + c;
        // Within a block the elements of one row k lie together. Columns at or past n1 become
        // zeros: in the example of 7..30, the last place of block 2 is n = 7 + 16 + 7 = 30 and is
        // padded.
        out[j * nb * K + nb * k + c] = n < n1 ? b[k * ldb + n] : 0.f;
      }
  return out;
}

// The tail-split panel: 12-column blocks, 4-column blocks, single columns.
std::vector<float> TailSplitPanelRef(const std::vector<float>& b, int ldb, int K, int n0,
                                     int n1) {
  std::vector<float> out;
  int n = n0;
  // Widths are tried from largest to smallest, and each is used for as long as it fits. 19 columns
  // split into 12 + 4 + 1 + 1 + 1, so no padding is needed and the panel holds exactly columns
  // times K floats.
  for (int width : {12, 4, 1}) {
    while (n1 - n >= width) {
      for (int k = 0; k < K; ++k)
        for (int c = 0; c < width; ++c) out.push_back(b[k * ldb + n + c]);
      n += width;
    }
  }
  return out;
}

TEST(PackB, WorkedTailSplitExample) {
  // W = 19, K = 2: B(k, n) = 100k + n.
  std::vector<float> b(2 * 19);
  for (int k = 0; k < 2; ++k)
    for (int n = 0; n < 19; ++n) b[k * 19 + n] = static_cast<float>(100 * k + n);
  // 19 columns by 2 rows with no padding, hence 38.
  std::vector<float> out(38);
  pack_b_12(out.data(), b.data(), 19, 0, 2, 0, 19);
  // The 12-column block fills places 0..23: row 0 with columns 0..11, then row 1 with the same
  // columns from place 12.
  EXPECT_EQ(out[0], 0.f);
  EXPECT_EQ(out[11], 11.f);
  EXPECT_EQ(out[12], 100.f);
  EXPECT_EQ(out[23], 111.f);
  // The 4-column block follows in places 24..31, with columns 12..15 of row 0 and then those of
  // row 1 from place 28.
  EXPECT_EQ(out[24], 12.f);
  EXPECT_EQ(out[28], 112.f);
  EXPECT_EQ(out[31], 115.f);
  // Columns 16, 17 and 18 are packed one at a time. Each takes two places, row 0 before row 1,
  // starting at 32, 34 and 36.
  EXPECT_EQ(out[32], 16.f);
  EXPECT_EQ(out[33], 116.f);
  EXPECT_EQ(out[34], 17.f);
  EXPECT_EQ(out[36], 18.f);
  EXPECT_EQ(out[37], 118.f);
}

TEST(PackB, PanelsOfPlainAndTransposedStorageMatchTheFormat) {
  test::ScopedDevice dev;
  struct Case {
    int K, N, n0, n1;
  };
  // The column counts hit different tails. 13 splits as 12 + 1 and 16 as 12 + 4, while columns
  // 3..11 are 8 wide, one full block of 8 or two blocks of 4. Two cases start past column 0.
  const std::vector<Case> cases = {{1, 1, 0, 1},   {2, 19, 0, 19}, {3, 13, 0, 13},
                                   {4, 16, 0, 16}, {5, 30, 7, 30}, {9, 24, 0, 24},
                                   {7, 40, 3, 11}, {6, 5, 0, 5}};
  using Packer = void (*)(float*, const float*, int, int, int, int, int);
  struct Format {
    const char* name;
    Packer plain, trans;
    int nb;  // 0: tail-split
  };
  const std::vector<Format> formats = {{"8", pack_b_8, pack_b_8_trans, 8},
                                       {"6", pack_b_6, pack_b_6_trans, 6},
                                       {"12", pack_b_12, pack_b_12_trans, 0}};
  int index = 0;
  for (const Format& f : formats) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("nb ") + f.name + " K " + std::to_string(c.K) + " cols " +
                   std::to_string(c.n0) + ".." + std::to_string(c.n1));
      const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
      const int ldb = c.N + 2;  // a row stride wider than the matrix
      const auto b = test::RandomFloats(c.K * ldb, 31 + index);
      // The transposed copy also gets a stride wider than its rows, K + 1. The extra element stays
      // 0, so a packer that assumed a stride of K would read the wrong values.
      std::vector<float> bt(static_cast<size_t>(c.N) * (c.K + 1));
      for (int k = 0; k < c.K; ++k)
        for (int n = 0; n < c.N; ++n) bt[n * (c.K + 1) + k] = b[k * ldb + n];
      // The 12-column packers are the ones compared with the tail-split layout. The other two pad
      // their last block with zeros, so their expected size can exceed columns times K.
      const auto expected = f.nb ? PaddedPanelRef(b, ldb, c.K, c.n0, c.n1, f.nb)
                                 : TailSplitPanelRef(b, ldb, c.K, c.n0, c.n1);
      GuardedBuffer<float> in(b, guard), in_t(bt, guard);
      for (int threads : {1, 4}) {
        dev.Threads(threads);
        GuardedBuffer<float> out(expected.size(), guard), out_t(expected.size(), guard);
        f.plain(out.data(), in.data(), ldb, 0, c.K, c.n0, c.n1);
        // Gets the stride K + 1 of the transposed copy, with the same row and column ranges as the
        // plain call, and must produce the same panel.
        f.trans(out_t.data(), in_t.data(), c.K + 1, 0, c.K, c.n0, c.n1);
        EXPECT_TRUE(test::BitEqual(expected, out.ToVector()));
        EXPECT_TRUE(test::BitEqual(expected, out_t.ToVector()));
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
