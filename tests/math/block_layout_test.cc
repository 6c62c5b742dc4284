// Band packers and blocked writers against plain loops over the layouts,
// bit for bit, with every buffer between guard pages so no routine reads or
// writes one element outside what it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/arm/math/conv/block_layout.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// A band of a `channel` x height x width image. The packed channels are
// `cs` to cs + lanes - 1 (cs = lanes * block), of which `real` exist: the
// image has cs + real channels.
struct BandCase {
  const char* name;
  // Rows hs to he and columns ws to we are half-open ranges in image coordinates. They may start
  // below 0 or end past the image; those positions must pack as zeros.
  int block, real, height, width, hs, he, ws, we;
  int cs(int lanes) const { return block * lanes; }
  // The cap lets one table serve both block widths. With block 0 and real 8, four lanes give a
  // 4-channel image and eight lanes an 8-channel one; with block 1 and real 1 the counts are 5 and
  // 9.
  int channel(int lanes) const { return block * lanes + std::min(real, lanes); }
  int band_size(int lanes) const { return (he - hs) * (we - ws) * lanes; }
};

// The widths cover short rows as well as rows longer than one vector, each with padding on one
// side, both or neither. "left pad 5" packs 11 columns, five zeros and then the six of the image;
// "right pad 3 past a wide row" packs 17, two zeros, twelve values and three zeros. In "heights
// past the image" rows 1 and 2 exist and rows 3 to 5 are zeros.
const std::vector<BandCase> kBands = {
    {"interior", 0, 8, 5, 9, 1, 4, 0, 9},
    {"band above the image", 0, 8, 5, 6, -3, 0, -1, 7},
    {"band below the image", 1, 8, 3, 6, 3, 5, -1, 7},
    {"five channels, second block", 1, 1, 3, 6, -1, 4, -1, 7},
    {"three channels", 0, 3, 4, 5, -1, 5, -1, 6},
    {"pad 1, width 1", 0, 8, 3, 1, -1, 4, -1, 2},
    {"pad 1, width 2", 0, 8, 3, 2, -1, 4, -1, 3},
    {"pad 1, width 3", 0, 8, 3, 3, -1, 4, -1, 4},
    {"pad 1, width 4", 0, 8, 3, 4, -1, 4, -1, 5},
    {"pad 1, width 9", 0, 7, 3, 9, -1, 4, -1, 10},
    {"pad 1, width 17", 0, 5, 2, 17, -1, 3, -1, 18},
    {"left pad 5", 0, 8, 3, 6, 0, 3, -5, 6},
    {"width 1, start column -3", 0, 8, 2, 1, -1, 3, -3, 2},
    {"heights past the image", 0, 6, 3, 5, 1, 6, -1, 6},
    {"right pad 3 past a wide row", 2, 2, 2, 12, 0, 2, -2, 15},
};

// Distinct non-zero values, so a padding zero or a swapped lane shows.
std::vector<float> ImageF(int channel, int height, int width) {
  std::vector<float> v(static_cast<size_t>(channel) * height * width);
  // Whole numbers of this size are exact in float, so no two elements of an image share a value.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i) + 1.f;
  return v;
}
std::vector<int8_t> ImageI8(int channel, int height, int width) {
  std::vector<int8_t> v(static_cast<size_t>(channel) * height * width);
  // Values run from -125 to 125 and repeat after 251 elements. The one zero in each run becomes
  // 126, which the formula never yields, so a zero in the packed output can come only from
  // padding.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int8_t>(static_cast<int>(i % 251) - 125);
  for (int8_t& x : v)
    if (x == 0) x = 126;
  return v;
}

