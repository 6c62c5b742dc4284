// The ARM sequence kernels from the registry: sequence_pool's outputs and
// LoD, every pool type against plain loops, sequence_conv against a naive
// windowed sum, sequence_expand_as, and the malformed LoDs they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/sequence.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using test::SetTensor;
using test::Values;

// Each table row is one launch on the same six values, so an expected output can be traced by
// hand. For SUM over offsets {0, 2, 5, 6} the rows give 3 + 7 = 10, 5 + 1 + 2 = 8 and 9.
TEST(SequencePoolCompute, OutputLoDAndIndices) {
  struct Case {
    LoD lod;
    std::string type;
    // When false, MaxIndex stays null and want_index is neither filled nor compared.
    bool named_index;
    std::vector<float> want;
    // Pooling uses up the last LoD level. With two levels Out keeps the outer one, {0, 2, 3}; with
    // a single level it gets one row per sequence, so three sequences give {0, 1, 2, 3}.
    LoD want_lod;
    // Indices are row numbers in the whole of X, not offsets within a sequence: the 9 that ends
    // the second sequence is 5, not 2. An empty sequence has -1.
    std::vector<int64_t> want_index;
  };
  // X: rows 0..5 of width 1 holding 3, 7, 5, 1, 2, 9.
  const Case cases[] = {
      {{{0, 3, 6}}, "MAX", true, {7, 9}, {{0, 1, 2}}, {1, 5}},
      {{{0, 3, 6}}, "MIN", false, {3, 1}, {{0, 1, 2}}, {}},
      {{{0, 2, 3}, {0, 2, 5, 6}}, "SUM", false, {10, 8, 9}, {{0, 2, 3}}, {}},
      {{{0, 2, 5, 6}}, "LAST", false, {7, 2, 9}, {{0, 1, 2, 3}}, {}},
      {{{0, 2, 2, 6}}, "MAX", true, {7, -5, 9}, {{0, 1, 2, 3}}, {1, -1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TensorZent x, out, index;
    SetTensor<float>(&x, {6, 1}, {3, 7, 5, 1, 2, 9});
    x.set_lod(c.lod);
    // A level of n + 1 offsets describes n sequences, and the last level is the one pooled, so it
    // sets Out's row count.
    const auto seqs = static_cast<int64_t>(c.lod.back().size()) - 1;
    test::PrepareOutput(&out, {seqs, 1});
    index.Resize({seqs, 1});
    operators::SequencePoolParam p;
    p.X = &x;
    p.Out = &out;
    p.MaxIndex = c.named_index ? &index : nullptr;
    p.pool_type = c.type;
    // No row of X holds -5, so a -5 in Out can come only from an empty sequence, as in the {0, 2,
    // 2, 6} case.
    p.pad_value = -5.f;
    auto k = test::ArmKernel("sequence_pool", PrecisionType::kFloat, p);
    ASSERT_NE(k, nullptr);
    k->Launch();
    EXPECT_EQ(Values<float>(out), c.want);
    EXPECT_EQ(out.lod(), c.want_lod);
    if (c.named_index) {
      // The test gives the index tensor a shape but no element type, so int64 has to be recorded
      // by the kernel.
      EXPECT_EQ(index.precision(), PrecisionType::kInt64);
      EXPECT_EQ(Values<int64_t>(index), c.want_index);
    }
  }
}

// Every pool type through the kernel's dispatch at widths 1, 3 and 17, on
// one and two LoD levels with empty and one-row sequences, against plain
// per-column loops: each type gives values no other type gives here.
TEST(SequencePoolCompute, EveryTypeAtEveryWidthMatchesPlainLoops) {
  // The first LoD has an empty sequence [3, 3) and a one-row sequence [3, 4). In the second only
  // the inner level {0, 2, 2, 7} sets the pooled ranges, so a kernel reading the outer level would
  // give two rows instead of three.
  const std::vector<LoD> lods = {{{0, 3, 3, 4, 8}}, {{0, 1, 3}, {0, 2, 2, 7}}};
  for (const char* type : {"SUM", "AVERAGE", "SQRT", "MAX", "MIN", "FIRST", "LAST"}) {
    for (int64_t width : {1, 3, 17}) {
      for (const LoD& lod : lods) {
        const std::string t = type;
        SCOPED_TRACE(t + " width " + std::to_string(width) + " levels " +
                     std::to_string(lod.size()));
        const std::vector<uint64_t>& level = lod.back();
        const auto rows = static_cast<int64_t>(level.back());
        const auto seqs = static_cast<int64_t>(level.size()) - 1;
        // Distinct small integers, so no two rows tie.
        std::vector<float> x(static_cast<size_t>(rows * width));
        // The values run from -11 to 11 and repeat after 23 elements. Widths 1, 3 and 17 share no
        // factor with 23 and there are at most 8 rows, so no column holds a value twice and the
        // index of a maximum or minimum is unambiguous. A new width that is a multiple of 23 would
        // break this.
        for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>((i * 7) % 23) - 11.f;
        std::vector<double> want;
        std::vector<int64_t> want_index;
        for (int64_t s = 0; s < seqs; ++s) {
          const auto b = static_cast<int64_t>(level[s]);
          const auto e = static_cast<int64_t>(level[s + 1]);
          for (int64_t j = 0; j < width; ++j) {
            // An empty sequence has no row to pick and a length of 0 to divide by, so each column
            // takes the pad value and index -1 before either is used.
            if (b == e) {
              want.push_back(-5.0);
              want_index.push_back(-1);
              continue;
            }
            double sum = 0;
            int64_t top = b, bottom = b;
            for (int64_t r = b; r < e; ++r) {
              sum += x[r * width + j];
              if (x[r * width + j] > x[top * width + j]) top = r;
              if (x[r * width + j] < x[bottom * width + j]) bottom = r;
            }
            const double len = static_cast<double>(e - b);
            // SUM, AVERAGE and SQRT also land on the last row here. That is harmless, since their
            // want ignores pick and the indices are compared for MAX and MIN alone.
            const int64_t pick = t == "MAX" ? top : t == "MIN" ? bottom : t == "FIRST" ? b : e - 1;
            // SQRT divides by the square root of the length. At width 1 the first sequence holds
            // -11, -4, 3, so SUM is -12, AVERAGE is -4 and SQRT is about -6.93.
            want.push_back(t == "SUM"       ? sum
                           : t == "AVERAGE" ? sum / len
                           : t == "SQRT"    ? sum / std::sqrt(len)
                                            : double{x[pick * width + j]});
            want_index.push_back(pick);
          }
        }
        TensorZent in, out, index;
        SetTensor<float>(&in, {rows, width}, x);
        in.set_lod(lod);
        test::PrepareOutput(&out, {seqs, width});
        index.Resize({seqs, width});
        operators::SequencePoolParam p;
        p.X = &in;
        p.Out = &out;
        // The index tensor is bound for all seven types, so the other five must also run with a
        // MaxIndex they are not checked on.
        p.MaxIndex = &index;
        p.pool_type = type;
        p.pad_value = -5.f;
        test::ArmKernel("sequence_pool", PrecisionType::kFloat, p)->Launch();
        EXPECT_TRUE(test::ExpectNear(want, Values<float>(out), 1e-6));
        if (t == "MAX" || t == "MIN") {
          EXPECT_EQ(Values<int64_t>(index), want_index);
        }
      }
    }
  }
}

// Row t of sequence [b, e): the sum over window element j of row
// t + start + j (inside the sequence) times Filter block j.
std::vector<float> NaiveSequenceConv(const std::vector<float>& x, const std::vector<uint64_t>& lod,
                                     int64_t width, const std::vector<float>& filter, int64_t n,
                                     int64_t start, int64_t length) {
  // The last offset is taken as the row count, so lod must not be empty and has to cover all of x.
  const auto rows = static_cast<int64_t>(lod.back());
  std::vector<float> out(static_cast<size_t>(rows * n), 0.f);
  for (size_t s = 0; s + 1 < lod.size(); ++s) {
    const auto b = static_cast<int64_t>(lod[s]);
    const auto e = static_cast<int64_t>(lod[s + 1]);
    for (int64_t t = b; t < e; ++t) {
      for (int64_t o = 0; o < n; ++o) {
        float acc = 0.f;
        for (int64_t j = 0; j < length; ++j) {
          const int64_t r = t + start + j;
          // Window rows outside [b, e) count as zero, even where they exist in x, so neighbouring
          // sequences never mix. With offsets {0, 2, 3, 3, 9}, start -1 and length 3, row 2 looks
          // at rows 1, 2 and 3 and keeps just row 2, multiplied by block j = 1.
          if (r < b || r >= e) continue;
          for (int64_t c = 0; c < width; ++c) {
            // Filter is laid out as {length * width, n}: window element j owns the width rows from
            // j * width on, and column o belongs to output o.
            acc += x[r * width + c] * filter[(j * width + c) * n + o];
          }
        }
        out[t * n + o] = acc;
      }
    }
  }
  return out;
}

TEST(SequenceConvCompute, MatchesANaiveWindowedSum) {
  struct Case {
    // The window of row t covers rows t + start to t + start + length - 1. So -2 with 3 looks only
    // backwards, while -2 with 5 is centred on t.
    int start, length;
    std::vector<uint64_t> lod;
    int64_t width, n;
  };
  const Case cases[] = {
      {0, 1, {0, 3, 7}, 4, 5},        // a row-wise product
      {-1, 3, {0, 2, 3, 3, 9}, 3, 2},  // a one-row and an empty sequence
      {-2, 3, {0, 5, 12}, 5, 7},
      {-1, 3, {0, 1}, 1, 1},
      {-2, 5, {0, 4, 21}, 6, 9},
  };
  test::ScopedDevice dev;
  // The whole table runs once per kind of data, and ProductMatches is told which kind it compares.
  for (bool random : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("start " + std::to_string(c.start) + " length " + std::to_string(c.length));
      const auto rows = static_cast<int64_t>(c.lod.back());
      const std::vector<float> xv =
          test::SmallIntsOrRandom(static_cast<size_t>(rows * c.width), 3, random);
      const std::vector<float> fv =
          test::SmallIntsOrRandom(static_cast<size_t>(c.length * c.width * c.n), 4, random);
      const std::vector<float> want =
          NaiveSequenceConv(xv, c.lod, c.width, fv, c.n, c.start, c.length);
      // Tensors, record and kernel are built inside the lambda, so nothing written by one call can
      // carry over into the next.
      const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
        TensorZent x, filter, out;
        SetTensor(&x, {rows, c.width}, xv);
        x.set_lod({c.lod});
        SetTensor(&filter, {c.length * c.width, c.n}, fv);
        test::PrepareOutput(&out, {rows, c.n});
        operators::SequenceConvParam p;
        p.X = &x;
        p.Filter = &filter;
        p.Out = &out;
        p.contextStart = c.start;
        p.contextLength = c.length;
        auto k = test::ArmKernel("sequence_conv", PrecisionType::kFloat, p);
        k->Launch();
        return Values<float>(out);
      });
      EXPECT_TRUE(test::ProductMatches(want, got, random));
    }
  }
}

