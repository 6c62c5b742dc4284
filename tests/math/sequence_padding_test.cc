// Packing LoD sequences into padded slots and back: both layouts, every
// element type, a pad step, scaling by the length, and the size and offset
// checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/host/math/sequence_padding.h"
#include "core/context.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using host::math::SequencePaddingFunctor;
using host::math::SequenceUnpaddingFunctor;

// Builds a tensor from literal values. values may be shorter than the shape, which leaves the
// remaining elements unset, but must not be longer, since the copy loop is bounded by values and
// not by the tensor.
template <typename T>
TensorZent Tensor(const std::vector<int64_t>& dims, const std::vector<T>& values, LoD lod = {}) {
  TensorZent t;
  t.Resize(dims);
  T* data = t.mutable_data<T>();
  for (size_t i = 0; i < values.size(); ++i) data[i] = values[i];
  t.set_lod(lod);
  return t;
}

template <typename T>
std::vector<T> Elements(const TensorZent& t) {
  return std::vector<T>(t.data<T>(), t.data<T>() + t.numel());
}

// One context, built on first use and shared by all the tests here.
HostContext& Ctx() {
  static HostContext ctx;
  return ctx;
}

// Sequences of lengths 2, 5, 3 (steps numbered 1..10, width w) padded to
// P = 5 in both layouts; the pad value is 0.
template <typename T>
std::vector<T> PaddedReference(int64_t w, int layout) {
  const std::vector<int64_t> offsets = {0, 2, 7, 10};
  // Starts with every slot at the pad value 0, so the loops below only have to place real steps.
  std::vector<T> want(static_cast<size_t>(3 * 5 * w), T(0));
  for (int64_t s = 0; s < 3; ++s) {
    for (int64_t t = 0; t < offsets[s + 1] - offsets[s]; ++t) {
      for (int64_t j = 0; j < w; ++j) {
        // Layout 0 is [sequence, step, width] and layout 1 is [step, sequence, width]. At width 1,
        // step 1 of sequence 2 is packed row 7 + 1 = 8 with value 80; it sits at 2 * 5 + 1 = 11 in
        // layout 0 and at 1 * 3 + 2 = 5 in layout 1.
        const int64_t at = layout == 0 ? (s * 5 + t) * w + j : (t * 3 + s) * w + j;
        want[static_cast<size_t>(at)] = static_cast<T>((offsets[s] + t) * 10 + j);
      }
    }
  }
  return want;
}

// Pads one packed tensor at two widths in both layouts, checks it against PaddedReference, and,
// when unpad is set, restores the packed steps from the padded result.
template <typename T>
void ExpectPadAndBack(bool unpad) {
  for (int64_t w : {1, 3}) {
    for (int layout : {0, 1}) {
      SCOPED_TRACE("width " + std::to_string(w) + " layout " + std::to_string(layout));
      std::vector<T> steps;
      for (int64_t r = 0; r < 10; ++r) {
        for (int64_t j = 0; j < w; ++j) steps.push_back(static_cast<T>(r * 10 + j));
      }
      const TensorZent packed = Tensor<T>({10, w}, steps, {{0, 2, 7, 10}});
      const TensorZent pad_value = Tensor<T>({1}, {T(0)});
      TensorZent padded;
      padded.Resize(layout == 0 ? DDim({3, 5, w}) : DDim({5, 3, w}));
      // The arguments after the pad value are the slot length, the LoD level, scaling by length,
      // and the layout. With -1 no slot length is given; the longest sequence has 5 steps, which
      // is the step extent the shape was given above.
      SequencePaddingFunctor<T>()(Ctx(), packed, &padded, pad_value, -1, 0, false, layout);
      EXPECT_EQ(Elements<T>(padded), PaddedReference<T>(w, layout));
      // A compile-time test, because the unpadding functor must not be instantiated for int at
      // all. The unpad flag alone would still require that instantiation to compile and link.
      if constexpr (!std::is_same<T, int>::value) {
        if (!unpad) continue;
        TensorZent back;
        back.Resize({10, w});
        // The packed shape and LoD are set before unpadding, as they tell the functor how many
        // steps to take from each slot.
        back.set_lod(packed.lod());
        SequenceUnpaddingFunctor<T>()(Ctx(), padded, &back, -1, 0, false, layout);
        EXPECT_EQ(Elements<T>(back), steps);
      }
    }
  }
}

