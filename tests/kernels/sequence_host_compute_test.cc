// The host sequence kernels from the registry: pad then unpad for every
// element type, expand, softmax (also on values whose exponentials
// overflow a float) and mask examples, and the inputs they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/sequence.h"
#include "operators/params/softmax.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::SetTensor;
using test::Values;

// The precision here is that of the registration, not always that of the data: the int32 and int64
// variants are found under the same float place by their alias.
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
// The sequence_unpad kernels are looked up with any layout, unlike the other kernels tested here.
const Place kHostFloatAny(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);

// Sequences of 2, 5 and 3 rows of width 2 padded to 5 rows with the pad
// value 9, then packed back by the lengths.
template <typename T>
void ExpectPadAndUnpad(const std::string& pad_alias, const std::string& unpad_alias) {
  SCOPED_TRACE(pad_alias);
  std::vector<T> rows;
  // Row r holds 2r and 2r + 1, so each element tells which packed row it came from.
  for (int i = 0; i < 20; ++i) rows.push_back(static_cast<T>(i));
  TensorZent x, pad_value, padded, length, back;
  SetTensor<T>(&x, {10, 2}, rows);
  // The offsets 0, 2, 7 and 10 mark the sequence borders, and the longest sequence, with 5 rows,
  // sets the padded length.
  x.set_lod({{0, 2, 7, 10}});
  SetTensor<T>(&pad_value, {1}, {T(9)});
  padded.Resize({3, 5, 2});
  length.Resize({3});
  operators::SequencePadParam p;
  p.X = &x;
  p.PadValue = &pad_value;
  p.Out = &padded;
  p.Length = &length;
  auto pad = test::HostKernelFor("sequence_pad", kHostFloat, p, pad_alias);
  ASSERT_NE(pad, nullptr);
  pad->Launch();
  std::vector<T> want;
  const int starts[] = {0, 2, 7}, lens[] = {2, 5, 3};
  for (int s = 0; s < 3; ++s) {
    for (int t = 0; t < 5; ++t) {
      for (int j = 0; j < 2; ++j) {
        // Step t of sequence s is packed row starts[s] + t. For s = 1, t = 1, j = 0 this is (2 +
        // 1) * 2 = 6, while s = 0, t = 2 lies past its 2 rows and holds the pad value.
        want.push_back(t < lens[s] ? static_cast<T>((starts[s] + t) * 2 + j) : T(9));
      }
    }
  }
  EXPECT_EQ(Values<T>(padded), want);
  EXPECT_EQ(Values<int64_t>(length), (std::vector<int64_t>{2, 5, 3}));
  // The int32 run names no unpad kernel and ends after the padding checks.
  if (unpad_alias.empty()) return;
  operators::SequenceUnpadParam u;
  // Unpad reads the very tensors that pad wrote, so the round trip also shows that the Length
  // output of one kernel is accepted as the Length input of the other.
  u.X = &padded;
  u.Length = &length;
  u.Out = &back;
  auto unpad = test::HostKernelFor("sequence_unpad", kHostFloatAny, u, unpad_alias);
  ASSERT_NE(unpad, nullptr);
  unpad->Launch();
  // The output was given no shape beforehand. Its 10 rows are the sum of the lengths 2 + 5 + 3,
  // and its LoD is their running sum.
  EXPECT_EQ(back.dims(), DDim({10, 2}));
  EXPECT_EQ(back.lod(), (LoD{{0, 2, 7, 10}}));
  EXPECT_EQ(Values<T>(back), rows);
}

TEST(SequencePadCompute, PadThenUnpadGivesThePackedRowsBack) {
  ExpectPadAndUnpad<float>("def", "float32");
  ExpectPadAndUnpad<int32_t>("int32", "");
  ExpectPadAndUnpad<int64_t>("int64", "int64");
}

