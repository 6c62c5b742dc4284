// Winograd fp32: weight transforms against closed forms, the convolutions
// (through their own weight transforms) against a naive convolution, the
// workspace they use against the size helper, and the tile choice.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/winograd/winograd_fp32.h"
#include "core/device_info.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

using TransFn = void (*)(float*, const float*, int, int, float*);
using ConvFn = void (*)(const float*, float*, int, int, int, int, int, int, int, const float*,
                        const float*, const ConvGeometry&, ARMContext*);

// tile is the edge n of the transformed tile, which is the output tile plus 2: 8 for F(6x6), 6 for
// F(4x4), 4 for F(2x2). It sizes the weights, the scratch and the workspace, so it must match both
// function pointers.
struct Routine {
  const char* name;
  int tile;
  TransFn trans;
  ConvFn conv;
  bool exact;  // exact on small integers (F(2x2): G holds halves only)
};

// The order matters. Entries 0 to 2 are the three distinct weight transforms, which the transform
// tests pick by index; entries 2 and 3 share one transform and are compared with each other bit
// for bit.
const std::vector<Routine> kRoutines = {
    {"f6x3", 8, winograd_trans_weights_fp32_8x8, winograd_conv_f6x3_fp32, false},
    {"f4x3", 6, winograd_trans_weights_fp32_6x6, winograd_conv_f4x3_fp32, false},
    {"f2x3", 4, winograd_trans_weights_fp32_4x4, winograd_conv_f2x3_fp32, true},
    {"f2x3 small", 4, winograd_trans_weights_fp32_4x4, winograd_conv_f2x3_small_fp32, true},
};

// Row sums of G, exactly: the transform of an all-ones filter at (row l,
// column k) is rs[l] * rs[k].
std::vector<double> GRowSums(int tile) {
  // Each value is the sum of one row of G. For tile 6, row 3 is 1/24 + 1/12 + 1/6 = 7/24; for tile
  // 8, row 5 is (32 + 16 + 8) / 45 = 56/45.
  switch (tile) {
    case 8:
      return {1, -2.0 / 3, -2.0 / 9, 7.0 / 90, 1.0 / 30, 56.0 / 45, 24.0 / 45, 1};
    case 6:
      return {0.25, -0.5, -1.0 / 6, 7.0 / 24, 1.0 / 8, 1};
    default:
      return {1, 1.5, 0.5, 1};
  }
}

// Order is position, block of four output channels, input channel, lane within the block. With oc4
// = 8 and ic4 = 4, position 1, o = 5, i = 2 gives ((2 + 1) * 4 + 2) * 4 + 1 = 57: 32 floats for
// position 0, 16 for block 0, 8 for two inputs, then lane 1. oc4 must be a multiple of 4. The cast
// makes the products 64-bit.
int64_t WeightIndex(int p, int o, int i, int oc4, int ic4) {
  return ((static_cast<int64_t>(p) * oc4 / 4 + o / 4) * ic4 + i) * 4 + o % 4;
}

TEST(WinogradTransWeights, ConstantFiltersGiveRowSumProductsInTheLayout) {
  // Filter (o, i) is constant c = o * ic + i + 1; 5 x 3 channels leave
  // padded entries, which must keep what the caller put there.
  const int oc = 5, ic = 3, oc4 = 8, ic4 = 4;
  std::vector<float> filters(oc * ic * 9);
  for (int f = 0; f < oc * ic; ++f)
    for (int e = 0; e < 9; ++e) filters[f * 9 + e] = static_cast<float>(f + 1);
  for (const Routine& r : {kRoutines[0], kRoutines[1], kRoutines[2]}) {
    SCOPED_TRACE(r.name);
    const int n = r.tile, nn = n * n;
    GuardedBuffer<float> out(winograd_fp32_weights_size(oc, ic, n));
    ASSERT_EQ(out.size(), static_cast<size_t>(nn * oc4 * ic4));
    // Filled before the transform so that entries for channels past oc or ic can be shown to be
    // untouched.
    test::FillCanary(out.data(), out.size());
    GuardedBuffer<float> scratch(oc * ic * nn);
    r.trans(out.data(), filters.data(), ic, oc, scratch.data());
    const auto rs = GRowSums(n);
    for (int p = 0; p < nn; ++p) {
      // Positions run down the columns of the tile. A constant filter gives the same product with
      // row and col swapped, so this test cannot tell the two orders apart; RandomFiltersMatchGgGt
      // does, by reading position n * k + l.
      const int row = p % n, col = p / n;
      for (int o = 0; o < oc4; ++o) {
        for (int i = 0; i < ic4; ++i) {
          const float got = out[WeightIndex(p, o, i, oc4, ic4)];
          if (o >= oc || i >= ic) {
            EXPECT_TRUE(test::IsCanary(got)) << "padded entry written: p " << p;
            continue;
          }
          const double want = (o * ic + i + 1) * rs[row] * rs[col];
          EXPECT_NEAR(got, want, 4e-7 * std::max(std::fabs(want), 1.0))
              << "p " << p << " o " << o << " i " << i;
        }
      }
    }
  }
}

