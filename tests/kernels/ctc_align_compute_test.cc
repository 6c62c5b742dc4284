// ctc_align on the host, for 64-bit and 32-bit tokens: the stated examples
// in the LoD and the padded mode, and the fatal rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/sequence_decoding.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// The primary template is left undefined, so a token type without a specialization fails to
// compile instead of running under a wrong precision.
template <typename T>
struct Tokens;
template <>
struct Tokens<int64_t> {
  static constexpr PrecisionType kP = PrecisionType::kInt64;
};
template <>
struct Tokens<int32_t> {
  static constexpr PrecisionType kP = PrecisionType::kInt32;
};

// Lets each case be written once in int64 and narrowed for the int32 run; the values in the typed
// cases all fit.
template <typename T>
std::vector<T> As(const std::vector<int64_t>& v) {
  return std::vector<T>(v.begin(), v.end());
}

template <typename T>
class CtcAlignCompute : public ::testing::Test {
 protected:
  // Builds a new kernel for each call, so no state passes from one case to the next. The param
  // holds plain pointers, and the test's tensors must outlive the call.
  void Run(operators::CtcAlignParam p) {
    test::HostKernelFor("ctc_align", Place(TargetType::kHost, Tokens<T>::kP, DataLayoutType::kNCHW),
                        p)
        ->Launch();
  }
};
using TokenTypes = ::testing::Types<int64_t, int32_t>;
// Each TYPED_TEST below runs once per type in the list. Inside them the fixture is a dependent
// base class, hence the calls through this->Run.
TYPED_TEST_SUITE(CtcAlignCompute, TokenTypes);