// The output has as many rows as the lengths add up to. A two-dimensional X gets a trailing width
// of 1: lengths 1 and 3 on {2, 4} give {4, 1}. A length of 0 keeps its place in the LoD as a
// repeated offset, as in 0, 4, 4.
TEST(SequenceUnpadCompute, ShapesOutFromTheLengths) {
  struct Case {
    std::vector<int64_t> x_dims;
    std::vector<int32_t> lengths;  // read from an int32 tensor
    std::vector<int64_t> want_dims;
    LoD want_lod;
  };
  const Case cases[] = {
      {{2, 4}, {1, 3}, {4, 1}, {{0, 1, 4}}},
      {{2, 4, 5}, {4, 0}, {4, 5}, {{0, 4, 4}}},
  };
  for (const Case& c : cases) {
    TensorZent x, length, out;
    int64_t n = 1;
    for (int64_t d : c.x_dims) n *= d;
    std::vector<float> xv;
    for (int64_t i = 0; i < n; ++i) xv.push_back(static_cast<float>(i));
    SetTensor(&x, c.x_dims, xv);
    SetTensor<int32_t>(&length, {2}, c.lengths);
    operators::SequenceUnpadParam u;
    u.X = &x;
    u.Length = &length;
    u.Out = &out;
    test::HostKernelFor("sequence_unpad", kHostFloatAny, u, "float32")->Launch();
    EXPECT_EQ(out.dims(), DDim(c.want_dims));
    EXPECT_EQ(out.lod(), c.want_lod);
    // The first lengths[s] steps of slot s.
    const int64_t step = n / c.x_dims[0] / c.x_dims[1];
    std::vector<float> want;
    for (int s = 0; s < 2; ++s) {
      for (int64_t e = 0; e < c.lengths[s] * step; ++e) {
        // Slot s begins at s * x_dims[1] * step in the padded data, whatever the lengths are. For
        // {2, 4} with lengths 1 and 3 the step is 1, slot 1 begins at 4, and the result is 0, 4,
        // 5, 6.
        want.push_back(xv[static_cast<size_t>(s * c.x_dims[1] * step + e)]);
      }
    }
    EXPECT_EQ(Values<float>(out), want);
  }
}