TEST(WinogradTransWeights, AllOnesFilterOfTile4) {
  // One input and one output channel are each padded to 4, so each of the 16 positions holds 16
  // floats.
  std::vector<float> ones(9, 1.f), out(16 * 16, 0.f), scratch(16);
  winograd_trans_weights_fp32_4x4(out.data(), ones.data(), 1, 1, scratch.data());
  EXPECT_EQ(out[WeightIndex(0, 0, 0, 4, 4)], 1.f);   // G row 0 is (1, 0, 0)
  EXPECT_EQ(out[WeightIndex(5, 0, 0, 4, 4)], 2.25f);  // (3/2) * (3/2)
  EXPECT_EQ(out[WeightIndex(15, 0, 0, 4, 4)], 1.f);
}

TEST(WinogradTransWeights, RandomFiltersMatchGgGt) {
  const int oc = 2, ic = 2;
  const auto filters = test::RandomFloats(oc * ic * 9, 77);
  const double G4[4][3] = {{1, 0, 0}, {0.5, 0.5, 0.5}, {0.5, -0.5, 0.5}, {0, 0, 1}};
  const double G6[6][3] = {{0.25, 0, 0},           {-1.0 / 6, -1.0 / 6, -1.0 / 6},
                           {-1.0 / 6, 1.0 / 6, -1.0 / 6}, {1.0 / 24, 1.0 / 12, 1.0 / 6},
                           {1.0 / 24, -1.0 / 12, 1.0 / 6}, {0, 0, 1}};
  const double G8[8][3] = {{1, 0, 0},
                           {-2.0 / 9, -2.0 / 9, -2.0 / 9},
                           {-2.0 / 9, 2.0 / 9, -2.0 / 9},
                           {1.0 / 90, 1.0 / 45, 2.0 / 45},
                           {1.0 / 90, -1.0 / 45, 2.0 / 45},
                           {32.0 / 45, 16.0 / 45, 8.0 / 45},
                           {32.0 / 45, -16.0 / 45, 8.0 / 45},
                           {0, 0, 1}};
  for (const Routine& r : {kRoutines[0], kRoutines[1], kRoutines[2]}) {
    SCOPED_TRACE(r.name);
    const int n = r.tile;
    // The three matrices have different row counts and so different types; the lambda gives the
    // loops below one way to read whichever fits n.
    auto G = [&](int a, int b) { return n == 8 ? G8[a][b] : n == 6 ? G6[a][b] : G4[a][b]; };
    std::vector<float> out(winograd_fp32_weights_size(oc, ic, n), 0.f), scratch(oc * ic * n * n);
    r.trans(out.data(), filters.data(), ic, oc, scratch.data());
    for (int o = 0; o < oc; ++o) {
      for (int i = 0; i < ic; ++i) {
        const float* g = &filters[(o * ic + i) * 9];
        for (int l = 0; l < n; ++l) {
          for (int k = 0; k < n; ++k) {
            // mag sums the absolute terms of the same product. Where positive and negative terms
            // cancel, want can be near 0 while rounding still follows the size of the terms, so
            // the bound scales with mag; the added 1e-3 keeps it above 0 when all terms are tiny.
            double want = 0, mag = 0;
            for (int a = 0; a < 3; ++a)
              for (int b = 0; b < 3; ++b) {
                want += G(l, a) * g[3 * a + b] * G(k, b);
                mag += std::fabs(G(l, a) * g[3 * a + b] * G(k, b));
              }
            EXPECT_NEAR(out[WeightIndex(n * k + l, o, i, 4, 4)], want, 1e-6 * (mag + 1e-3));
          }
        }
      }
    }
  }
}

