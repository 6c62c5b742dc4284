/*
 * Multiplies sparse weights into the input one column chunk at a time. The chunks run one after
 * another, and within a chunk the output channels are divided over the OpenMP team. A channel
 * finds its run from the previous channel's end, so it needs no result from another channel and
 * writes only its own output row. The whole weight array is walked again for each chunk. The
 * activation is prepared once per call, as vectors for the wide chunks and as a scalar code for
 * the narrow ones.
 */
#include "backends/arm/math/sparse/sparse_conv.h"

#include "backends/arm/math/sparse/sparse_blocks.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

using sparse::Fp32Start;
using sparse::WalkRun;

void Fp32Chunk(const float* w, const float* in, const int32_t* diffs, const uint32_t* ocnz,
               const float* bias, float* out, int M, int N, int width, const ActCode& code,
               const ActVectors& vec) {
#pragma omp parallel for schedule(static)
  for (int c = 0; c < M; ++c) {
    const uint32_t prev = c == 0 ? 0 : ocnz[c - 1];
    // With run ends 5 and 11, channel 1 walks entries 8 to 10, and entries 5 to 7 are filler. Its
    // input offset still comes from entry 4, the last one before the filler, which is why the next
    // line indexes diffs by prev and not by start.
    const uint32_t start = (prev + 3u) & ~3u;
    const int64_t off = prev > 0 ? Fp32Start(diffs[prev - 1]) : 0;
    const float b = bias != nullptr ? bias[c] : 0.f;
    float* o = out + static_cast<int64_t>(c) * N;
    switch (width) {
#define MORVIK_SPARSE_FP32_WIDTH(W)                          \
  case W: {                                                  \
    sparse::FloatBlock<W> acc;                               \
    acc.Fill(b);                                             \
    WalkRun(acc, in, w, diffs, start, ocnz[c], off);         \
    acc.Store(o, vec);                                       \
    break;                                                   \
  }
      MORVIK_SPARSE_FP32_WIDTH(48)
      MORVIK_SPARSE_FP32_WIDTH(32)
      MORVIK_SPARSE_FP32_WIDTH(16)
      MORVIK_SPARSE_FP32_WIDTH(8)
      MORVIK_SPARSE_FP32_WIDTH(4)
#undef MORVIK_SPARSE_FP32_WIDTH
      default: {
        // Widths 2 and 1 land here. Width 1, which takes the last column of an odd N, rounds each
        // product before adding it, so another chunk split can change the low bits of a result.
        sparse::FloatNarrow acc(width, b, /*round_products=*/width == 1);
        WalkRun(acc, in, w, diffs, start, ocnz[c], off);
        acc.Store(o, code);
      }
    }
  }
}

template <typename OutT>
void Int8Chunk(const int8_t* w, const int8_t* in, const int32_t* diffs, const uint32_t* ocnz,
               const float* bias, const float* scale, OutT* out, int M, int N, int width,
               const ActCode& code, const ActVectors& vec) {
#pragma omp parallel for schedule(static)
  for (int c = 0; c < M; ++c) {
    const uint32_t prev = c == 0 ? 0 : ocnz[c - 1];
    // The offset is taken as it is, because int8 rows can have any byte length: with N = 10, an
    // offset of 10 rounded down to 8 would read the wrong columns.
    const int64_t off = prev > 0 ? int64_t{diffs[prev - 1]} : 0;
    const float b = bias != nullptr ? bias[c] : 0.f;
    OutT* o = out + static_cast<int64_t>(c) * N;
    switch (width) {
#define MORVIK_SPARSE_INT8_WIDTH(W)                          \
  case W: {                                                  \
    sparse::Int8Block<W> acc;                                \
    acc.Clear();                                             \
    WalkRun(acc, in, w, diffs, prev, ocnz[c], off);      \
    acc.Store(o, scale[c], b, vec);                          \
    break;                                                   \
  }
      MORVIK_SPARSE_INT8_WIDTH(48)
      MORVIK_SPARSE_INT8_WIDTH(32)
      MORVIK_SPARSE_INT8_WIDTH(16)
      MORVIK_SPARSE_INT8_WIDTH(8)
      MORVIK_SPARSE_INT8_WIDTH(4)
#undef MORVIK_SPARSE_INT8_WIDTH
      default: {
        // Int8Tail has three lanes, so a width without a case above must not exceed 3.
        sparse::Int8Tail acc(width);
        WalkRun(acc, in, w, diffs, prev, ocnz[c], off);
        // The sum is a pure integer up to this point; the float bias joins only after scaling.
        acc.Store(o, scale[c], b, code);
      }
    }
  }
}

template <typename OutT>
void SparseConvInt8(const int8_t* w, const int8_t* input, const int32_t* diffs,
                    const uint32_t* ocnz, const float* bias, const float* scale, OutT* output,
                    int M, int N, const FusedActivation& act) {
  if (M <= 0 || N <= 0) return;
  const ActCode code = MakeActCode(act);
  const ActVectors vec = MakeActVectors(code);
  // N = 71 gives chunks of 48, 16 and 4, then a tail of 3.
  sparse::ForEachChunk(N, 48, 4, /*tail=*/true, [&](int col, int width) {
    Int8Chunk(w, input + col, diffs, ocnz, bias, scale, output + col, M, N, width, code, vec);
  });
}

}  // namespace

void sparse_conv_fp32(const float* nonzero_weights, const float* input, const int32_t* diffs,
                      const uint32_t* oc_nonzeros, const float* bias, float* output, int M,
                      int K, int N, const FusedActivation& act) {
  if (M <= 0 || N <= 0) return;
  const ActCode code = MakeActCode(act);
  const ActVectors vec = MakeActVectors(code);
  // Without a tail the low bits become chunks of their own: N = 71 gives 48, 16, 4, 2 and 1.
  // Offsets step by whole rows, so shifting input and output by col selects the same columns in
  // every row.
  sparse::ForEachChunk(N, 48, 1, /*tail=*/false, [&](int col, int width) {
    Fp32Chunk(nonzero_weights, input + col, diffs, oc_nonzeros, bias, output + col, M, N, width,
              code, vec);
  });
}

void sparse_conv_int8_fp32(const int8_t* nonzero_weights, const int8_t* input,
                           const int32_t* diffs, const uint32_t* oc_nonzeros, const float* bias,
                           const float* scale, float* output, int M, int K, int N,
                           const FusedActivation& act) {
  SparseConvInt8(nonzero_weights, input, diffs, oc_nonzeros, bias, scale, output, M, N, act);
}

void sparse_conv_int8_int8(const int8_t* nonzero_weights, const int8_t* input,
                           const int32_t* diffs, const uint32_t* oc_nonzeros, const float* bias,
                           const float* scale, int8_t* output, int M, int K, int N,
                           const FusedActivation& act) {
  // The int8_t output pointer selects the Store overloads that convert the activated value to
  // int8.
  SparseConvInt8(nonzero_weights, input, diffs, oc_nonzeros, bias, scale, output, M, N, act);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