template <typename T>
std::vector<T> RefBlock(const std::vector<T>& img, const BandCase& c, int lanes) {
  // The image is planar, channel by channel, while the packed band goes row, column, lane with the
  // lane changing fastest. For block 1, real 1 and four lanes, cs is 4 and channel is 5: lane 0
  // reads channel 4, and lanes 1 to 3 have no channel and stay zero.
  const int cs = c.cs(lanes), channel = c.channel(lanes);
  const int size_w = c.we - c.ws;
  std::vector<T> out(c.band_size(lanes));
  for (int y = c.hs; y < c.he; ++y) {
    for (int x = c.ws; x < c.we; ++x) {
      for (int k = 0; k < lanes; ++k) {
        const int ch = cs + k;
        const bool inside = ch < channel && y >= 0 && y < c.height && x >= 0 && x < c.width;
        // The index is worked out only when `inside` holds, so positions outside the image never
        // touch `img`.
        out[((y - c.hs) * size_w + (x - c.ws)) * lanes + k] =
            inside ? img[(ch * c.height + y) * c.width + x] : T(0);
      }
    }
  }
  return out;
}

// Reference for the row layout: for each image row come the rows of all channels one after
// another, each size_w long. It starts at channel 0, so the `block` of a case matters here only
// through the channel count.
template <typename T>
std::vector<T> RefRowBand(const std::vector<T>& img, const BandCase& c, int channel) {
  const int size_w = c.we - c.ws;
  std::vector<T> out(static_cast<size_t>(c.he - c.hs) * channel * size_w);
  for (int y = c.hs; y < c.he; ++y) {
    for (int ch = 0; ch < channel; ++ch) {
      for (int x = c.ws; x < c.we; ++x) {
        const bool inside = y >= 0 && y < c.height && x >= 0 && x < c.width;
        out[((y - c.hs) * channel + ch) * size_w + (x - c.ws)] =
            inside ? img[(ch * c.height + y) * c.width + x] : T(0);
      }
    }
  }
  return out;
}

TEST(PrepackInput, C4BlocksMatchTheLayout) {
  for (const BandCase& c : kBands) {
    // Each case runs under both guard settings, because a stray access past one end of a buffer
    // need not show under the other setting.
    for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
      SCOPED_TRACE(c.name);
      const int channel = c.channel(4);
      const auto img = ImageF(channel, c.height, c.width);
      GuardedBuffer<float> in(img, guard);
      // The zero row is exactly one image width long. A packer that used it for the padded width
      // as well would read beyond it.
      GuardedBuffer<float> zero(std::vector<float>(c.width, 0.f), guard);
      GuardedBuffer<float> out(c.band_size(4), guard);
      // The comparison below covers the whole band, so an element the packer skips keeps its
      // canary and fails the test, even where a zero is due.
      test::FillCanary(out.data(), out.size());
      prepack_input_nxwc4_dw(in.data(), out.data(), c.cs(4), c.hs, c.he, c.ws, c.we, channel,
                             c.width, c.height, zero.data());
      EXPECT_TRUE(test::BitEqual(RefBlock(img, c, 4), out.ToVector()));
    }
  }
}

TEST(PrepackInput, C8Int8BlocksMatchTheLayout) {
  for (const BandCase& c : kBands) {
    for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
      SCOPED_TRACE(c.name);
      const int channel = c.channel(8);
      const auto img = ImageI8(channel, c.height, c.width);
      GuardedBuffer<int8_t> in(img, guard);
      GuardedBuffer<int8_t> out(c.band_size(8), guard);
      test::FillCanary(out.data(), out.size());
      // Unlike the float packer, this one takes no zero row from its caller.
      prepack_input_nxwc8_int8_dw(in.data(), out.data(), c.cs(8), c.hs, c.he, c.ws, c.we, channel,
                                  c.width, c.height);
      EXPECT_TRUE(test::BitEqual(RefBlock(img, c, 8), out.ToVector()));
    }
  }
}