struct ConvCase {
  const char* name;
  int num, ic, oc, ih, iw;
  std::array<int, 4> pads;  // top, bottom, left, right
  bool bias;
  // Output height for a 3x3 kernel at stride 1: 6 rows with paddings 1 and 1 give 6 + 2 - 2 = 6.
  int oh() const { return ih + pads[0] + pads[1] - 2; }
  int ow() const { return iw + pads[2] + pads[3] - 2; }
  test::ConvShape Shape() const {
    return {num, ic, ih, iw, oc, 1, 3, 3, pads[0], pads[1], pads[2], pads[3], 1, 1, 1, 1};
  }
};

// SameBitsAtOneThreeAndFourThreads picks cases by index, so new ones belong at the end. The tile
// counts in the names are rounded-up quotients of the output size: 38 x 38 with F6 is 7 * 7 = 49
// tiles, 19 x 19 with F2 is 10 * 10 = 100, and a row of 42 with F4 is 11, split as 8 and 3.
const std::vector<ConvCase> kCases = {
    {"6x6 output: one F6 tile", 1, 4, 4, 6, 6, {1, 1, 1, 1}, true},
    {"width 7: a second tile column of one pixel", 1, 3, 6, 7, 7, {1, 1, 1, 1}, true},
    {"3 in, 5 out, no padding, odd sizes", 1, 3, 5, 9, 11, {0, 0, 0, 0}, false},
    {"two batches, asymmetric padding", 2, 4, 8, 8, 5, {0, 1, 1, 0}, true},
    {"17 F6 tiles in one row", 1, 2, 4, 4, 100, {1, 1, 1, 1}, true},
    {"17 F2 tiles", 1, 4, 3, 1, 33, {1, 1, 1, 1}, false},
    {"single output pixel", 1, 2, 3, 1, 1, {1, 1, 1, 1}, true},
    {"padding 2", 1, 5, 4, 5, 6, {2, 2, 2, 2}, true},
    {"9 in, 9 out", 1, 9, 9, 10, 10, {1, 1, 1, 1}, true},
    {"37 out over several tile groups", 1, 6, 37, 14, 13, {1, 1, 1, 0}, true},
    {"25 F2 tiles: four groups, the last of one", 1, 5, 13, 10, 10, {1, 1, 1, 1}, true},
    {"100 F2 tiles: 25 units of 4 claimed whole", 1, 4, 6, 19, 19, {1, 1, 1, 1}, true},
    {"96 F2 tiles: twelve full groups", 1, 3, 5, 24, 16, {1, 1, 1, 1}, false},
    {"49 F6 tiles: 13 units, the last of one tile", 1, 3, 5, 38, 38, {1, 1, 1, 1}, true},
    {"132 in, 140 out: products in slices of output blocks", 1, 132, 140, 5, 5, {1, 1, 1, 1}, true},
    {"128 in, 128 out: a group's F2 positions 4 KiB apart", 1, 128, 128, 4, 8, {1, 1, 1, 1}, false},
    {"one tile row of 42: F6 7 tiles, F4 8 and 3", 1, 5, 6, 2, 42, {1, 1, 1, 1}, true},
    {"one tile row of 18: F6 3 tiles, F4 5", 1, 5, 6, 2, 18, {1, 1, 1, 1}, false},
};

using test::ConvData;

ConvData MakeData(const ConvCase& c, bool ints, uint32_t seed) {
  return test::MakeConvData(c.Shape(), ints, seed);
}

// Extra bytes reserved behind the helper's area, so that a short overrun lands in memory the test
// owns and can inspect.
constexpr int kSlack = 4096;
constexpr uint8_t kWsCanary = 0xa5;

