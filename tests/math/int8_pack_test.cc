// int8 packed A (both layouts, plain and transposed storage), the packed
// weight tensor, and the four B panel packers, against layouts re-derived
// element by element.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "backends/arm/math/int8/pack_b_int8.h"
#include "backends/arm/math/int8/prepack_a_int8.h"
#include "core/device_info.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/int8_reference.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

using PackA = void (*)(int8_t*, const int8_t*, int, int, int, int, int, bool);

// Runs one packer on a guarded copy of src and returns its whole output buffer. bytes must be the
// exact packed size, and ldin is the row length of the storage handed in: K for plain, M for
// transposed. The output starts as 0x55, so padding that the packer leaves unwritten is seen as a
// non-zero byte.
std::vector<int8_t> PackWith(PackA pack, const std::vector<int8_t>& src, Guard guard, int ldin,
                             int m0, int mmax, int k0, int kmax, bool trans, size_t bytes) {
  GuardedBuffer<int8_t> in(src, guard);
  GuardedBuffer<int8_t> out(bytes, guard);
  std::memset(out.data(), 0x55, bytes);
  pack(out.data(), in.data(), ldin, m0, mmax, k0, kmax, trans);
  return out.ToVector();
}

TEST(PrepackAInt8, TheLayoutsExamples) {
  // M = 1, K = 1, dot product: one 32-byte k-group, A[0][0] first.
  std::vector<int8_t> out(32, 9);
  const int8_t one = 7;
  prepack_a_int8_dot(out.data(), &one, 1, 0, 1, 0, 1, false);
  EXPECT_EQ(out[0], 7);
  // The other 7 rows of the block and depths 1 to 3 are padding; they must be written as 0 over
  // the earlier 9s.
  for (int i = 1; i < 32; ++i) EXPECT_EQ(out[i], 0) << i;

  // M = 9, K = 4, dot product: row 8 alone in the second block.
  const std::vector<int8_t> a9 = test::RandomInt8(36, 1);
  out.assign(64, 9);
  prepack_a_int8_dot(out.data(), a9.data(), 4, 0, 9, 0, 4, false);
  // Row 8 starts at 8 * 4 = 32 in the source and, after a full block of 8 rows by 4 depths, at
  // byte 32 of the output, so both indexes agree.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(out[32 + t], a9[32 + t]);
  for (int i = 36; i < 64; ++i) EXPECT_EQ(out[i], 0) << i;

  // K = 5, widening, M = 4: depth 0..3, then (A[r][4], 0) pairs and 8 zeros.
  const std::vector<int8_t> a5 = test::RandomInt8(20, 2);
  // Depth 5 is padded to 8, so 4 rows take 4 * 8 = 32 bytes, 16 for each four depths.
  out.assign(32, 9);
  prepack_a_int8_plain(out.data(), a5.data(), 5, 0, 4, 0, 5, false);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(out[16 + 2 * r], a5[5 * r + 4]);
    EXPECT_EQ(out[16 + 2 * r + 1], 0);
  }
  for (int i = 24; i < 32; ++i) EXPECT_EQ(out[i], 0) << i;

  // K = 3, widening: the second pair of each row is (A[r][2], 0).
  const std::vector<int8_t> a3 = test::RandomInt8(12, 3);
  // Bytes 0 to 7 hold the pairs (A[r][0], A[r][1]) of the four rows, so the second pairs start at
  // byte 8.
  out.assign(16, 9);
  prepack_a_int8_plain(out.data(), a3.data(), 3, 0, 4, 0, 3, false);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(out[8 + 2 * r], a3[3 * r + 2]);
    EXPECT_EQ(out[8 + 2 * r + 1], 0);
  }
}