TYPED_TEST(CtcAlignCompute, LoDSequences) {
  using T = TypeParam;
  struct Case {
    const char* label;
    std::vector<int64_t> tokens;
    LoD lod;
    int blank;
    bool merge;
    std::vector<int64_t> want;
    LoD want_lod;
  };
  // In "merging", rows [0, 4) hold 0 1 1 0 and leave 1, rows [4, 7) hold 2 2 2 and leave 2, so the
  // LoD becomes {0, 1, 2}. Three rows are less obvious. "all blank" yields a single -1 row
  // although its LoD counts no tokens. "leading -1 merged away" shows that a -1 at the start of a
  // sequence counts as a repeat. "negative blank" keeps its -1 token even though the blank is -1.
  const std::vector<Case> cases = {
      {"merging", {0, 1, 1, 0, 2, 2, 2}, {{0, 4, 7}}, 0, true, {1, 2}, {{0, 1, 2}}},
      {"no merging", {0, 1, 1, 0, 2, 2, 2}, {{0, 4, 7}}, 0, false, {1, 1, 2, 2, 2}, {{0, 2, 5}}},
      {"blank breaks a run", {1, 0, 1}, {{0, 3}}, 0, true, {1, 1}, {{0, 2}}},
      {"all blank", {3, 3, 3}, {{0, 1, 3}}, 3, true, {-1}, {{0, 0, 0}}},
      {"leading -1 merged away", {-1, -1, 2}, {{0, 3}}, 0, true, {2}, {{0, 1}}},
      {"negative blank", {0, -1, 5}, {{0, 2, 3}}, -1, false, {0, -1, 5}, {{0, 2, 3}}},
      {"empty sequence", {4, 4}, {{0, 0, 2}}, 0, true, {4}, {{0, 0, 1}}},
      // Two levels: the top level counts rows through the finer one.
      {"two levels", {1, 2, 2, 0, 3}, {{0, 1, 2}, {0, 3, 5}}, 0, true, {1, 2, 3}, {{0, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TensorZent input, output;
    test::SetTensor<T>(&input, {static_cast<int64_t>(c.tokens.size()), 1}, As<T>(c.tokens));
    input.set_lod(c.lod);
    // Output starts with as many rows as Input, and the launch must shrink it to the kept tokens.
    // The dims check below would fail if the first shape stayed.
    output.Resize(input.dims());
    operators::CtcAlignParam p;
    p.input = &input;
    p.output = &output;
    p.blank = c.blank;
    p.merge_repeated = c.merge;
    this->Run(p);
    EXPECT_EQ(output.dims(), DDim({static_cast<int64_t>(c.want.size()), 1}));
    EXPECT_EQ(test::Values<T>(output), As<T>(c.want));
    EXPECT_EQ(output.lod(), c.want_lod);
    EXPECT_EQ(output.precision(), Tokens<T>::kP);
  }
}

TYPED_TEST(CtcAlignCompute, PaddedRows) {
  using T = TypeParam;
  struct Case {
    const char* label;
    std::vector<int64_t> tokens;  // [2, 4]
    std::vector<int64_t> lengths;
    bool merge;
    std::vector<int64_t> want;
    std::vector<int64_t> want_lengths;
  };
  // With merging, 1 1 0 2 at length 4 leaves 1 2 and two paddings. The second row has length 1, so
  // only its 3 is read. Length 0 gives a row of padding and an output length of 0.
  const std::vector<Case> cases = {
      {"merging", {1, 1, 0, 2, 3, 0, 0, 0}, {4, 1}, true, {1, 2, 9, 9, 3, 9, 9, 9}, {2, 1}},
      {"no merging", {1, 1, 0, 2, 3, 0, 0, 0}, {4, 1}, false, {1, 1, 2, 9, 3, 9, 9, 9}, {3, 1}},
      {"zero and full lengths",
       {5, 6, 7, 8, 0, 0, 4, 4},
       {0, 4},
       true,
       {9, 9, 9, 9, 4, 9, 9, 9},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TensorZent input, lengths, output, out_lengths;
    // No LoD is set on Input, which is what selects the padded mode; that mode then needs both
    // length tensors, as the fatal rows further down show.
    test::SetTensor<T>(&input, {2, 4}, As<T>(c.tokens));
    test::SetTensor<T>(&lengths, {2, 1}, As<T>(c.lengths));
    output.Resize({2, 4});
    operators::CtcAlignParam p;
    p.input = &input;
    p.input_length = &lengths;
    p.output = &output;
    p.output_length = &out_lengths;
    // The blank keeps the param's default here, and the wanted rows expect the 0 tokens to be
    // dropped.
    p.merge_repeated = c.merge;
    // No token in the cases is 9, so padding cannot be mistaken for a kept token or a leftover.
    p.padding_value = 9;
    this->Run(p);
    // Unlike the LoD mode, the shape does not shrink: the counts go to the length output and the
    // rest of each row is filled.
    EXPECT_EQ(output.dims(), DDim({2, 4}));
    EXPECT_EQ(test::Values<T>(output), As<T>(c.want));
    EXPECT_EQ(out_lengths.dims(), DDim({2, 1}));
    EXPECT_EQ(test::Values<T>(out_lengths), As<T>(c.want_lengths));
    EXPECT_TRUE(output.lod().empty());
  }
}

// 64-bit tokens meet the blank on their low 32 bits.
TEST(CtcAlignComputeWide, BlankMatchesTheLow32Bits) {
  TensorZent input, output;
  // 2^32 + 7 has the low 32 bits of 7. It is dropped as a blank together with the plain 7, and
  // only 2 is left; a comparison over 64 bits would keep it.
  const int64_t high = (int64_t{1} << 32) + 7;
  test::SetTensor<int64_t>(&input, {3, 1}, {high, 7, 2});
  input.set_lod({{0, 3}});
  output.Resize({3, 1});
  operators::CtcAlignParam p;
  p.input = &input;
  p.output = &output;
  p.blank = 7;
  test::HostKernelFor("ctc_align",
                      Place(TargetType::kHost, PrecisionType::kInt64, DataLayoutType::kNCHW), p)
      ->Launch();
  EXPECT_EQ(test::Values<int64_t>(output), (std::vector<int64_t>{2}));
}

TEST(CtcAlignComputeDeathTest, MalformedLengthsAndLoDs) {
  const Place i64(TargetType::kHost, PrecisionType::kInt64, DataLayoutType::kNCHW);
  struct Case {
    const char* label;
    LoD lod;
    std::vector<int64_t> lengths;  // for a [2, 3] padded input; empty: none
    bool with_output_length;
    PrecisionType length_type;
    const char* fatal;
  };
  // The padded input is 3 wide, so lengths may run from 0 to 3 inclusive. The LoD input has 6
  // rows: offsets ending at 7 go past them, and offsets ending at 4 leave two rows in no sequence.
  // Each row breaks one rule, so that its own message is the one reached.
  const std::vector<Case> cases = {
      {"length past the width",
       {},
       {2, 4},
       true,
       PrecisionType::kInt64,
       "InputLength[1] is 4, outside [0, 3]"},
      {"negative length",
       {},
       {-1, 0},
       true,
       PrecisionType::kInt64,
       "InputLength[0] is -1, outside [0, 3]"},
      {"one length short",
       {},
       {2},
       true,
       PrecisionType::kInt64,
       "must hold one length per row of Input"},
      {"lengths of 32 bits", {}, {2, 2}, true, PrecisionType::kInt32, "ctc_align InputLength"},
      {"no length input",
       {},
       {},
       true,
       PrecisionType::kInt64,
       "Check failed: input_length != nullptr"},
      {"no length output",
       {},
       {1, 1},
       false,
       PrecisionType::kInt64,
       "Check failed: output_length != nullptr"},
      {"LoD past the rows", {{0, 2, 7}}, {}, true, PrecisionType::kInt64, "LoD of ctc_align Input"},
      {"LoD short of the rows",
       {{0, 1, 4}},
       {},
       true,
       PrecisionType::kInt64,
       "Check failed: (input_dims[0] == static_cast<int64_t>(input_lod[level].back())): 6!==4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TensorZent input, lengths, output, out_lengths;
    // An empty LoD in the case means a padded input. The same six tokens serve as six rows of one
    // or as two rows of three.
    const bool lod_mode = !c.lod.empty();
    test::SetTensor<int64_t>(&input,
                             lod_mode ? std::vector<int64_t>{6, 1} : std::vector<int64_t>{2, 3},
                             {1, 2, 3, 4, 5, 6});
    input.set_lod(c.lod);
    operators::CtcAlignParam p;
    p.input = &input;
    p.output = &output;
    // With empty lengths input_length is left unset, which is what the "no length input" row
    // relies on.
    if (!c.lengths.empty()) {
      // Only the lengths change type. The tokens stay 64-bit, so the message must name InputLength
      // and not Input.
      if (c.length_type == PrecisionType::kInt32) {
        test::SetTensor<int32_t>(&lengths, {static_cast<int64_t>(c.lengths.size())},
                                 As<int32_t>(c.lengths));
      } else {
        test::SetTensor<int64_t>(&lengths, {static_cast<int64_t>(c.lengths.size())}, c.lengths);
      }
      p.input_length = &lengths;
    }
    // The LoD rows pass an output length as well; it has no part in their failure.
    if (c.with_output_length) p.output_length = &out_lengths;
    EXPECT_DEATH(test::HostKernelFor("ctc_align", i64, p)->Launch(), test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