TEST(PrepackInput, RowBandsOfBothTypesMatchTheLayout) {
  for (const BandCase& c : kBands) {
    for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
      SCOPED_TRACE(c.name);
      const int channel = c.channel(4);
      const size_t size = static_cast<size_t>(c.he - c.hs) * channel * (c.we - c.ws);
      // In every case of the table `we` is at least `width`, so this comes to one image width, 12
      // for the band that ends at column 15.
      const size_t zeros = std::min(c.we, c.width);
      const auto imgf = ImageF(channel, c.height, c.width);
      GuardedBuffer<float> inf(imgf, guard), zerof(std::vector<float>(zeros, 0.f), guard);
      GuardedBuffer<float> outf(size, guard);
      test::FillCanary(outf.data(), outf.size());
      prepack_input_nxw(inf.data(), outf.data(), c.hs, c.he, c.ws, c.we, channel, c.width,
                        c.height, zerof.data());
      EXPECT_TRUE(test::BitEqual(RefRowBand(imgf, c, channel), outf.ToVector()));

      const auto imgi = ImageI8(channel, c.height, c.width);
      GuardedBuffer<int8_t> ini(imgi, guard), zeroi(std::vector<int8_t>(zeros, 0), guard);
      GuardedBuffer<int8_t> outi(size, guard);
      test::FillCanary(outi.data(), outi.size());
      // Same function name as the float call above; the element type picks the overload, and both
      // must give the same layout.
      prepack_input_nxw(ini.data(), outi.data(), c.hs, c.he, c.ws, c.we, channel, c.width,
                        c.height, zeroi.data());
      EXPECT_TRUE(test::BitEqual(RefRowBand(imgi, c, channel), outi.ToVector()));
    }
  }
}

TEST(PrepackInput, EmptyRowBandLogsAndWritesNothing) {
  // The recorder has to exist before the calls whose messages it counts.
  test::LogRecorder log;
  std::vector<float> img(12, 1.f), zero(4, 0.f), out(8);
  test::FillCanary(out.data(), out.size());
  // Here hs equals he; the int8 call below has he below hs. Both count as empty, and each logs
  // once and returns, where the blocked packers stop the program.
  prepack_input_nxw(img.data(), out.data(), 2, 2, -1, 5, 1, 4, 3, zero.data());
  std::vector<int8_t> img8(12, 1), zero8(4, 0), out8(8, -128);
  prepack_input_nxw(img8.data(), out8.data(), 1, 0, 0, 4, 1, 4, 3, zero8.data());
  EXPECT_EQ(log.Count("hei_n is more than zero"), 2);
  // The predicate accepts every index, so the whole buffer is checked; -1 means that nothing
  // changed.
  EXPECT_EQ(test::FirstChanged(out.data(), out.size(), [](size_t) { return true; }), -1);
  EXPECT_EQ(out8, std::vector<int8_t>(8, -128));
}

// A block written back into an image of `channel` planes; the block holds
// channels cs = lanes * block onwards.
struct WriteCase {
  const char* name;
  // Rows and columns are half-open as in BandCase. A row may lie above or below the image and a
  // column past its width, but no case starts left of column 0.
  int block, real, height, width, hs, he, ws, we;
};

// The part of a block outside the image must be dropped, not moved. "rows past the image" covers
// rows 4 to 9 of an image of height 7, so 4 to 6 are written; "columns past the width" keeps
// columns 3 to 5 of 3 to 8; "band starting above the image" writes rows 0 and 1 from the third and
// fourth rows of the block.
const std::vector<WriteCase> kWrites = {
    {"interior", 0, 8, 6, 9, 1, 4, 2, 7},
    {"five channels, second block", 1, 1, 4, 6, 0, 4, 0, 6},
    {"six channels, second block", 1, 2, 3, 7, 0, 3, 1, 7},
    {"rows past the image", 0, 8, 7, 5, 4, 10, 0, 5},
    {"columns past the width", 0, 3, 3, 6, 0, 3, 3, 9},
    {"width 1", 0, 8, 2, 1, 0, 2, 0, 1},
    {"odd row of 13", 1, 8, 2, 13, 0, 2, 0, 13},
    {"rows of six, as a Winograd F(6x6) tile", 0, 8, 6, 6, 0, 6, 0, 6},
    {"two columns, three channels", 0, 3, 2, 2, 0, 2, 0, 2},
    {"band starting above the image", 0, 8, 3, 5, -2, 2, 0, 5},
};