TEST(PrepackAInt8, BothLayoutsAndStoragesMatchTheReference) {
  struct Layout {
    const char* name;
    PackA pack;
    bool dot;
  };
  const Layout layouts[] = {{"dot", prepack_a_int8_dot, true},
                            {"widening", prepack_a_int8_plain, false}};
  // {M, K, m0, k0}: the packed range is rows [m0, M), depth [k0, K).
  const int shapes[][4] = {{1, 1, 0, 0},   {3, 3, 0, 0},  {4, 8, 0, 0},   {5, 7, 0, 0},
                           {8, 16, 0, 0},  {9, 4, 0, 0},  {13, 5, 0, 0},  {17, 19, 0, 0},
                           {33, 37, 0, 0}, {21, 9, 3, 2}, {40, 30, 7, 5}, {16, 2, 0, 0}};
  for (const Layout& l : layouts) {
    for (const auto& s : shapes) {
      // A range need not start at 0: {21, 9, 3, 2} packs 18 rows from row 3 and 7 depths from
      // depth 2. 18 is a multiple of neither 8 nor 4, so the last block is partial in both
      // layouts.
      const int M = s[0], K = s[1], m0 = s[2], k0 = s[3];
      const std::vector<int8_t> a = test::RandomInt8(static_cast<size_t>(M) * K, 10 + M * K);
      const std::vector<int8_t> ref = test::RefPackAInt8(a, K, m0, M, k0, K, l.dot);
      for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
        const std::vector<int8_t> plain =
            PackWith(l.pack, a, guard, K, m0, M, k0, K, false, ref.size());
        // The transposed copy holds K rows of M values, hence the stride M, but the ranges still
        // name rows and depths of A, and the same reference applies.
        const std::vector<int8_t> trans = PackWith(l.pack, test::TransposedInt8(a, M, K), guard, M,
                                                   m0, M, k0, K, true, ref.size());
        EXPECT_EQ(plain, ref) << l.name << " M=" << M << " K=" << K << " m0=" << m0;
        EXPECT_EQ(trans, ref) << l.name << " transposed M=" << M << " K=" << K << " m0=" << m0;
      }
    }
  }
}

class PrepackAInt8Family : public test::Int8FamilyTest {};
INSTANTIATE_TEST_SUITE_P(Families, PrepackAInt8Family, test::Int8FamilyValues(),
                         test::Int8FamilyName);

// 21 rows are 2 * 8 + 5 or 5 * 4 + 1, so the last block is partial in either family. The packed
// bytes must not depend on the thread count.
TEST_P(PrepackAInt8Family, FollowsTheDeviceFamily) {
  const std::vector<int8_t> a = test::RandomInt8(21 * 6, 4);
  const std::vector<int8_t> ref = test::RefPackAInt8(a, 6, 0, 21, 0, 6, dot());
  std::vector<int8_t> out(ref.size());
  for (int threads : {1, 3, 4}) {
    dev_.Threads(threads);
    prepack_a_int8(out.data(), a.data(), 6, 0, 21, 0, 6, false, &ctx_);
    EXPECT_EQ(out, ref) << threads << " threads";
  }
}

