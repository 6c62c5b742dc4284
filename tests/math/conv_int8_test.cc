// The int8 convolution routines (1x1 and im2col GEMM with their GEMVs,
// direct 3x3 stride 2, Winograd F(2x2) and F(4x4)) against a naive int32
// convolution and the output stage written plainly, exactly, in float and
// int8 output, on devices with and without the dot product; guard pages on
// input, weights and output, threads 1, 3 and 4 bitwise equal. Also the
// integer weight transforms against closed forms, extreme data, the int32
// bound of F(4x4) and the column buffer under a GEMV that outgrows the cache.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/arm/math/conv/conv3x3s2_direct_int8.h"
#include "backends/arm/math/conv/conv_gemm_int8.h"
#include "backends/arm/math/conv/im2col.h"
#include "backends/arm/math/conv/weight_pack.h"
#include "backends/arm/math/gemm/gemm_blocked.h"
#include "backends/arm/math/winograd/winograd_int8.h"
#include "core/device_info.h"
#include "kernels/arm/conv/conv_geometry_from_param.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_int8_reference.h"
#include "tests/support/int8_reference.h"

namespace morvik {
namespace zent {
namespace {

using test::ConvShape;
using test::Guard;
using test::GuardedBuffer;

enum class Routine { k1x1, kIm2col, kDirect, kWinograd2, kWinograd4 };

std::string RoutineName(Routine r) {
  switch (r) {
    case Routine::k1x1:
      return "conv1x1s1_gemm_int8";
    case Routine::kIm2col:
      return "conv_im2col_gemm_int8";
    case Routine::kDirect:
      return "conv_3x3s2_direct_int8";
    case Routine::kWinograd2:
      return "winograd_conv_f2x3_int8";
    case Routine::kWinograd4:
      return "winograd_conv_f4x3_int8";
  }
  return "";
}

bool Square3(const ConvShape& c, int stride) {
  return c.kh == 3 && c.kw == 3 && c.groups == 1 && c.sh == stride && c.sw == stride &&
         c.dh == 1 && c.dw == 1;
}

// The routines that compute a shape.
std::vector<Routine> RoutinesFor(const ConvShape& c) {
  std::vector<Routine> r = {Routine::kIm2col};
  if (c.kh == 1 && c.kw == 1 && c.sh == 1 && c.sw == 1 && c.pt + c.pb + c.pl + c.pr == 0) {
    r.push_back(Routine::k1x1);
  }
  if (Square3(c, 2)) r.push_back(Routine::kDirect);
  if (Square3(c, 1)) {
    r.push_back(Routine::kWinograd2);
    r.push_back(Routine::kWinograd4);
  }
  return r;
}

int Gain(Routine r) { return r == Routine::kWinograd2 ? 4 : r == Routine::kWinograd4 ? 576 : 1; }

// The weights a routine reads and the workspace bytes it needs beyond
// llc_size (the direct routine's are counted from byte 0).
std::vector<int8_t> PreparedWeights(Routine r, const ConvShape& c, const std::vector<int8_t>& w) {
  if (r == Routine::kDirect) {
    std::vector<int8_t> out(static_cast<size_t>((c.oc + 7) / 8 * 8) * c.ic * 9);
    repack_filter_oc_blocks(w.data(), out.data(), c.oc, c.ic, 9);
    return out;
  }
  if (r == Routine::kWinograd2 || r == Routine::kWinograd4) {
    const int n = r == Routine::kWinograd2 ? 4 : 6;
    std::vector<int16_t> t(static_cast<size_t>(winograd_int8_weights_size(c.oc, c.ic, n)), 0);
    if (n == 4) {
      std::vector<int16_t> work(static_cast<size_t>(c.oc) * c.ic * 16);
      winograd_trans_weights_int8_4x4(t.data(), w.data(), c.ic, c.oc, work.data());
    } else {
      std::vector<int32_t> work(static_cast<size_t>(c.oc) * c.ic * 36);
      winograd_trans_weights_int8_6x6(t.data(), w.data(), c.ic, c.oc, work.data());
    }
    std::vector<int8_t> bytes(t.size() * 2);
    std::memcpy(bytes.data(), t.data(), bytes.size());
    return bytes;
  }
  const int m = c.m(), n = c.oh() * c.ow();
  if (n == 1 || m == 1) return w;
  TensorZent filter, packed;
  filter.Resize({c.oc, c.ic / c.groups, c.kh, c.kw});
  std::copy(w.begin(), w.end(), filter.mutable_data<int8_t>());
  ARMContext ctx;
  trans_gemm_weights<int8_t>(filter, &packed, c.groups, &ctx);
  const int8_t* p = packed.data<int8_t>();
  return std::vector<int8_t>(p, p + c.groups * conv_int8_packed_group_bytes(m, c.k()));
}

int64_t WorkspaceBytes(Routine r, const ConvShape& c, int threads) {
  const int llc = DeviceInfo::Global().llc_size();
  switch (r) {
    case Routine::k1x1:
      return 0;
    case Routine::kIm2col:
      return conv_im2col_int8_workspace_bytes(c.oh() * c.ow(), c.k());
    case Routine::kDirect:
      return conv3x3s2_direct_int8_workspace_bytes(c.ic, c.oh(), c.ow(), threads, llc);
    case Routine::kWinograd2:
    case Routine::kWinograd4:
      return winograd_int8_workspace_bytes(c.ic, c.oc, c.ih, c.iw, c.oh(), c.ow(), c.pt, c.pb,
                                           c.pl, c.pr, r == Routine::kWinograd2 ? 4 : 6,
                                           threads);
  }
  return 0;
}

template <typename T>
void Call(Routine r, const ConvShape& c, const int8_t* in, T* out, const int8_t* w,
          const float* bias, const float* scale, const ConvGeometry& g, ARMContext* ctx) {
  const int oh = c.oh(), ow = c.ow();
  const int16_t* w16 = reinterpret_cast<const int16_t*>(w);
  switch (r) {
    case Routine::k1x1:
      conv1x1s1_gemm_int8(in, out, c.num, c.oc, oh, ow, c.ic, c.ih, c.iw, w, bias, g, ctx, scale);
      break;
    case Routine::kIm2col:
      conv_im2col_gemm_int8(in, out, c.num, c.oc, oh, ow, c.ic, c.ih, c.iw, w, bias, g, ctx,
                            scale);
      break;
    case Routine::kDirect:
      conv_3x3s2_direct_int8(in, out, c.num, c.oc, oh, ow, c.ic, c.ih, c.iw, w, bias, g, ctx,
                             scale);
      break;
    case Routine::kWinograd2:
      winograd_conv_f2x3_int8(in, out, c.num, c.oc, oh, ow, c.ic, c.ih, c.iw, w16, bias, scale,
                              g, ctx);
      break;
    case Routine::kWinograd4:
      winograd_conv_f4x3_int8(in, out, c.num, c.oc, oh, ow, c.ic, c.ih, c.iw, w16, bias, scale,
                              g, ctx);
      break;
  }
}

struct Data {
  std::vector<int8_t> in, w;
  std::vector<float> scale, bias;
  std::vector<int32_t> acc;
};

Data MakeData(const ConvShape& c, uint32_t seed, int lo = -127, int hi = 127) {
  Data d;
  d.in = test::RandomInt8(c.in_size(), seed, lo, hi);
  d.w = test::RandomInt8(c.filter_size(), seed + 1, lo, hi);
  d.scale = test::RandomFloats(c.oc, seed + 2, 0.0005f, 0.004f);
  d.bias = test::RandomFloats(c.oc, seed + 3, -20.f, 20.f);
  d.acc = test::NaiveConvInt8(c, d.in, d.w);
  return d;
}

// One routine, one output type: guard pages after and before every buffer,
// threads 1, 3 and 4.
template <typename T>
void ExpectRoutine(test::ScopedDevice& dev, Routine r, const ConvShape& c, const Data& d,
                   bool with_bias, const FusedActivation& act) {
  SCOPED_TRACE(RoutineName(r) + (sizeof(T) == 1 ? " int8 out" : " float out"));
  // The routines take the multipliers with the transform's gain folded in
  // and apply them to the gain-scaled sums.
  const std::vector<T> want =
      test::ConvInt8Out<T>(c, d.acc, Gain(r), d.scale, with_bias ? d.bias.data() : nullptr, act);
  auto rec = test::MakeConvRecord(c, with_bias, act);
  const ConvGeometry g = MakeConvGeometry(rec->param);
  const std::vector<int8_t> w = PreparedWeights(r, c, d.w);
  for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
    GuardedBuffer<int8_t> gin(d.in, guard), gw(w, guard);
    GuardedBuffer<float> gscale(d.scale, guard), gbias(d.bias, guard);
    GuardedBuffer<T> gout(want.size(), guard);
    const std::vector<T> got = test::RunAtThreadCounts<T>(dev, [&] {
      ARMContext ctx;
      DeviceInfo::Global().ReserveWorkspace(WorkspaceBytes(r, c, ctx.threads()));
      test::FillCanary(gout.data(), gout.size());
      Call<T>(r, c, gin.data(), gout.data(), gw.data(), with_bias ? gbias.data() : nullptr,
              gscale.data(), g, &ctx);
      return gout.ToVector();
    });
    EXPECT_TRUE(test::BitEqual(want, got));
  }
}

// {num, ic, ih, iw, oc, groups, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}
const std::vector<ConvShape> kShapes = {
    {1, 9, 5, 7, 5, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},     // 1x1, ic 9, oc 5
    {2, 6, 4, 3, 6, 3, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},     // 1x1, three groups of 2
    {2, 7, 1, 1, 9, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},     // n = 1: GEMV on the raw weights
    {1, 4, 7, 7, 4, 4, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},     // m = 1, n = 49
    {1, 6, 5, 5, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},     // m = 1 through im2col
    {1, 2, 3, 3, 1, 1, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1},     // one output pixel, one channel
    {1, 4, 3, 3, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},     // oh = ow = 3: 4 tiles, 1 tile
    {1, 9, 5, 5, 5, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},     // 9 tiles of 2x2, ic 9, oc 5
    {1, 5, 7, 9, 12, 1, 3, 3, 0, 1, 2, 0, 1, 1, 1, 1},    // asymmetric paddings
    {1, 8, 18, 13, 9, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},   // 20 tiles of 4x4
    {2, 3, 9, 11, 20, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},   // direct, oc 20
    {1, 9, 10, 7, 5, 1, 3, 3, 1, 0, 0, 1, 2, 2, 1, 1},    // direct, uneven paddings, oh 5
    {1, 4, 9, 8, 5, 1, 3, 3, 2, 2, 2, 2, 1, 1, 2, 2},     // dilation 2
    {1, 3, 8, 7, 6, 1, 5, 5, 2, 1, 2, 2, 2, 1, 1, 1},     // 5x5, strides 2 and 1
    {1, 6, 6, 6, 4, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},     // two groups of 3x3
};

class ConvInt8Routines : public test::Int8FamilyTest {};
INSTANTIATE_TEST_SUITE_P(Families, ConvInt8Routines, test::Int8FamilyValues(),
                         test::Int8FamilyName);

TEST_P(ConvInt8Routines, EveryRoutineMatchesTheNaiveConvolution) {
  const auto acts = test::ActivationTable();
  for (size_t i = 0; i < kShapes.size(); ++i) {
    const ConvShape& c = kShapes[i];
    const test::NamedActivation& act = acts[i % 5];
    const bool with_bias = i % 3 != 1;
    SCOPED_TRACE(c.Name() + " " + act.name + (with_bias ? " bias" : ""));
    const Data d = MakeData(c, static_cast<uint32_t>(100 + 10 * i));
    for (Routine r : RoutinesFor(c)) {
      ExpectRoutine<float>(dev_, r, c, d, with_bias, act.act);
      ExpectRoutine<int8_t>(dev_, r, c, d, with_bias, act.act);
    }
  }
}

TEST_P(ConvInt8Routines, Relu6ClipsInOutputUnits) {
  // The clip value handed over is in output units: 12 for 6 at output scale
  // 0.5; large sums saturate there in every routine.
  FusedActivation relu6 = test::ActivationTable()[2].act;
  relu6.relu_clipped_coef = 12.f;
  for (const ConvShape& c : {ConvShape{1, 4, 5, 5, 6, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
                             ConvShape{1, 4, 7, 7, 6, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},
                             ConvShape{1, 4, 3, 3, 6, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}}) {
    SCOPED_TRACE(c.Name());
    Data d = MakeData(c, 700, 20, 60);
    for (float& s : d.scale) s = 1.f;
    for (Routine r : RoutinesFor(c)) {
      ExpectRoutine<int8_t>(dev_, r, c, d, false, relu6);
      const std::vector<int8_t> want =
          test::ConvInt8Out<int8_t>(c, d.acc, Gain(r), d.scale, nullptr, relu6);
      for (int8_t v : want) EXPECT_EQ(v, 12);
    }
  }
}

TEST_P(ConvInt8Routines, WinogradStaysExactOnExtremeData) {
  // Every input and weight at -128 or 127: the transformed inputs reach
  // 512 (n = 4) and 12800 (n = 6) in magnitude and still fit int16.
  const ConvShape c{1, 8, 10, 10, 8, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  Data d = MakeData(c, 800);
  for (int8_t& v : d.in) v = v < 0 ? -128 : 127;
  for (int8_t& v : d.w) v = v < 0 ? -127 : 127;
  d.acc = test::NaiveConvInt8(c, d.in, d.w);
  for (Routine r : {Routine::kWinograd2, Routine::kWinograd4, Routine::kIm2col}) {
    ExpectRoutine<float>(dev_, r, c, d, true, FusedActivation());
  }
}

TEST_P(ConvInt8Routines, WinogradF4x4IsExactBelowTheInt32Bound) {
  // All 127: the sum is 9 * 127 * 127 * ic. 25 channels keep 576 * sum below
  // 2^31 and F(4x4) is exact; 26 pass it and the int32 arithmetic wraps,
  // giving the wrapped product of the sum.
  for (int ic : {25, 26}) {
    const ConvShape c{1, ic, 4, 4, 1, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
    SCOPED_TRACE(c.Name());
    Data d = MakeData(c, 900);
    std::fill(d.in.begin(), d.in.end(), int8_t{127});
    std::fill(d.w.begin(), d.w.end(), int8_t{127});
    d.acc = test::NaiveConvInt8(c, d.in, d.w);
    const int64_t centre = 9LL * 127 * 127 * ic;
    EXPECT_EQ(d.acc[5], centre);
    EXPECT_EQ(576 * centre < (int64_t{1} << 31), ic == 25);
    ExpectRoutine<float>(dev_, Routine::kWinograd4, c, d, false, FusedActivation());
    if (ic == 25) {
      // The exact value of the centre output: scale * 576 * sum.
      const std::vector<float> want =
          test::ConvInt8Out<float>(c, d.acc, 576, d.scale, nullptr, FusedActivation());
      EXPECT_EQ(want[5], std::fma(static_cast<float>(576 * centre), d.scale[0], 0.f));
    }
  }
}

TEST_P(ConvInt8Routines, GemvWithASmallCacheKeepsTheColumns) {
  // n = 1 through im2col with a cache smaller than the GEMV's scratch: the
  // GEMV takes heap memory, never the column buffer after llc_size.
  dev_.Caches(1024, 1024, 0);
  const ConvShape c{1, 64, 3, 3, 12, 1, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1};
  const Data d = MakeData(c, 950);
  ExpectRoutine<float>(dev_, Routine::kIm2col, c, d, true, FusedActivation());
  std::vector<int8_t> cols(static_cast<size_t>(c.k()));
  im2col(d.in.data(), c.ic, c.ih, c.iw, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1, cols.data());
  const int8_t* ws = ARMContext().WorkspaceData<int8_t>() + DeviceInfo::Global().llc_size();
  EXPECT_TRUE(test::BitEqual(cols, std::vector<int8_t>(ws, ws + cols.size())));
}

// The weight transforms against closed forms: for a constant filter v,
// position p = n * k + l holds v * s[l] * s[k] with s the row sums of the
// integer G, divided by 24 in the last row and column of n = 6.
TEST(WinogradInt8Weights, ConstantFiltersGiveTheClosedForms) {
  const std::vector<int> s4 = {2, 3, 1, 2};
  const std::vector<int> s6 = {6, -12, -4, 7, 3, 24};
  for (int v : {1, 127, -127}) {
    for (int n : {4, 6}) {
      SCOPED_TRACE("filter " + std::to_string(v) + " n " + std::to_string(n));
      const int oc = 9, ic = 3;
      const std::vector<int8_t> f(static_cast<size_t>(oc) * ic * 9, static_cast<int8_t>(v));
      std::vector<int16_t> t(static_cast<size_t>(winograd_int8_weights_size(oc, ic, n)), 7);
      std::fill(t.begin(), t.end(), int16_t{0});
      if (n == 4) {
        std::vector<int16_t> work(static_cast<size_t>(oc) * ic * 16);
        winograd_trans_weights_int8_4x4(t.data(), f.data(), ic, oc, work.data());
      } else {
        std::vector<int32_t> work(static_cast<size_t>(oc) * ic * 36);
        winograd_trans_weights_int8_6x6(t.data(), f.data(), ic, oc, work.data());
      }
      const std::vector<int>& s = n == 4 ? s4 : s6;
      const int oc8 = 16, ic8 = 8;
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l)
          for (int o = 0; o < oc8; ++o)
            for (int i = 0; i < ic8; ++i) {
              int want = o < oc && i < ic ? v * s[l] * s[k] : 0;
              if (n == 6 && (k == 5 || l == 5)) want /= 24;
              const int p = n * k + l;
              ASSERT_EQ(t[((p * oc8 / 8 + o / 8) * ic8 + i) * 8 + o % 8], want)
                  << "position " << p << " o " << o << " i " << i;
            }
      if (v == 127 && n == 6) {
        // Position (5, 5): 3048 stored, the product's multiplier 24 gives
        // 576 * 127 back.
        const int p = 35;
        EXPECT_EQ(t[(p * oc8 / 8) * ic8 * 8], 3048);
        std::vector<int16_t> b(64, 0);
        b[0] = 1;
        std::vector<int32_t> r(8 * 8 * 2);
        gemm_prepack_c8_int16(oc8, 1, ic8, t.data() + p * oc8 * ic8, b.data(), r.data(), 24);
        EXPECT_EQ(r[0], 576 * 127);
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
