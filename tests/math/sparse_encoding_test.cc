// CheckSparseEncoding: each malformed encoding of the table, one fault per
// row, is fatal with its message; the encodings the encoder writes pass
// (also checked before every routine call of sparse_conv_test.cc).
#include "backends/arm/math/sparse/sparse_encoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/model_writer/sparse_encoder.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// An encoding and the view over it.
struct Encoded {
  int M{0}, K{0}, N{0};
  bool paired{false};
  int element_bytes{4};
  int32_t first_ic{0};
  std::vector<uint32_t> ocnz;
  std::vector<int32_t> diffs;
  int64_t weights{0};

  // The view borrows ocnz and diffs by raw pointer, so the Encoded must outlive it and neither
  // vector may be resized meanwhile. Calling Make(...).View() inside the check's argument works
  // because the temporary lives until the end of the full expression.
  SparseEncodingView View() const {
    SparseEncodingView v;
    v.M = M;
    v.K = K;
    v.N = N;
    v.first_ic = first_ic;
    v.paired = paired;
    v.element_bytes = element_bytes;
    v.oc_nonzeros = ocnz.data();
    v.oc_nonzeros_count = static_cast<int64_t>(ocnz.size());
    v.diffs = diffs.data();
    v.diffs_count = static_cast<int64_t>(diffs.size());
    v.weights_count = weights;
    return v;
  }
};

// M = 3, K = 4, N = 5: channel 0 on rows 1 and 3, channel 1 on rows 0 and
// 2 (a negative start), channel 2 on row 2 (paired: channel 2 is the odd one).
template <typename T>
Encoded Make(bool paired) {
  // Rows are output channels, columns are input rows. Unpaired int8 gives the run ends 2, 4, 5;
  // for floats each run starts at a multiple of 4, so the ends are 2, 6, 9 and the weights are
  // filled up to 12 entries.
  const std::vector<T> dense = {0, 1, 0, 2,  //
                                3, 0, 4, 0,  //
                                0, 0, 5, 0};
  const auto e = model_writer::EncodeSparse(dense, 3, 4, 5, paired);
  Encoded out;
  out.M = 3;
  out.K = 4;
  out.N = 5;
  out.paired = paired;
  out.element_bytes = sizeof(T);
  out.first_ic = e.first_ic;
  out.ocnz.assign(e.oc_nonzeros.begin(), e.oc_nonzeros.end());
  out.diffs = e.diffs;
  out.weights = static_cast<int64_t>(e.nonzero_weights.size());
  return out;
}

// make builds a fresh valid encoding and then breaks one part of it, so rows cannot affect each
// other. message is a regular expression, hence the escaped brackets.
struct Fault {
  const char* name;
  std::function<Encoded()> make;
  const char* message;
};

TEST(SparseEncoding, EncoderOutputPasses) {
  for (bool paired : {false, true}) {
    CheckSparseEncoding(Make<float>(paired).View());
    CheckSparseEncoding(Make<int8_t>(paired).View());
  }
  // With no output channels no run is read, so the diffs and weights left over from the full
  // encoding must not count as a fault.
  Encoded empty = Make<float>(false);
  empty.M = 0;
  empty.ocnz.clear();
  CheckSparseEncoding(empty.View());
}

TEST(SparseEncoding, MalformedEncodingsAreFatal) {
  // first_ic is 1, and a row is 20 bytes for floats, 5 for int8. A step inside a run moves on from
  // the current row: 15 is three int8 rows, and 1 + 3 = 4 is past the last. The step that closes a
  // run leads from its first row to the next run's first row: -40 from row 1 gives -1. Paired,
  // channels 0 and 1 together cover rows 0 to 3, so diffs[3] is the step to run 1 and the weights
  // number 4 * 2 + 1 = 9.
  const std::vector<Fault> faults = {
      {"first_ic below 0", [] { auto e = Make<float>(false); e.first_ic = -1; return e; },
       "first_ic -1 outside \\[0, 4\\)"},
      {"first_ic at K", [] { auto e = Make<int8_t>(false); e.first_ic = 4; return e; },
       "first_ic 4 outside"},
      {"too few run ends", [] { auto e = Make<float>(false); e.ocnz.pop_back(); return e; },
       "OcNonZeros holds 2 run ends, 3 are read"},
      {"paired: too few run ends",
       [] { auto e = Make<float>(true); e.ocnz.resize(1); return e; }, "OcNonZeros holds 1"},
      {"int8 end decreasing", [] { auto e = Make<int8_t>(false); e.ocnz[1] = 1; return e; },
       "run 1 ends at 1 before its start 2"},
      {"fp32 end below the rounded start",
       [] { auto e = Make<float>(false); e.ocnz[1] = 3; return e; },
       "run 1 ends at 3 before its start 4"},
      {"fp32 weights without the last filler",
       [] { auto e = Make<float>(false); e.weights -= 1; return e; },
       "NonZeroWeights holds 11 entries, 12 are read"},
      {"diffs short", [] { auto e = Make<int8_t>(false); e.diffs.pop_back(); return e; },
       "Diffs holds 4 entries, 5 are read"},
      {"paired: one weight per pair position",
       [] { auto e = Make<int8_t>(true); e.weights = 4; return e; },
       "NonZeroWeights holds 4 entries, 9 are read"},
      {"offset not whole rows", [] { auto e = Make<float>(false); e.diffs[0] += 4; return e; },
       "run 0 offset 44 is not a multiple of the row size 20"},
      {"int8 offset past the last row",
       [] { auto e = Make<int8_t>(false); e.diffs[0] = 15; return e; },
       "run 0 visits input row 4 outside \\[0, 4\\)"},
      {"start offset before row 0",
       [] { auto e = Make<float>(false); e.diffs[1] = -40; return e; },
       "run 1 visits input row -1"},
      {"paired start offset not whole rows",
       [] { auto e = Make<int8_t>(true); e.diffs[3] = 3; return e; },
       "run 1 start offset 3 is not a multiple"},
  };
  for (const Fault& f : faults) {
    // Built outside the death assertion, so an abort in the encoder cannot pass for the expected
    // one.
    const Encoded e = f.make();
    EXPECT_DEATH(CheckSparseEncoding(e.View()), std::string("Check failed: .*") + f.message)
        << f.name;
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