template <typename T>
void ExpectExpandAs(const std::string& alias, PrecisionType precision) {
  // The trace names the alias, since the three instantiations share all the expectations below.
  SCOPED_TRACE(alias);
  // Rows a, b, c, d of width 2; Y's sequences of 2, 0, 1 and 3 rows: the
  // empty sequence consumes row b.
  TensorZent x, y, out;
  SetTensor<T>(&x, {4, 2}, {1, 2, 3, 4, 5, 6, 7, 8});
  // Y gets a shape and a LoD but no values: the repeat counts must come from its offsets alone.
  y.Resize({6, 1});
  y.set_lod({{0, 2, 2, 3, 6}});
  // Six rows is Y's last offset, the sum of the repeat counts 2 + 0 + 1 + 3.
  out.Resize({6, 2});
  operators::SequenceExpandAsParam p;
  p.x = &x;
  p.y = &y;
  p.out = &out;
  // The precision asked for stays kFloat for the integer kernels too; the alias selects the one
  // for T.
  auto k = test::ArmKernel("sequence_expand_as", PrecisionType::kFloat, p, alias);
  ASSERT_NE(k, nullptr);
  k->Launch();
  EXPECT_EQ(out.precision(), precision);
  // Sequence 0 repeats {1, 2} twice, sequence 1 drops {3, 4}, sequence 2 copies {5, 6} once and
  // sequence 3 repeats {7, 8} three times.
  EXPECT_EQ(Values<T>(out), (std::vector<T>{1, 2, 1, 2, 5, 6, 7, 8, 7, 8, 7, 8}));
  EXPECT_EQ(out.lod(), (LoD{{0, 2, 2, 3, 6}}));
}

