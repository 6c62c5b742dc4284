// Two-dimensional max and average pooling of float NCHW tensors.
//
// Every routine takes din, dout and one PoolingArgs: din holds num x chin x
// hin x win floats, dout num x chout x hout x wout.
// Every routine runs the batch serially and, per image, one OpenMP loop
// (static schedule) over the channel planes. Paddings are {top, bottom,
// left, right}. A window without any input cell gives 0.
//
// The fixed-window routines have their kernel size k, stride s and leading
// (top and left) padding P in the name; of the window they read only the
// trailing paddings (paddings[1] and paddings[3]).
// A max form takes the maximum of the cells inside the input. An average
// form multiplies the window sum by a row factor times a column factor:
// 1 / (rows, columns inside the input) when exclusive, else 1 / (rows,
// columns inside [-P, extent + trailing padding)), as the single-precision
// constants 1, 0.5, 0.25 and 0.33333334.
#pragma once

#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// The arguments of a pooling run. ksize and strides are {height, width},
// paddings {top, bottom, left, right}.
struct PoolingArgs {
  int num{0}, chin{0}, hin{0}, win{0};
  int chout{0}, hout{0}, wout{0};
  std::vector<int> ksize, strides, paddings;
  std::string pooling_type;
  bool global_pooling{false};
  bool exclusive{true};
  bool adaptive{false};
  bool ceil_mode{false};
  bool use_quantizer{false};
};

// Any window, global, adaptive, exclusive or inclusive averaging. Reads
// paddings[0] and paddings[2] only: an inclusive average extends the bottom
// and right edges by the top and left paddings. ceil_mode and use_quantizer
// are not used. A pooling type other than "max" and "avg" is fatal.
void pooling_basic(const float* din, float* dout, const PoolingArgs& args);

// One value per channel, dout[n * chout + c]; hout and wout are not used.
void pooling_global_max(const float* din, float* dout, const PoolingArgs& args);
void pooling_global_avg(const float* din, float* dout, const PoolingArgs& args);

// The fixed-window routines; the average forms read `exclusive`.
void pooling1x1s2p0_max(const float* din, float* dout, const PoolingArgs& args);
void pooling2x2s2p0_max(const float* din, float* dout, const PoolingArgs& args);
void pooling2x2s2p0_avg(const float* din, float* dout, const PoolingArgs& args);
void pooling2x2s2p1_max(const float* din, float* dout, const PoolingArgs& args);
void pooling2x2s2p1_avg(const float* din, float* dout, const PoolingArgs& args);
void pooling3x3s1p1_max(const float* din, float* dout, const PoolingArgs& args);
void pooling3x3s1p1_avg(const float* din, float* dout, const PoolingArgs& args);
void pooling3x3s1p0_max(const float* din, float* dout, const PoolingArgs& args);
void pooling3x3s1p0_avg(const float* din, float* dout, const PoolingArgs& args);
void pooling3x3s2p1_max(const float* din, float* dout, const PoolingArgs& args);
void pooling3x3s2p1_avg(const float* din, float* dout, const PoolingArgs& args);
void pooling3x3s2p0_max(const float* din, float* dout, const PoolingArgs& args);
void pooling3x3s2p0_avg(const float* din, float* dout, const PoolingArgs& args);
void pooling5x5s1p2_max(const float* din, float* dout, const PoolingArgs& args);