// Transforms the weights, reserves the helper's workspace, runs the
// routine on guarded buffers and checks that the workspace was used only
// in [llc_size, llc_size + helper bytes).
std::vector<float> RunConv(const Routine& r, const ConvCase& c, const ConvData& d,
                           const FusedActivation& act, Guard guard) {
  const int n = r.tile, oh = c.oh(), ow = c.ow();
  GuardedBuffer<float> weights(winograd_fp32_weights_size(c.oc, c.ic, n), guard);
  // The transform leaves padded entries alone, so they need a defined value before the convolution
  // is given the buffer.
  std::memset(weights.data(), 0, weights.size() * sizeof(float));
  std::vector<float> scratch(static_cast<size_t>(c.oc) * c.ic * n * n);
  r.trans(weights.data(), d.w.data(), c.ic, c.oc, scratch.data());

  operators::ConvParam param;
  param.paddings = std::make_shared<std::vector<int32_t>>(c.pads.begin(), c.pads.end());
  // The tensor stays empty: in param it only marks that a bias exists, while the values go to the
  // routine through the raw pointer. It is declared here because param keeps its address until the
  // geometry is made.
  TensorZent bias_tensor;
  param.bias = c.bias ? &bias_tensor : nullptr;
  param.activation_param = test::ToActivationParam(act);

  ARMContext ctx;
  // The size depends on the thread count, so it is computed from the same context the routine runs
  // with, after the caller has set the threads. A fixed count here would go wrong in the tests
  // that vary it.
  const int64_t bytes = winograd_fp32_workspace_bytes(c.ic, c.oc, c.ih, c.iw, c.pads[0],
                                                      c.pads[1], c.pads[2], c.pads[3], n,
                                                      ctx.threads());
  // The request leaves out the llc_size() bytes at the front of the workspace, although the fill
  // and the scan below cover them too. The pointer is fetched after reserving, so that it refers
  // to the enlarged area.
  DeviceInfo::Global().ReserveWorkspace(bytes + kSlack);
  const int64_t llc = DeviceInfo::Global().llc_size();
  int8_t* ws = ctx.WorkspaceData<int8_t>();
  // The helper's own area is filled as well, so a routine that counted on zeroed workspace would
  // give wrong results.
  std::memset(ws, kWsCanary, static_cast<size_t>(llc + bytes + kSlack));

  GuardedBuffer<float> in(d.in, guard), bias(d.bias, guard);
  GuardedBuffer<float> out(static_cast<size_t>(c.num) * c.oc * oh * ow, guard);
  // An output element the routine never writes keeps the canary and shows up when the caller
  // compares results.
  test::FillCanary(out.data(), out.size());
  r.conv(in.data(), out.data(), c.num, c.oc, oh, ow, c.ic, c.ih, c.iw, weights.data(),
         c.bias ? bias.data() : nullptr, MakeConvGeometry(param), &ctx);

  int64_t outside = -1;
  for (int64_t i = 0; i < llc + bytes + kSlack && outside < 0; ++i) {
    // The cast back to unsigned is needed: 0xa5 is 165, but read as int8_t it is -91, and after
    // promotion to int the two would never be equal.
    if ((i < llc || i >= llc + bytes) && static_cast<uint8_t>(ws[i]) != kWsCanary) outside = i;
  }
  EXPECT_EQ(outside, -1) << "workspace byte written outside the helper's area (llc " << llc
                         << ", bytes " << bytes << ")";
  return out.ToVector();
}

std::string CaseName(const Routine& r, const ConvCase& c, const test::NamedActivation& a) {
  return std::string(r.name) + ": " + c.name + ", " + a.name + (c.bias ? ", bias" : "");
}

// Runs every case through the routines that `take` selects, with the
// activations rotating and the guard placement alternating, and hands each
// result to `check` with the naive reference (value and sum of |terms|).
using CaseCheck = std::function<void(const Routine&, const FusedActivation&,
                                     const std::vector<float>& got, const std::vector<double>& ref,
                                     const std::vector<double>& mag)>;