TEST(SequenceExpandAsCompute, RepeatsRowIForSequenceI) {
  ExpectExpandAs<float>("def", PrecisionType::kFloat);
  ExpectExpandAs<int32_t>("int32", PrecisionType::kInt32);
  ExpectExpandAs<int64_t>("int64", PrecisionType::kInt64);
}

struct MalformedCase {
  const char* label;
  std::string op;
  LoD lod;
  // Rows of X. The Y of sequence_expand_as has 4 rows whatever this says.
  int64_t rows;
  // For sequence_conv this is a switch, not a pool type: empty gives a Filter of the right size,
  // any text a short one.
  std::string pool_type;
  // EXPECT_DEATH searches the dying process's error output for this as a regular expression, so a
  // special character in a new entry needs escaping.
  const char* fatal;
};

// Runs as the statement of a death test, in a child process. A crash that does not print the
// expected text still fails the test.
void RunMalformed(const MalformedCase& c) {
  TensorZent x, y, filter, out;
  SetTensor<float>(&x, {c.rows, 2}, std::vector<float>(static_cast<size_t>(c.rows * 2)));
  x.set_lod(c.lod);
  out.Resize({c.rows, 2});
  if (c.op == "sequence_pool") {
    operators::SequencePoolParam p;
    p.X = &x;
    p.Out = &out;
    p.pool_type = c.pool_type;
    // An empty LoD has no back() to read, so Out gets one row, which lets the launch reach the
    // kernel's own check.
    out.Resize({static_cast<int64_t>(c.lod.empty() ? 1 : c.lod.back().size() - 1), 2});
    test::ArmKernel(c.op, PrecisionType::kFloat, p)->Launch();
  } else if (c.op == "sequence_conv") {
    // The right Filter has contextLength x width = 3 x 2 = 6 rows; the short one has 4. The value
    // counts, 12 and 8, follow from its two columns.
    SetTensor<float>(&filter, {c.pool_type.empty() ? 6 : 4, 2},
                     std::vector<float>(c.pool_type.empty() ? 12 : 8));
    operators::SequenceConvParam p;
    p.X = &x;
    p.Filter = &filter;
    p.Out = &out;
    p.contextStart = -1;
    p.contextLength = 3;
    test::ArmKernel(c.op, PrecisionType::kFloat, p)->Launch();
  } else {
    y.Resize({4, 1});
    y.set_lod(c.lod);
    operators::SequenceExpandAsParam p;
    p.x = &x;
    p.y = &y;
    p.out = &out;
    test::ArmKernel(c.op, PrecisionType::kFloat, p)->Launch();
  }
}