// The routines, one row each; the enum, the names, the choice and the
// dispatch all come from this list, so a new routine is one row (and its
// function). A row is X(enum, function, window, type, kernel, stride, pad,
// fit):
//   window  kAnyWindow: the fallback for every run no other row takes;
//           kGlobal: the run pools each plane to one value;
//           kFixed: a square kernel, stride and leading padding as given;
//   type    kMaxPool, kAvgPool, or kAnyPool (only for the fallback);
//   fit     what a fixed row further needs of the run:
//           kWideSquare  win >= 9, the kernel smaller than the input, and
//                        the square form (square kernel and stride, top =
//                        left padding, bottom and right padding at most 1);
//           kEqualSquare all four paddings equal, the kernel smaller than
//                        the input, and the square form;
//           kEqualPads   all four paddings equal, square kernel and stride.
#define MORVIK_POOLING_ROUTINES(X)                                                  \
  X(kBasic, pooling_basic, kAnyWindow, kAnyPool, 0, 0, 0, kNoFit)                   \
  X(kGlobalMax, pooling_global_max, kGlobal, kMaxPool, 0, 0, 0, kNoFit)             \
  X(kGlobalAvg, pooling_global_avg, kGlobal, kAvgPool, 0, 0, 0, kNoFit)             \
  X(k1x1s2p0Max, pooling1x1s2p0_max, kFixed, kMaxPool, 1, 2, 0, kWideSquare)        \
  X(k2x2s2p0Max, pooling2x2s2p0_max, kFixed, kMaxPool, 2, 2, 0, kWideSquare)        \
  X(k2x2s2p0Avg, pooling2x2s2p0_avg, kFixed, kAvgPool, 2, 2, 0, kWideSquare)        \
  X(k2x2s2p1Max, pooling2x2s2p1_max, kFixed, kMaxPool, 2, 2, 1, kWideSquare)        \
  X(k2x2s2p1Avg, pooling2x2s2p1_avg, kFixed, kAvgPool, 2, 2, 1, kWideSquare)        \
  X(k3x3s1p1Max, pooling3x3s1p1_max, kFixed, kMaxPool, 3, 1, 1, kEqualSquare)       \
  X(k3x3s1p1Avg, pooling3x3s1p1_avg, kFixed, kAvgPool, 3, 1, 1, kEqualSquare)       \
  X(k3x3s1p0Max, pooling3x3s1p0_max, kFixed, kMaxPool, 3, 1, 0, kEqualSquare)       \
  X(k3x3s1p0Avg, pooling3x3s1p0_avg, kFixed, kAvgPool, 3, 1, 0, kEqualSquare)       \
  X(k3x3s2p1Max, pooling3x3s2p1_max, kFixed, kMaxPool, 3, 2, 1, kEqualSquare)       \
  X(k3x3s2p1Avg, pooling3x3s2p1_avg, kFixed, kAvgPool, 3, 2, 1, kEqualSquare)       \
  X(k3x3s2p0Max, pooling3x3s2p0_max, kFixed, kMaxPool, 3, 2, 0, kEqualSquare)       \
  X(k3x3s2p0Avg, pooling3x3s2p0_avg, kFixed, kAvgPool, 3, 2, 0, kEqualSquare)       \
  X(k5x5s1p2Max, pooling5x5s1p2_max, kFixed, kMaxPool, 5, 1, 2, kEqualPads)

// The routine a pooling run goes to.
enum class PoolingRoutine {
#define MORVIK_POOLING_ENUM(routine, ...) routine,
  MORVIK_POOLING_ROUTINES(MORVIK_POOLING_ENUM)
#undef MORVIK_POOLING_ENUM
};

// Every routine, in the order of the list.
constexpr PoolingRoutine kPoolingRoutines[] = {
#define MORVIK_POOLING_VALUE(routine, ...) PoolingRoutine::routine,
    MORVIK_POOLING_ROUTINES(MORVIK_POOLING_VALUE)
#undef MORVIK_POOLING_VALUE
};
constexpr int kPoolingRoutineCount = sizeof(kPoolingRoutines) / sizeof(kPoolingRoutines[0]);

// The routine's function name, e.g. "pooling3x3s2p1_max".
const char* pooling_routine_name(PoolingRoutine routine);

// Whether the run pools each plane to one value: global_pooling is set, or
// an unpadded kernel covers the whole input. The caller then sets ksize to
// {hin, win} and the paddings to 0. Adaptive runs never count as global by
// their window.
bool pooling_runs_global(const PoolingArgs& args);

// The routine for a run: global (pooling_runs_global), else the fixed row
// whose type, kernel, stride, leading padding and fit match, else
// pooling_basic. Adaptive runs and types other than "max" and "avg" always
// take pooling_basic. ksize and strides need two entries and paddings four
// (fatal otherwise).
PoolingRoutine choose_pooling_routine(const PoolingArgs& args);

// Calls `routine` on the run.
void run_pooling_routine(PoolingRoutine routine, const float* din, float* dout,
                         const PoolingArgs& args);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