// The expected output: the canary everywhere except the image positions of
// the block's real channels, which get value(lane, y, x).
template <typename T, typename F>
std::vector<T> ExpectedWrite(const WriteCase& c, int lanes, F value) {
  // Builds the whole image, including the `cs` planes before the block, which keep the canary.
  // Callers whose buffer lacks those planes cut them off before comparing.
  const int cs = c.block * lanes, channel = cs + std::min(c.real, lanes);
  std::vector<T> out(static_cast<size_t>(channel) * c.height * c.width);
  test::FillCanary(out.data(), out.size());
  for (int k = 0; k < lanes && cs + k < channel; ++k) {
    for (int y = std::max(c.hs, 0); y < std::min(c.he, c.height); ++y) {
      // `x` starts at ws unclamped because no case has a negative ws; a new case that does would
      // index before the row.
      for (int x = c.ws; x < std::min(c.we, c.width); ++x) {
        // `value` gets image coordinates, so each caller subtracts hs and ws to find the element
        // in its block.
        out[((cs + k) * c.height + y) * c.width + x] = value(k, y, x);
      }
    }
  }
  return out;
}

TEST(WriteToOutput, C4BlocksWithBiasAndActivations) {
  int index = 0;
  for (const auto& named : test::ActivationTable()) {
    // The writer has no fused sigmoid and ends the program on it, which the death test at the end
    // covers.
    if (named.act.active_type == ActivationType::kSigmoid) continue;
    for (const WriteCase& c : kWrites) {
      for (bool with_bias : {true, false}) {
        SCOPED_TRACE(named.name + " " + c.name + (with_bias ? " bias" : ""));
        // The old index picks the guard setting and the increased one seeds the random data below,
        // so each combination gets its own block.
        const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
        const int cs = 4 * c.block, real = std::min(c.real, 4), channel = cs + real;
        const int size_w = c.we - c.ws;
        const auto block = test::RandomFloats((c.he - c.hs) * size_w * 4, index, -4.f, 4.f);
        // One bias per real channel. For a block with one real channel the buffer holds a single
        // float, so a writer that loads four biases at once reads outside it.
        const auto bias_v = test::RandomFloats(real, index + 1, -2.f, 2.f);
        GuardedBuffer<float> din(block, guard), bias(bias_v, guard);
        GuardedBuffer<float> out(static_cast<size_t>(real) * c.height * c.width, guard);
        // The scratch row is as long as the columns that fall inside the image: min(9, 6) - 3 = 3
        // for "columns past the width".
        GuardedBuffer<float> trash(std::min(c.we, c.width) - c.ws, guard);
        test::FillCanary(out.data(), out.size());
        // The image's own output starts at channel 0: shift by cs planes.
        float* dout = out.data() - static_cast<int64_t>(cs) * c.height * c.width;
        // `out` holds the real planes alone, so a write to any plane before `cs` lands outside the
        // buffer.
        EXPECT_TRUE(write_to_output_c4_fp32(din.data(), dout, cs, cs + 4, c.hs, c.he, c.ws, c.we,
                                            channel, c.height, c.width, trash.data(), &named.act,
                                            with_bias ? bias.data() : nullptr));
        const auto expected = ExpectedWrite<float>(c, 4, [&](int k, int y, int x) {
          const float v = block[((y - c.hs) * size_w + (x - c.ws)) * 4 + k];
          // Bias first, then activation. The check is bit for bit, so the reference has to round
          // in the same order as the writer.
          return test::RefActivation(v + (with_bias ? bias_v[k] : 0.f), named.act);
        });
        std::vector<float> got = out.ToVector();
        // Dropping the first `cs` planes lines the expectation up with `out`.
        std::vector<float> want(expected.begin() + static_cast<int64_t>(cs) * c.height * c.width,
                                expected.end());
        EXPECT_TRUE(test::BitEqual(want, got));
      }
    }
  }
}