// Routines that take rejects do not advance index, so the pairing of cases with activations and
// guards depends on the selection. Five activations and two guard placements have no common
// factor, so ten cases in a row meet each combination once.
void ForEachCase(bool small_ints, uint32_t seed, const std::function<bool(const Routine&)>& take,
                 const CaseCheck& check) {
  test::ScopedDevice dev;
  const auto acts = test::ActivationTable();
  int index = 0;
  for (const Routine& r : kRoutines) {
    if (!take(r)) continue;
    for (const ConvCase& c : kCases) {
      const auto& act = acts[index % 5];  // sigmoid (the sixth) is not fused
      SCOPED_TRACE(CaseName(r, c, act));
      // index is advanced here, between its uses: the activation above used the old value and the
      // seed below uses the new one. The first case thus gets activation 0, kAfter and seed + 1.
      const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
      const ConvData d = MakeData(c, small_ints, seed + index);
      const auto got = RunConv(r, c, d, act.act, guard);
      std::vector<double> ref, mag;
      test::NaiveConvTerms(c.Shape(), d.in, d.w, c.bias ? d.bias.data() : nullptr, &ref, &mag);
      check(r, act.act, got, ref, mag);
    }
  }
}

TEST(WinogradConvFp32, F2x3ExactOnSmallIntegers) {
  ForEachCase(
      true, 100, [](const Routine& r) { return r.exact; },
      [](const Routine&, const FusedActivation& act, const std::vector<float>& got,
         const std::vector<double>& ref, const std::vector<double>&) {
        // Bit equality is possible because G holds halves at the smallest, so its two-sided
        // products are multiples of 1/4, which binary floats represent exactly while the values
        // stay small.
        EXPECT_TRUE(test::BitEqual(test::Activated(ref, act), got));
      });
}

TEST(WinogradConvFp32, AllTilesWithinToleranceOnRandomReals) {
  ForEachCase(
      false, 200, [](const Routine&) { return true; },
      [](const Routine& r, const FusedActivation& act, const std::vector<float>& got,
         const std::vector<double>& ref, const std::vector<double>& mag) {
        // Relative to the sum of |terms|: the transforms' rounding grows
        // with the tile. The activations change a difference by at most 1.5
        // times.
        const double tol = r.tile == 8 ? 3e-5 : r.tile == 6 ? 1e-5 : 2e-6;
        // Limits the report to the first five bad elements of a case; later ones are counted but
        // not printed.
        int bad = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
          const double want = test::RefActivation(static_cast<float>(ref[i]), act);
          const double err = std::fabs(got[i] - want);
          // Written as a negated <= so that a NaN in the output counts as a failure; err > bound
          // would be false for it. The counter is advanced only for failing elements, since &&
          // stops before it otherwise.
          if (!(err <= 1.5 * tol * (mag[i] + 1e-6)) && bad++ < 5) {
            ADD_FAILURE() << "at " << i << ": got " << got[i] << ", want " << want
                          << ", |terms| " << mag[i];
          }
        }
      });
}

TEST(WinogradConvFp32, SmallRoutineEqualsRegularF2x3) {
  test::ScopedDevice dev;
  dev.Threads(4);
  const auto relu6 = test::ActivationTable()[2].act;
  // 4 tiles (oh = ow = 4), and 1 tile.
  for (const ConvCase& c : {ConvCase{"4x4", 1, 5, 7, 4, 4, {1, 1, 1, 1}, true},
                            ConvCase{"1x2", 2, 3, 4, 1, 2, {1, 1, 1, 1}, true}}) {
    SCOPED_TRACE(c.name);
    const ConvData d = MakeData(c, false, 9);
    // Both runs start from the same data and the same weight transform, so any differing bit comes
    // from the convolution routines themselves. With 2x2 output tiles, 4x4 gives 2 * 2 = 4 tiles
    // and 1x2 gives one, repeated for two batches.
    EXPECT_TRUE(test::BitEqual(RunConv(kRoutines[2], c, d, relu6, Guard::kAfter),
                               RunConv(kRoutines[3], c, d, relu6, Guard::kAfter)));
  }
}

