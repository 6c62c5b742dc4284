/*
 * Computes two output channels per walk over the input wherever they share a sparsity pattern.
 * Columns are split into chunks, and for each chunk PairsThenOdd hands out groups: G = 2 for a
 * pair, G = 1 for the single last channel of an odd M. A group looks up its run, biases and output
 * row through StartOfGroup, accumulates with WalkPair or WalkRun, then stores through the
 * activation. Groups share only read-only data and write separate output rows, so they need no
 * locking.
 */
#include "backends/arm/math/sparse/sparse_semi_conv.h"

#include "backends/arm/math/sparse/sparse_blocks.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

using sparse::Fp32Start;
using sparse::WalkPair;
using sparse::WalkRun;

// Where run p starts: its first position and input offset.
struct RunStart {
  uint32_t begin;
  int64_t off;
};

inline RunStart StartOf(const int32_t* diffs, const uint32_t* ocnz, int p, bool fp32) {
  const uint32_t prev = p == 0 ? 0 : ocnz[p - 1];
  // This covers the first run and also any run preceded only by empty ones. No earlier entry holds
  // a start offset then, so the walk begins at the input pointer itself and diffs[-1] is never
  // read.
  if (prev == 0) return {prev, 0};
  // Unlike the unpaired float form, begin is not rounded up to 4, because paired runs have no
  // filler; only the float byte offset is rounded.
  return {prev, fp32 ? Fp32Start(diffs[prev - 1]) : int64_t{diffs[prev - 1]}};
}

// What a chunk of pair p (G = 2) or of the odd channel (G = 1, channel 2p)
// starts from: its run, the first channel, the biases and the output offset.
struct GroupStart {
  // For G = 1 the second bias stays 0 and is not used.
  RunStart run;
  uint32_t end;
  int channel;
  float bias0, bias1;
  int64_t row0;
};

inline GroupStart StartOfGroup(int G, int p, const int32_t* diffs, const uint32_t* ocnz,
                               const float* bias, int N, bool fp32) {
  // p counts runs while c counts channels: p = 3 reads run end 3 but the biases and output rows of
  // channels 6 and 7.
  const int c = 2 * p;
  // bias[c + 1] is read only for a pair. For the odd channel c is M - 1, so that index would lie
  // past the last bias.
  return {StartOf(diffs, ocnz, p, fp32), ocnz[p], c, bias != nullptr ? bias[c] : 0.f,
          G == 2 && bias != nullptr ? bias[c + 1] : 0.f, static_cast<int64_t>(c) * N};
}

// The odd channel's weights: one per position, from 2 * its run start.
template <typename WT>
inline const WT* OddWeights(const WT* w, uint32_t begin) {
  // The shift is begin and not 2 * begin because WalkRun indexes the weights by position, which
  // itself starts at begin. With M = 5 and run ends 6, 10 and 13, the odd channel has begin 10:
  // the base is w + 10, and positions 10 to 12 read weights 20 to 22, right after the 20 weights
  // of the pairs.
  return w + static_cast<int64_t>(begin);
}

// Runs one float column chunk of pair p (G = 2, channels 2p and 2p + 1) or of
// the odd channel (G = 1, channel 2p).
void Fp32Group(int G, int p, const float* w, const float* in, const int32_t* diffs,
               const uint32_t* ocnz, const float* bias, float* out, int N, int width,
               const ActCode& code, const ActVectors& vec) {
  const GroupStart g = StartOfGroup(G, p, diffs, ocnz, bias, N, /*fp32=*/true);
  const RunStart s = g.run;
  const uint32_t end = g.end;
  const float b0 = g.bias0, b1 = g.bias1;
  float* o0 = out + g.row0;
  // A second row exists only for a pair, so o1 is written only under G == 2.
  float* o1 = o0 + N;
  switch (width) {
#define MORVIK_SEMI_FP32_WIDTH(W)                                          \
  case W: {                                                                \
    sparse::FloatBlock<W> a0, a1;                                          \
    a0.Fill(b0);                                                           \
    if (G == 2) {                                                          \
      a1.Fill(b1);                                                         \
      WalkPair(a0, a1, in, w, diffs, s.begin, end, s.off);                 \
      a1.Store(o1, vec);                                                   \
    } else {                                                               \
      WalkRun(a0, in, OddWeights(w, s.begin), diffs, s.begin, end, s.off); \
    }                                                                      \
    a0.Store(o0, vec);                                                     \
    break;                                                                 \
  }
    // These cases must cover each width of 4 or more that the chunk split produces, since the
    // default branch keeps just two columns.
    MORVIK_SEMI_FP32_WIDTH(48)
    MORVIK_SEMI_FP32_WIDTH(32)
    MORVIK_SEMI_FP32_WIDTH(16)
    MORVIK_SEMI_FP32_WIDTH(8)
    MORVIK_SEMI_FP32_WIDTH(4)
#undef MORVIK_SEMI_FP32_WIDTH
    default: {
      // The 1-column pass rounds the products of the first channel (and of
      // the odd one); the second channel's stay fused.
      sparse::FloatNarrow a0(width, b0, width == 1), a1(width, b1, false);
      // One input row read feeds both accumulators, which is the gain of the pairing; their
      // weights sit side by side at 2k and 2k + 1.
      if (G == 2) {
        WalkPair(a0, a1, in, w, diffs, s.begin, end, s.off);
        a1.Store(o1, code);
      } else {
        WalkRun(a0, in, OddWeights(w, s.begin), diffs, s.begin, end, s.off);
      }
      a0.Store(o0, code);
    }
  }
}