TEST(WriteToOutput, C4RejectsBlocksOtherThanFourChannels) {
  test::LogRecorder log;
  std::vector<float> din(64, 1.f), out(32), trash(4);
  test::FillCanary(out.data(), out.size());
  // Channels 0 to 8 ask for an eight-channel block. The call must return false, log, and leave the
  // output as it was.
  EXPECT_FALSE(write_to_output_c4_fp32(din.data(), out.data(), 0, 8, 0, 2, 0, 2, 8, 2, 2,
                                       trash.data(), static_cast<const FusedActivation*>(nullptr),
                                       nullptr));
  EXPECT_TRUE(log.Contains(
      "write_to_output_c4_fp32 ch_n must be equal 4 and hei_n is more than zero"));
  EXPECT_EQ(test::FirstChanged(out.data(), out.size(), [](size_t) { return true; }), -1);
}

TEST(WriteToOutput, C1RowsWithBiasAndActivations) {
  struct C1Case {
    // `cs` is the one channel written. The output buffer holds all channels here, so no pointer
    // shift is needed and the comparison also shows writes into neighbouring planes.
    int cs, channel, height, width, hs, he, ws, we;
  };
  // Width 17: one 16-value step and one value; 35: two steps and three.
  const std::vector<C1Case> cases = {{0, 1, 3, 17, 0, 3, 0, 17},  {2, 3, 4, 35, 1, 6, 0, 36},
                                     {1, 2, 2, 3, 0, 2, 0, 3},    {0, 1, 5, 20, 3, 5, 4, 20},
                                     {0, 1, 3, 16, -1, 2, 0, 16}};
  int index = 0;
  for (const auto& named : test::ActivationTable()) {
    if (named.act.active_type == ActivationType::kSigmoid) continue;
    for (const C1Case& c : cases) {
      for (bool with_bias : {true, false}) {
        SCOPED_TRACE(named.name + " width " + std::to_string(c.width));
        const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
        const int size_w = c.we - c.ws;
        const auto rows = test::RandomFloats((c.he - c.hs) * size_w, index, -8.f, 8.f);
        GuardedBuffer<float> din(rows, guard), bias(std::vector<float>{0.75f}, guard);
        GuardedBuffer<float> out(static_cast<size_t>(c.channel) * c.height * c.width, guard);
        test::FillCanary(out.data(), out.size());
        write_to_output_c1_fp32(din.data(), out.data(), c.cs, c.hs, c.he, c.ws, c.we, c.channel,
                                c.height, c.width, &named.act, with_bias ? bias.data() : nullptr);
        std::vector<float> want(out.size());
        test::FillCanary(want.data(), want.size());
        for (int y = std::max(c.hs, 0); y < std::min(c.he, c.height); ++y) {
          // The upper bound is the image width without a look at `we`, which is right because each
          // case has `we` at or past the width. The second case drops column 35 and rows 4 and 5
          // of its input.
          for (int x = c.ws; x < c.width; ++x) {
            const float v = rows[(y - c.hs) * size_w + (x - c.ws)] + (with_bias ? 0.75f : 0.f);
            want[(c.cs * c.height + y) * c.width + x] = test::RefActivation(v, named.act);
          }
        }
        EXPECT_TRUE(test::BitEqual(want, out.ToVector()));
      }
    }
  }
  // A channel at or beyond the count writes nothing.
  std::vector<float> din(8, 1.f), out(8);
  test::FillCanary(out.data(), out.size());
  // Channel 2 of a two-channel image is the first index that does not exist.
  write_to_output_c1_fp32(din.data(), out.data(), 2, 0, 2, 0, 4, 2, 1, 4,
                          static_cast<const FusedActivation*>(nullptr), nullptr);
  EXPECT_EQ(test::FirstChanged(out.data(), out.size(), [](size_t) { return true; }), -1);
}