TEST(WinogradConvFp32, SameBitsAtOneThreeAndFourThreads) {
  test::ScopedDevice dev;
  const auto hard_swish = test::ActivationTable()[4].act;
  for (const Routine& r : kRoutines) {
    // Groups in waves (one or several) with output blocks in uneven chunks;
    // a last wave of whole groups, the last of them short (25 tiles); runs
    // of tiles claimed whole from shares of uneven length (100 tiles: 25
    // units; 96: 24; 49 of F6: 13, the last of one tile); a wave's products
    // in runs of positions (37 out: 25, 25 and 14 of F6) and in two uneven
    // slices of the output blocks (140 out).
    for (const ConvCase* c : {&kCases[3], &kCases[4], &kCases[8], &kCases[9], &kCases[10],
                              &kCases[11], &kCases[12], &kCases[13], &kCases[14]}) {
      SCOPED_TRACE(std::string(r.name) + ": " + c->name);
      const ConvData d = MakeData(*c, false, 31);
      // Each call goes through RunConv again, with a new context, workspace size and canary fill,
      // so nothing sized for one thread count is carried over to the next.
      const std::function<std::vector<float>()> run = [&] {
        return RunConv(r, *c, d, hard_swish, Guard::kAfter);
      };
      test::RunAtThreadCounts(dev, run);
    }
  }
}

TEST(WinogradConvFp32DeathTest, UnfusableActivationIsFatal) {
  test::ScopedDevice dev;
  FusedActivation sigmoid;
  sigmoid.has_active = true;
  sigmoid.active_type = ActivationType::kSigmoid;
  // One channel and a 4x4 output are enough, because the routine is expected to abort on the
  // activation whatever the shape.
  const ConvCase c{"4x4", 1, 1, 1, 4, 4, {1, 1, 1, 1}, false};
  const ConvData d = MakeData(c, true, 5);
  for (const Routine& r : kRoutines) {
    // The 5 is the number printed for kSigmoid, so reordering the activation enum changes the
    // expected text.
    EXPECT_DEATH(RunConv(r, c, d, sigmoid, Guard::kAfter), "this act_type: 5 fuse not support");
  }
}

TEST(WinogradFp32Choice, TileFromOutputAreaPerThread) {
  struct Row {
    int oh, ow, threads, tile;
    bool small;
  };
  // The tile follows oh * ow / threads: 56 * 56 / 4 = 784 gives 8, 28 * 28 / 4 = 196 gives 6, 14 *
  // 14 / 4 = 49 gives 4. The small variant looks at the area alone, whatever the threads: 4 * 8 =
  // 32 still takes it, 5 * 8 = 40 does not.
  const std::vector<Row> rows = {
      {56, 56, 4, 8, false}, {28, 28, 4, 6, false}, {14, 14, 4, 4, false},
      {3, 3, 4, 4, true},    {7, 7, 4, 4, false},   {16, 16, 1, 6, false},
      {1, 1, 1, 4, true},    {4, 8, 1, 4, true},    {5, 8, 1, 4, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.oh) + "x" + std::to_string(r.ow) + " on " +
                 std::to_string(r.threads));
    EXPECT_EQ(winograd_fp32_tile_size(r.oh, r.ow, r.threads), r.tile);
    EXPECT_EQ(winograd_fp32_use_small(r.oh, r.ow), r.small);
  }
  EXPECT_EQ(winograd_fp32_tile_size(56, 56, 0), 4);  // no threads: t = 0
}

TEST(WinogradFp32Choice, WorkspaceGrowsWithPaddingsAndThreads) {
  // 3 in, 5 out (ic4 4, oc4 8), 6x7 input: padded 8x9 with paddings 1.
  EXPECT_EQ(winograd_fp32_workspace_bytes(3, 5, 6, 7, 1, 1, 1, 1, 6, 2),
            4 * (8 * 4 * 9 + (8 * 12 + 8) * 2 * 36));
  // Only the term for the padded input shrinks without paddings, from 8 * 4 * 9 = 288 floats to 6
  // * 4 * 7 = 168. The other term, 104 floats for each of 2 threads and 36 tile positions, stays
  // at 7488, so the totals are 31104 and 30624 bytes.
  EXPECT_EQ(winograd_fp32_workspace_bytes(3, 5, 6, 7, 0, 0, 0, 0, 6, 2),
            4 * (6 * 4 * 7 + (8 * 12 + 8) * 2 * 36));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