template <typename OutT>
void Int8Group(int G, int p, const int8_t* w, const int8_t* in, const int32_t* diffs,
               const uint32_t* ocnz, const float* bias, const float* scale, OutT* out, int N,
               int width, const ActCode& code, const ActVectors& vec) {
  const GroupStart g = StartOfGroup(G, p, diffs, ocnz, bias, N, /*fp32=*/false);
  const RunStart s = g.run;
  const uint32_t end = g.end;
  // Scales are per channel, so the two rows of a pair share positions and input but are scaled
  // separately when stored.
  const int c = g.channel;
  const float b0 = g.bias0, b1 = g.bias1;
  OutT* o0 = out + g.row0;
  OutT* o1 = o0 + N;
  switch (width) {
#define MORVIK_SEMI_INT8_WIDTH(W)                                          \
  case W: {                                                                \
    sparse::Int8Block<W> a0, a1;                                           \
    a0.Clear();                                                            \
    if (G == 2) {                                                          \
      a1.Clear();                                                          \
      WalkPair(a0, a1, in, w, diffs, s.begin, end, s.off);                 \
      a1.Store(o1, scale[c + 1], b1, vec);                                 \
    } else {                                                               \
      WalkRun(a0, in, OddWeights(w, s.begin), diffs, s.begin, end, s.off); \
    }                                                                      \
    a0.Store(o0, scale[c], b0, vec);                                       \
    break;                                                                 \
  }
    // There is no 48 case, in step with the widest chunk of 32 that SemiInt8 asks for. Raising
    // that limit without adding a case would send width 48 to the three-lane tail below.
    MORVIK_SEMI_INT8_WIDTH(32)
    MORVIK_SEMI_INT8_WIDTH(16)
    MORVIK_SEMI_INT8_WIDTH(8)
    MORVIK_SEMI_INT8_WIDTH(4)
#undef MORVIK_SEMI_INT8_WIDTH
    default: {
      // Reached with the last 1 to 3 columns together, as one chunk.
      sparse::Int8Tail a0(width), a1(width);
      if (G == 2) {
        WalkPair(a0, a1, in, w, diffs, s.begin, end, s.off);
        a1.Store(o1, scale[c + 1], b1, code);
      } else {
        WalkRun(a0, in, OddWeights(w, s.begin), diffs, s.begin, end, s.off);
      }
      a0.Store(o0, scale[c], b0, code);
    }
  }
}

// The pairs in parallel, then the odd channel on the calling thread.
template <typename GroupFn>
void PairsThenOdd(int M, GroupFn&& group) {
  // M = 5 gives pairs 0 and 1 for channels 0 to 3, then group(1, 2) for channel 4. With M = 1 the
  // loop is empty and only the odd group runs.
  const int pairs = M / 2;
#pragma omp parallel for schedule(static)
  for (int p = 0; p < pairs; ++p) group(2, p);
  // The parallel loop ends with an implicit barrier, so all pairs of this chunk are finished
  // before the odd channel starts.
  if (M % 2 == 1) group(1, pairs);
}

template <typename OutT>
void SemiInt8(const int8_t* w, const int8_t* input, const int32_t* diffs, const uint32_t* ocnz,
              const float* bias, const float* scale, OutT* output, int M, int N,
              const FusedActivation& act) {
  if (M <= 0 || N <= 0) return;
  const ActCode code = MakeActCode(act);
  const ActVectors vec = MakeActVectors(code);
  // N = 71 gives chunks of 32 and 32, then 4, then a tail of 3. Every chunk walks all the runs
  // again from their start offsets.
  sparse::ForEachChunk(N, 32, 4, /*tail=*/true, [&](int col, int width) {
    PairsThenOdd(M, [&](int G, int p) {
      Int8Group(G, p, w, input + col, diffs, ocnz, bias, scale, output + col, N, width, code,
                vec);
    });
  });
}

}  // namespace

void sparse_semi_conv_fp32(const float* nonzero_weights, const float* input,
                           const int32_t* diffs, const uint32_t* oc_nonzeros, const float* bias,
                           float* output, int M, int K, int N, const FusedActivation& act) {
  if (M <= 0 || N <= 0) return;
  const ActCode code = MakeActCode(act);
  const ActVectors vec = MakeActVectors(code);
  // N = 51 gives 48, 2 and 1. The last column then takes the width 1 pass, where channels 2p and
  // 2p + 1 round differently, so identical weights in a pair can still give slightly different
  // results there.
  sparse::ForEachChunk(N, 48, 1, /*tail=*/false, [&](int col, int width) {
    PairsThenOdd(M, [&](int G, int p) {
      Fp32Group(G, p, nonzero_weights, input + col, diffs, oc_nonzeros, bias, output + col, N,
                width, code, vec);
    });
  });
}

void sparse_semi_conv_int8_fp32(const int8_t* nonzero_weights, const int8_t* input,
                                const int32_t* diffs, const uint32_t* oc_nonzeros,
                                const float* bias, const float* scale, float* output, int M,
                                int K, int N, const FusedActivation& act) {
  // The output pointer type alone separates this form from the int8 one: here the activated float
  // is stored unconverted.
  SemiInt8(nonzero_weights, input, diffs, oc_nonzeros, bias, scale, output, M, N, act);
}

void sparse_semi_conv_int8_int8(const int8_t* nonzero_weights, const int8_t* input,
                                const int32_t* diffs, const uint32_t* oc_nonzeros,
                                const float* bias, const float* scale, int8_t* output, int M,
                                int K, int N, const FusedActivation& act) {
  SemiInt8(nonzero_weights, input, diffs, oc_nonzeros, bias, scale, output, M, N, act);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