// The int32 writers' formula: fma, then the activation by code with the
// 12 constants.
float RefCalib(int32_t acc, float scale, float bias, int flag_act, const float* alpha) {
  // fma rounds once, where a product followed by a sum rounds twice. The outputs are compared bit
  // for bit, so the difference would show.
  const float v = std::fma(scale, static_cast<float>(acc), bias);
  switch (flag_act) {
    case 1:
      return v > 0.f ? v : 0.f;
    case 2:
      // Clips to the range from 0 to alpha[0]: with 6, an input of 8 gives 6 and -1 gives 0.
      return std::min(v > 0.f ? v : 0.f, alpha[0]);
    case 3:
      return v >= 0.f ? v : v * alpha[0];
    case 4:
      // The constants come in groups of four equal values, hence the indexes 0, 4 and 8. With 1/6,
      // 3 and 6, v = 1 gives min(4, 6) * (1/6), about 0.667. The grouping of the product decides
      // the rounding, so keep the parentheses.
      return std::min(std::max(v + alpha[4], 0.f), alpha[8]) * (v * alpha[0]);
    default:
      return v;
  }
}

TEST(WriteInt32Nchwc8, BothOutputFormsWithScaleBiasAndActivations) {
  // Indexed by flag_act. RefCalib reads nothing from rows 0 and 1, reads the first value of rows 2
  // and 3, and reads one value of each group in row 4.
  const float alphas[5][12] = {{0},
                               {0},
                               {6, 6, 6, 6},
                               {0.1f, 0.1f, 0.1f, 0.1f},
                               {1.f / 6, 1.f / 6, 1.f / 6, 1.f / 6, 3, 3, 3, 3, 6, 6, 6, 6}};
  int index = 0;
  for (int flag_act = 0; flag_act <= 4; ++flag_act) {
    for (const WriteCase& c : kWrites) {
      for (bool flag_bias : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + " flag_act " + std::to_string(flag_act) +
                     (flag_bias ? " bias" : ""));
        const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
        const int cs = 8 * c.block, real = std::min(c.real, 8), channel = cs + real;
        const int size_w = c.we - c.ws;
        const auto acc = test::RandomInts((c.he - c.hs) * size_w * 8, index, -3000, 3000);
        // Accumulators up to 3000 times scales up to 0.09 reach about 270 in size, so the int8
        // output covers saturated values as well as ordinary ones.
        const auto scale_v = test::RandomFloats(real, index + 1, 0.01f, 0.09f);
        const auto bias_v = test::RandomFloats(real, index + 2, -20.f, 20.f);
        GuardedBuffer<int32_t> din(acc, guard);
        GuardedBuffer<float> scale(scale_v, guard), bias(bias_v, guard);
        const size_t planes = static_cast<size_t>(real) * c.height * c.width;
        const size_t trash_n = std::min(c.we, c.width) - c.ws;
        GuardedBuffer<float> outf(planes, guard), trashf(trash_n, guard);
        GuardedBuffer<int8_t> outi(planes, guard), trashi(trash_n, guard);
        test::FillCanary(outf.data(), outf.size());
        test::FillCanary(outi.data(), outi.size());
        const int64_t shift = static_cast<int64_t>(cs) * c.height * c.width;
        const float* pbias = flag_bias ? bias.data() : nullptr;
        // The float and int8 forms get the same accumulators, scales and constants; the type of
        // the output pointer selects the form. The flag and the bias pointer agree in each call: a
        // null pointer goes with false.
        write_int32_nchwc8_to_nchw(din.data(), outf.data() - shift, cs, cs + 8, c.hs, c.he, c.ws,
                                   c.we, channel, c.height, c.width, flag_act, alphas[flag_act],
                                   pbias, flag_bias, trashf.data(), scale.data());
        write_int32_nchwc8_to_nchw(din.data(), outi.data() - shift, cs, cs + 8, c.hs, c.he, c.ws,
                                   c.we, channel, c.height, c.width, flag_act, alphas[flag_act],
                                   pbias, flag_bias, trashi.data(), scale.data());
        auto value = [&](int k, int y, int x) {
          return RefCalib(acc[((y - c.hs) * size_w + (x - c.ws)) * 8 + k], scale_v[k],
                          flag_bias ? bias_v[k] : 0.f, flag_act, alphas[flag_act]);
        };
        const auto wantf = ExpectedWrite<float>(c, 8, value);
        // The int8 expectation converts the activated float result, so rounding and clamping come
        // after the activation.
        const auto wanti = ExpectedWrite<int8_t>(
            c, 8, [&](int k, int y, int x) { return test::RefInt8(value(k, y, x)); });
        EXPECT_TRUE(test::BitEqual(std::vector<float>(wantf.begin() + shift, wantf.end()),
                                   outf.ToVector()));
        EXPECT_TRUE(test::BitEqual(std::vector<int8_t>(wanti.begin() + shift, wanti.end()),
                                   outi.ToVector()));
      }
    }
  }
}