TEST(SequencePaddingTest, PadsBothLayoutsAndUnpadsBack) {
  ExpectPadAndBack<int>(false);
  ExpectPadAndBack<int64_t>(true);
  ExpectPadAndBack<float>(true);
}

TEST(SequencePaddingTest, PadStepEmptySequenceAndTwoLevels) {
  // Two levels: level 0 groups rows {0..3} and {4, 5}; the pad step is [7, 8].
  const TensorZent packed =
      Tensor<float>({6, 2}, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, {{0, 2, 3}, {0, 1, 4, 6}});
  const TensorZent step = Tensor<float>({2}, {7, 8});
  TensorZent padded;
  padded.Resize({2, 5, 2});
  // Level 0 counts entries of level 1, not rows. {0, 2, 3} looked up in {0, 1, 4, 6} gives rows
  // {0, 4, 6}, so the sequences have 4 and 2 steps. Padded to 5, the first slot ends in one pad
  // step [7, 8] and the second in three.
  SequencePaddingFunctor<float>()(Ctx(), packed, &padded, step, 5, 0, false, 0);
  EXPECT_EQ(Elements<float>(padded), (std::vector<float>{1, 1, 2, 2, 3, 3, 4, 4, 7, 8,  //
                                                         5, 5, 6, 6, 7, 8, 7, 8, 7, 8}));
  // An empty sequence keeps its slot all pad value.
  const TensorZent with_empty = Tensor<int64_t>({2, 1}, {4, 5}, {{0, 0, 2}});
  const TensorZent minus = Tensor<int64_t>({1}, {-1});
  TensorZent out;
  out.Resize({2, 2, 1});
  // The offsets {0, 0, 2} give lengths 0 and 2. The empty sequence still takes up a slot of 2
  // steps, so the first real row goes to the second slot.
  SequencePaddingFunctor<int64_t>()(Ctx(), with_empty, &out, minus, -1, 0, false, 0);
  EXPECT_EQ(Elements<int64_t>(out), (std::vector<int64_t>{-1, -1, 4, 5}));
}

TEST(SequencePaddingTest, NormByTimesScalesCopiedStepsOnly) {
  const TensorZent ints = Tensor<int>({3, 1}, {7, -7, 9}, {{0, 2, 3}});
  const TensorZent zero = Tensor<int>({1}, {0});
  TensorZent padded;
  padded.Resize({2, 2, 1});
  SequencePaddingFunctor<int>()(Ctx(), ints, &padded, zero, -1, 0, true, 0);
  // The first sequence has 2 steps, so 7 and -7 are halved and cut toward zero to 3 and -3. The
  // second has one step and keeps its 9, followed by the pad value.
  EXPECT_EQ(Elements<int>(padded), (std::vector<int>{3, -3, 9, 0}));
  const TensorZent floats = Tensor<float>({2, 1}, {7, 1}, {{0, 2}});
  const TensorZent five = Tensor<float>({1}, {5});
  TensorZent fp;
  fp.Resize({1, 3, 1});
  SequencePaddingFunctor<float>()(Ctx(), floats, &fp, five, 3, 0, true, 0);
  // 7 and 1 are divided by the length 2. The pad value stays 5, since scaling applies only to
  // steps copied from the sequence.
  EXPECT_EQ(Elements<float>(fp), (std::vector<float>{3.5f, 0.5f, 5}));
}