TEST_P(PrepackAInt8Family, TensorGroupsInSlotsOfSixteenBytes) {
  const int m = 3, k = 3, group = 2;
  TensorZent tin;
  tin.Resize({group * m * k});
  const std::vector<int8_t> w = test::RandomInt8(group * m * k, 5);
  std::memcpy(tin.mutable_data<int8_t>(), w.data(), w.size());
  {
    const test::Int8Family f = GetParam();
    ARMContext& ctx = ctx_;
    // k = 3 is padded to 4, and m = 3 to 8 or 4 rows: 8 * 4 = 32, 4 * 4 = 16.
    const int64_t gsize = f.dot ? 32 : 16;  // round_up(round_up(3, h) * 4, 16)
    // A small tensor becomes {1, 1, 1, gsize * group}.
    TensorZent small;
    // 3 elements cannot hold the 64 or 32 packed bytes, so the packer has to reshape this tensor.
    small.Resize({3});
    prepack_a_int8_tensor(&small, tin, m, k, group, false, &ctx);
    EXPECT_EQ(small.dims(), DDim({1, 1, 1, gsize * group})) << f.name;
    EXPECT_EQ(small.precision(), PrecisionType::kUnk);
    for (int g = 0; g < group; ++g) {
      const std::vector<int8_t> one(w.begin() + g * m * k, w.begin() + (g + 1) * m * k);
      const std::vector<int8_t> ref = test::RefPackAInt8(one, k, 0, m, 0, k, f.dot);
      const int8_t* at = small.data<int8_t>() + g * gsize;
      EXPECT_EQ(std::vector<int8_t>(at, at + ref.size()), ref) << f.name << " group " << g;
    }
    // A larger one keeps its shape and its bytes after the slots; the
    // transposed weights give the same slots.
    TensorZent large;
    // 100 bytes exceed the 64 or 32 needed, so the slots fill only the front and the rest keeps
    // the 0x5a set here.
    large.Resize({2, 50});
    std::memset(large.mutable_data<int8_t>(), 0x5a, 100);
    TensorZent tin_t;
    tin_t.Resize({group * m * k});
    // Each group is transposed on its own, since the groups are separate m x k matrices laid end
    // to end.
    for (int g = 0; g < group; ++g) {
      const std::vector<int8_t> one(w.begin() + g * m * k, w.begin() + (g + 1) * m * k);
      const std::vector<int8_t> t = test::TransposedInt8(one, m, k);
      std::memcpy(tin_t.mutable_data<int8_t>() + g * m * k, t.data(), t.size());
    }
    prepack_a_int8_tensor(&large, tin_t, m, k, group, true, &ctx);
    EXPECT_EQ(large.dims(), DDim({2, 50}));
    // small was checked against the reference above, so it serves as the expected bytes here.
    EXPECT_EQ(0, std::memcmp(large.data<int8_t>(), small.data<int8_t>(), gsize * group))
        << f.name;
    for (int64_t i = gsize * group; i < 100; ++i) EXPECT_EQ(large.data<int8_t>()[i], 0x5a) << i;
  }
}

TEST(PackBInt8, FourPackersMatchTheReferencePanels) {
  static const int8_t kZero[64] = {0};
  // Both depths are one past a multiple of 4, so the last group of depths is incomplete.
  for (int K : {1, 5}) {
    for (int N : {11, 12, 17, 30}) {
      const std::vector<int8_t> b = test::RandomInt8(static_cast<size_t>(K) * N, 20 + K * N);
      const std::vector<int8_t> bt = test::TransposedInt8(b, K, N);
      // The whole width, and a column range inside it.
      const int ranges[][2] = {{0, N}, {3, N - 1}};
      for (const auto& r : ranges) {
        // For N = 11 the inner range [3, 10) has 7 columns. It starts past column 0, so the packer
        // must offset its reads while still stepping by full storage rows.
        const int n0 = r[0], n1 = r[1];
        for (bool dot : {true, false}) {
          const std::vector<int8_t> ref = test::RefPanelInt8(b, K, N, n0, n1, dot);
          // The output buffers below get the reference's size, so the library's own
          // int8_panel_size is checked against it first; a mismatch ends the test.
          ASSERT_EQ(static_cast<int64_t>(ref.size()), int8_panel_size(dot, n1 - n0, K));
          for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
            GuardedBuffer<int8_t> in(b, guard);
            GuardedBuffer<int8_t> in_t(bt, guard);
            GuardedBuffer<int8_t> out(ref.size(), guard);
            GuardedBuffer<int8_t> out_t(ref.size(), guard);
            std::memset(out.data(), 0x55, ref.size());
            std::memset(out_t.data(), 0x55, ref.size());
            if (dot) {
              // The stride is N for plain storage and K for the transposed one, where a column of
              // B is contiguous.
              pack_b_int8_dot(out.data(), in.data(), N, 0, K, n0, n1);
              pack_b_int8_dot_trans(out_t.data(), in_t.data(), K, 0, K, n0, n1);
            } else {
              pack_b_int8_plain(out.data(), in.data(), N, 0, K, n0, n1, kZero);
              pack_b_int8_plain_trans(out_t.data(), in_t.data(), K, 0, K, n0, n1, kZero);
            }
            EXPECT_EQ(out.ToVector(), ref) << (dot ? "dot" : "widening") << " K=" << K
                                           << " N=" << N << " [" << n0 << ", " << n1 << ")";
            EXPECT_EQ(out_t.ToVector(), ref) << (dot ? "dot" : "widening") << " transposed K="
                                             << K << " N=" << N << " [" << n0 << ", " << n1
                                             << ")";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