TEST(WriteInt32Nchwc8, Int8RoundsHalfAwayAndClampsAtMinus127) {
  // Scale 0.1, no bias: -1300 -> -130 -> -127; 25 -> 2.5 -> 3; 1300 -> 127;
  // the fifth pixel goes through the one-by-one path.
  std::vector<int32_t> din(5 * 8, 0);
  // 25 and -25 scale to 2.5 and -2.5, the halves that tell rounding away from zero (3 and -3) from
  // rounding to even (2 and -2). The value 25 comes back as the fifth pixel, so both paths must
  // round it alike.
  const int32_t accs[5] = {-1300, 25, 1300, -25, 25};
  for (int p = 0; p < 5; ++p)
    for (int k = 0; k < 8; ++k) din[p * 8 + k] = accs[p];
  std::vector<float> scale(8, 0.1f);
  std::vector<int8_t> out(8 * 5, 0), trash(5);
  write_int32_nchwc8_to_nchw(din.data(), out.data(), 0, 8, 0, 1, 0, 5, 8, 1, 5, 0, nullptr,
                             nullptr, false, trash.data(), scale.data());
  for (int k = 0; k < 8; ++k) {
    // Each lane was given the same five values, so each of the eight output planes must be the
    // same row; plane k starts at 5 * k.
    EXPECT_EQ(std::vector<int8_t>(out.begin() + 5 * k, out.begin() + 5 * k + 5),
              (std::vector<int8_t>{-127, 3, 127, -3, 3}))
        << "lane " << k;
  }
}

TEST(ConvBlockUtilsDeathTest, FatalChecks) {
  std::vector<float> img(16, 1.f), zero(4, 0.f), out(64);
  std::vector<int8_t> img8(16, 1), out8(64);
  // The two packers are given the two kinds of empty height: hs equal to he here, he below hs in
  // the int8 call.
  EXPECT_DEATH(prepack_input_nxwc4_dw(img.data(), out.data(), 0, 2, 2, 0, 4, 4, 4, 4, zero.data()),
               "prepack_dw_input, valid height must > zero");
  EXPECT_DEATH(prepack_input_nxwc8_int8_dw(img8.data(), out8.data(), 0, 3, 1, 0, 4, 4, 4, 4),
               "prepack_dw_input_int8, valid height must > zero");
  FusedActivation sigmoid;
  sigmoid.has_active = true;
  sigmoid.active_type = ActivationType::kSigmoid;
  std::vector<float> trash(4);
  EXPECT_DEATH(write_to_output_c4_fp32(img.data(), out.data(), 0, 4, 0, 1, 0, 4, 4, 4, 4,
                                       trash.data(), &sigmoid, nullptr),
               "block_layout.cc write_to_output_c4_fp32:[0-9]+\\] this act_type: 5 fuse not "
               "support");
  std::vector<float> row(40, 1.f);
  // With 17 columns the refusal comes from act_switch_c1_fp32. The call below has 3 columns, too
  // few for a 16-value step, and is refused by write_to_output_c1_fp32 itself, so both places need
  // their own check. The patterns leave the line number in the message open.
  EXPECT_DEATH(write_to_output_c1_fp32(row.data(), out.data(), 0, 0, 1, 0, 17, 1, 1, 17, &sigmoid,
                                       nullptr),
               "act_switch_c1_fp32:[0-9]+\\] this act_type: 5 fuse not support");
  EXPECT_DEATH(write_to_output_c1_fp32(row.data(), out.data(), 0, 0, 1, 0, 3, 1, 1, 3, &sigmoid,
                                       nullptr),
               "block_layout.cc write_to_output_c1_fp32:[0-9]+\\] this act_type: 5 fuse not "
               "support");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