TEST(SequencePaddingDeathTest, SizesAreChecked) {
  const TensorZent packed = Tensor<float>({7, 1}, {1, 2, 3, 4, 5, 6, 7}, {{0, 2, 7}});
  struct Case {
    const char* label;
    std::vector<int64_t> padded_dims;
    int pad_seq_len;
    std::vector<int64_t> pad_value_dims;
    LoD lod;
    const char* fatal;
  };
  // Each row is meant to trip one check. A slot of 4 is too short for the second sequence, which
  // has 7 - 2 = 5 steps; offsets ending at 6 do not cover 7 rows; and dims {2, 4, 2} hold 16
  // elements where 2 slots of 4 steps of width 1 need 8.
  const Case cases[] = {
      {"too short", {2, 4, 1}, 4, {1}, {{0, 2, 7}},
       "The padded sequence length can not be less than its original length."},
      {"pad value", {2, 5, 1}, -1, {2}, {{0, 2, 7}},
       "The numel of 'pad_value' can only be 1 or be equal to the 'step_width'."},
      {"extent 0", {2, 5, 1}, -1, {1}, {{0, 2, 6}},
       "Value of 1st dimension of the sequence tensor should be equal to sum of lengths"},
      {"rank", {2, 5, 1, 1}, -1, {1}, {{0, 2, 7}},
       "pad_tensor's rank should be 1 greater than seq_tensor's rank"},
      {"padded count", {2, 4, 2}, 4, {1}, {{0, 2, 3}}, "is not 2 x 4 steps of 1"},
      {"no level", {2, 5, 1}, -1, {1}, {}, "LoD level 0 of a LoD of 0 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The tensors are built inside the death statement. For the LoD ending at 3 the packed tensor
    // is cut to 3 rows, otherwise the row-count check would fire before the padded-count check the
    // case is about. The pad value is allocated but not filled, since each case has to stop on
    // sizes or LoD.
    EXPECT_DEATH(
        {
          TensorZent seq = packed;
          seq.set_lod(c.lod);
          if (c.lod.size() == 1 && c.lod[0].back() == 3) seq.Resize({3, 1});
          TensorZent value;
          value.Resize(c.pad_value_dims);
          value.mutable_data<float>();
          TensorZent padded;
          padded.Resize(c.padded_dims);
          SequencePaddingFunctor<float>()(Ctx(), seq, &padded, value, c.pad_seq_len, 0, false, 0);
        },
        c.fatal);
  }
}

// Offsets that pass the last-offset rule but would move rows the packed
// tensor does not have (a sequence of 9 of its 7 rows), or that do not
// start at row 0: both directions refuse them before copying.
TEST(SequencePaddingDeathTest, EveryOffsetIsChecked) {
  struct Case {
    const char* label;
    LoD lod;
    std::vector<int64_t> padded_dims;
    const char* fatal;
  };
  // The padded shapes agree with the lengths the bad offsets imply, 9 - 0 = 9 and 7 - 2 = 5, so
  // the shape gives no earlier reason to stop. Both LoDs also end at 7, the row count.
  const Case cases[] = {
      {"decreasing", {{0, 9, 7}}, {2, 9, 1},
       "LoD of the packed tensor, level 0: offset 2 is 7, below offset 1 (9)"},
      {"not from 0", {{2, 7}}, {1, 5, 1},
       "LoD of the packed tensor, level 0: the first offset is not 0"},
  };
  for (const Case& c : cases) {
    for (bool unpad : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (unpad ? " unpad" : " pad"));
      EXPECT_DEATH(
          {
            TensorZent seq = Tensor<float>({7, 1}, {1, 2, 3, 4, 5, 6, 7}, c.lod);
            TensorZent padded = Tensor<float>(c.padded_dims, {});
            if (unpad) {
              // When unpadding, seq is the destination and its own LoD is the one being checked.
              // padded was created without values, so the call has to stop before reading it.
              SequenceUnpaddingFunctor<float>()(Ctx(), padded, &seq, -1, 0, false, 0);
            } else {
              const TensorZent zero = Tensor<float>({1}, {0});
              SequencePaddingFunctor<float>()(Ctx(), seq, &padded, zero, -1, 0, false, 0);
            }
          },
          test::LiteralPattern(c.fatal));
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