// GoogleTest runs suites whose names end in DeathTest before the others, so keep the suffix when
// renaming.
TEST(SequenceArmKernelsDeathTest, MalformedInputsAreFatal) {
  // A row should break one rule only, or another check may fire first. {1, 2, 3, 4, 4} still has
  // four sequences for X's four rows, leaving just the first offset wrong, and the two-level conv
  // LoD ends at 4, the row count.
  const MalformedCase cases[] = {
      {"pool without LoD", "sequence_pool", {}, 4, "SUM", "X has no LoD"},
      {"pool decreasing", "sequence_pool", {{0, 3, 2}}, 4, "SUM", "below offset 1"},
      {"pool past the rows", "sequence_pool", {{0, 2, 5}}, 4, "SUM", "past the rows"},
      {"pool unknown type", "sequence_pool", {{0, 4}}, 4, "max", " UNKNOWN sequence pool typemax"},
      {"conv short LoD", "sequence_conv", {{0, 3}}, 4, "", "the last offset is not the row count"},
      {"conv two levels", "sequence_conv", {{0, 1}, {0, 4}}, 4, "", "one LoD level"},
      // The kernel checks Filter's rows itself (the product reads them).
      {"conv filter rows", "sequence_conv", {{0, 4}}, 4, "short filter",
       "Filter rows are not contextLength x the width of X"},
      {"expand_as rows", "sequence_expand_as", {{0, 1, 4}}, 4, "", "X rows differ"},
      {"expand_as offset", "sequence_expand_as", {{1, 2, 3, 4, 4}}, 4, "", "first offset is not 0"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_DEATH(RunMalformed(c), c.fatal);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