TEST(SequenceExpandCompute, RepeatsSequencesByTheReferenceLevel) {
  struct Case {
    const char* label;
    LoD x_lod;
    // Sequence i of X is written ref[i + 1] - ref[i] times. With X offsets 0, 2, 3 and ref 0, 2,
    // 3, the pair 10, 11 appears twice and 12 once; ref 0, 0, 3 drops the pair and writes 12 three
    // times. Without a LoD on X, each row is its own sequence. A reference with a single offset
    // describes no repeats, and X comes out unchanged.
    std::vector<uint64_t> ref;
    std::vector<float> want;
    LoD want_lod;
  };
  // X rows 0, 1, 2 hold 10, 11, 12.
  const Case cases[] = {
      {"groups", {{0, 2, 3}}, {0, 2, 3}, {10, 11, 10, 11, 12}, {{0, 2, 4, 5}}},
      {"dropped group", {{0, 2, 3}}, {0, 0, 3}, {12, 12, 12}, {{0, 1, 2, 3}}},
      {"rows", {}, {0, 1, 3, 4}, {10, 11, 11, 12}, {}},
      {"one offset", {{0, 2, 3}}, {0}, {10, 11, 12}, {{0, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TensorZent x, y, out;
    SetTensor<float>(&x, {3, 1}, {10, 11, 12});
    x.set_lod(c.x_lod);
    // Y gets a shape and a LoD but no data, so only its offsets can steer the expansion.
    y.Resize({static_cast<int64_t>(c.ref.back()), 1});
    y.set_lod({c.ref});
    out.Resize({static_cast<int64_t>(c.want.size()), 1});
    // The output starts with the LoD of X. Where sequences are repeated or dropped, the kernel
    // must replace it with one entry for each written copy.
    out.set_lod(c.x_lod);
    operators::SequenceExpandParam p;
    p.X = &x;
    p.Y = &y;
    p.Out = &out;
    test::HostKernelFor("sequence_expand", kHostFloat, p)->Launch();
    EXPECT_EQ(Values<float>(out), c.want);
    EXPECT_EQ(out.lod(), c.want_lod);
  }
}

TEST(SequenceSoftmaxCompute, SoftmaxInsideEachSequence) {
  TensorZent x, out;
  SetTensor<float>(&x, {6, 1}, {1, 1, 0, 0, 0, 5});
  // The third sequence, from 5 to 5, is empty and must neither produce output nor shift the next
  // one. The last holds a single row, so its result is 1 whatever its value.
  x.set_lod({{0, 2, 5, 5, 6}});
  test::PrepareOutput(&out, {6, 1});
  operators::SequenceSoftmaxParam p;
  p.X = &x;
  p.Out = &out;
  test::HostKernelFor("sequence_softmax", kHostFloat, p)->Launch();
  EXPECT_TRUE(test::ExpectNear(std::vector<double>{0.5, 0.5, 1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0},
                               Values<float>(out), 1e-6));
}

// Values near 100, whose float exponentials overflow unless each
// sequence's maximum is subtracted first, against softmax in double.
TEST(SequenceSoftmaxCompute, LargeValuesMatchADoubleReference) {
  // The sequence lengths are 1, 3, 0, 7 and 2, so a single row, an empty sequence and longer runs
  // are all covered.
  const std::vector<uint64_t> lod = {0, 1, 4, 4, 11, 13};
  const auto rows = static_cast<int64_t>(lod.back());
  const std::vector<float> x = test::RandomFloats(static_cast<size_t>(rows), 5, 96.f, 104.f);
  TensorZent in, out;
  SetTensor<float>(&in, {rows, 1}, x);
  in.set_lod({lod});
  test::PrepareOutput(&out, {rows, 1});
  operators::SequenceSoftmaxParam p;
  p.X = &in;
  p.Out = &out;
  test::HostKernelFor("sequence_softmax", kHostFloat, p)->Launch();
  std::vector<double> want;
  for (size_t s = 0; s + 1 < lod.size(); ++s) {
    // The starting maximum lies far below any input. An empty sequence runs none of the three
    // loops, so its zero sum is never used as a divisor.
    double top = -1e300, sum = 0;
    for (uint64_t r = lod[s]; r < lod[s + 1]; ++r) top = std::max(top, double{x[r]});
    for (uint64_t r = lod[s]; r < lod[s + 1]; ++r) sum += std::exp(x[r] - top);
    // After subtracting the maximum, the largest exponential is exactly 1, so the sum of a
    // sequence that has rows is at least 1.
    for (uint64_t r = lod[s]; r < lod[s + 1]; ++r) want.push_back(std::exp(x[r] - top) / sum);
  }
  EXPECT_TRUE(test::ExpectNear(want, Values<float>(out), 1e-6));
}

TEST(SequenceMaskCompute, MasksLengthsToTheWidth) {
  struct Case {
    std::string alias;
    std::vector<float> x;  // stored as the alias's element type
    // A value of -1 takes the width from the largest length: 2, 0, 3 gives rows of 3. A positive
    // value fixes the width itself.
    int maxlen;
    int out_dtype;
    std::vector<int64_t> want_dims;
    // Element j of a row is 1 while j is less than the length. The length is not truncated first:
    // 2.5 gives 1, 1, 1, 0, as 2 is still below 2.5.
    std::vector<float> want;
  };
  const Case cases[] = {
      {"def", {2, 0, 3}, 4, 5, {3, 4}, {1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0}},
      {"int32", {2, 0, 3}, -1, 2, {3, 3}, {1, 1, 0, 0, 0, 0, 1, 1, 1}},
      {"int64", {1, 2}, 2, 3, {2, 2}, {1, 0, 1, 1}},
      {"def", {2.5f}, 4, 5, {1, 4}, {1, 1, 1, 0}},
      {"def", {}, -1, 5, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias + " maxlen " + std::to_string(c.maxlen));
    TensorZent x, y;
    const std::vector<int64_t> dims = {static_cast<int64_t>(c.x.size())};
    if (c.alias == "int32") {
      SetTensor(&x, dims, std::vector<int32_t>(c.x.begin(), c.x.end()));
    } else if (c.alias == "int64") {
      SetTensor(&x, dims, std::vector<int64_t>(c.x.begin(), c.x.end()));
    } else {
      SetTensor(&x, dims, c.x);
    }
    operators::SequenceMaskParam p;
    p.X = &x;
    p.Y = &y;
    p.maxlen = c.maxlen;
    p.out_dtype = c.out_dtype;
    test::HostKernelFor("sequence_mask", kHostFloat, p, c.alias)->Launch();
    std::vector<int64_t> want_dims = c.want_dims;
    if (c.x.empty()) want_dims = {0, 0};
    EXPECT_EQ(y.dims(), DDim(want_dims));
    // The output is read in the type chosen by out_dtype and converted to float for one common
    // comparison. This loses nothing, because a mask holds only zeros and ones.
    std::vector<float> got;
    if (c.out_dtype == 2) {
      for (int32_t v : Values<int32_t>(y)) got.push_back(static_cast<float>(v));
    } else if (c.out_dtype == 3) {
      for (int64_t v : Values<int64_t>(y)) got.push_back(static_cast<float>(v));
    } else {
      got = Values<float>(y);
    }
    EXPECT_EQ(got, c.want);
  }
}

// The label does more than name the case: RunHostMalformed compares it with fixed strings to
// decide which fault to build. A renamed label would silently give a different input.
struct HostMalformed {
  const char* label;
  std::string op;
  std::string alias;
  const char* fatal;
};

// Builds the input for one malformed case and launches its kernel. It runs as the statement of a
// death test, so the abort ends only a child process and each case starts from new tensors.
void RunHostMalformed(const HostMalformed& c) {
  TensorZent x, v, out, length, y, max_len;
  if (c.op == "sequence_pad") {
    // A pad value of the other element type than the kernel's.
    if (c.alias == "int64") {
      SetTensor<int64_t>(&x, {3, 1}, {1, 2, 3});
      // One float fills 4 bytes where the int64 kernel needs 8, so the size check refuses it. The
      // opposite mix has bytes enough, and there the element type is what gives it away.
      SetTensor<float>(&v, {1}, {0});
    } else {
      SetTensor<float>(&x, {3, 1}, {1, 2, 3});
      SetTensor<int64_t>(&v, {1}, {0});
    }
    // The case without a LoD still carries a pad value of the wrong type. Its expected message
    // therefore also requires that the LoD is checked before the pad value.
    if (std::string(c.label) != "pad without LoD") x.set_lod({{0, 3}});
    out.Resize({1, 3, 1});
    length.Resize({1});
    operators::SequencePadParam p;
    p.X = &x;
    p.PadValue = &v;
    p.Out = &out;
    p.Length = &length;
    test::HostKernelFor(c.op, kHostFloat, p, c.alias)->Launch();
  } else if (c.op == "sequence_unpad") {
    // Two slots of 3 steps, so a length may be 0 to 3. The lengths -1 and 4 each miss that range
    // by one. The int64 case keeps valid lengths and fails because 6 floats take 24 bytes, not 48.
    SetTensor<float>(&x, {2, 3}, std::vector<float>(6));
    const std::string label = c.label;
    std::vector<int64_t> lengths = {1, 2};
    if (label == "negative length") lengths = {-1, 2};
    if (label == "long length") lengths = {1, 4};
    SetTensor<int64_t>(&length, {2}, lengths);
    if (std::string(c.label) == "length count") SetTensor<int64_t>(&length, {1}, {1});
    operators::SequenceUnpadParam u;
    u.X = &x;
    u.Length = &length;
    u.Out = &out;
    test::HostKernelFor(c.op, kHostFloatAny, u, c.alias)->Launch();
  } else if (c.op == "sequence_softmax") {
    // X is given no LoD, which is the fault of this case.
    SetTensor<float>(&x, {3, 1}, {1, 2, 3});
    out.Resize({3, 1});
    operators::SequenceSoftmaxParam p;
    p.X = &x;
    p.Out = &out;
    test::HostKernelFor(c.op, kHostFloat, p)->Launch();
  } else if (c.op == "sequence_expand") {
    SetTensor<float>(&x, {3, 1}, {1, 2, 3});
    if (std::string(c.label) == "expand rows of no data") {
      // The dimensions multiply to 0 elements, so the huge row count needs no large buffer.
      // Counting one offset per row plus the final one gives 2^40 + 1 = 1099511627777, the number
      // in the expected message.
      x.Resize({int64_t{1} << 40, 0});  // rows without elements: no offset per row is made
      x.mutable_data<float>();
    }
    y.Resize({4, 1});
    // The reference level describes 2 sequences, while X has 3 rows and no LoD, so the counts
    // cannot match.
    y.set_lod({{0, 2, 4}});
    out.Resize({4, 1});
    operators::SequenceExpandParam p;
    p.X = &x;
    p.Y = &y;
    p.Out = &out;
    test::HostKernelFor(c.op, kHostFloat, p)->Launch();
  } else {
    SetTensor<float>(&x, {2}, {1, 2});
    SetTensor<int32_t>(&max_len, {1}, {0});
    operators::SequenceMaskParam p;
    p.X = &x;
    p.Y = &y;
    p.out_dtype = std::string(c.label) == "mask dtype" ? 4 : 5;
    // The tensor holding 0 is attached only for the case about the maximum length, so the dtype
    // case cannot abort on it.
    if (std::string(c.label) == "mask max length") p.MaxLenTensor = &max_len;
    test::HostKernelFor(c.op, kHostFloat, p)->Launch();
  }
}

TEST(SequenceHostKernelsDeathTest, MalformedInputsAreFatal) {
  const HostMalformed cases[] = {
      {"pad without LoD", "sequence_pad", "def",
       "Check failed: !x->lod().empty(): Input X should "
       "have lod data."},
      {"pad value type", "sequence_pad", "def", "PadValue holds int64_t elements"},
      {"pad value type int64", "sequence_pad", "int64", "PadValue {1} holds fewer bytes"},
      {"negative length", "sequence_unpad", "float32", "length -1 outside [0, 3]"},
      {"long length", "sequence_unpad", "float32", "length 4 outside [0, 3]"},
      {"length count", "sequence_unpad", "float32", "Length holds 1 values for 2 sequences"},
      {"unpad element type", "sequence_unpad", "int64", "sequence_unpad X {2,3} holds fewer bytes"},
      {"softmax without LoD", "sequence_softmax", "def", "X has no LoD"},
      {"expand rows", "sequence_expand", "def", "X rows do not match|do not match the reference"},
      {"expand rows of no data", "sequence_expand", "def",
       "Check failed: (x_offset_count == ref.size()): 1099511627777!==3 sequence_expand: X's "
       "sequences do not match the reference level of Y"},
      {"mask max length", "sequence_mask", "def",
       "Check failed: (max_len > 0): 0!>0 Input(MaxLenTensor)'s value should be greater than 0. "
       "But received maxlen: 0"},
      {"mask dtype", "sequence_mask", "def", "unsupported out data type: 4"},
  };
  for (const HostMalformed& c : cases) {
    SCOPED_TRACE(c.label);
    // EXPECT_DEATH takes a regular expression. A text with a vertical bar is used as it stands, so
    // that either alternative may match. The others contain brackets, braces or question marks and
    // are turned into literal patterns. A message that itself contains a vertical bar would be
    // read as alternatives.
    const std::string pattern = std::string(c.fatal).find('|') != std::string::npos
                                    ? std::string(c.fatal)
                                    : test::LiteralPattern(c.fatal);
    EXPECT_DEATH(RunHostMalformed(c), pattern);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
