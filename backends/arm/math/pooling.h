// Two-dimensional max and average pooling of float NCHW tensors.
//
// din holds num x chin x hin x win floats, dout num x chout x hout x wout.
// Every routine runs the batch serially and, per image, one OpenMP loop
// (static schedule) over the channel planes. Paddings are {top, bottom,
// left, right}. A window without any input cell gives 0.
//
// The fixed-window routines have their kernel size k, stride s and leading
// (top and left) padding P in the name; they receive the trailing paddings.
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

// Any window, global, adaptive, exclusive or inclusive averaging. Reads
// paddings[0] and paddings[2] only: an inclusive average extends the bottom
// and right edges by the top and left paddings. ceil_mode and use_quantizer
// are not used. A pooling type other than "max" and "avg" is fatal.
void pooling_basic(const float* din, float* dout, int num, int chout, int hout, int wout, int chin,
                   int hin, int win, const std::vector<int>& ksize, const std::vector<int>& strides,
                   const std::vector<int>& paddings, bool global_pooling, bool exclusive,
                   bool adaptive, bool ceil_mode, bool use_quantizer,
                   const std::string& pooling_type);

// One value per channel, dout[n * chout + c]; hout and wout are not used.
void pooling_global_max(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win);
void pooling_global_avg(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win);

void pooling1x1s2p0_max(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, int pad_bottom, int pad_right);
void pooling2x2s2p0_max(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, int pad_bottom, int pad_right);
void pooling2x2s2p0_avg(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, bool exclusive, int pad_bottom, int pad_right);
void pooling2x2s2p1_max(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, int pad_bottom, int pad_right);
void pooling2x2s2p1_avg(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, bool exclusive, int pad_bottom, int pad_right);
void pooling3x3s1p1_max(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, int pad_bottom, int pad_right);
void pooling3x3s1p1_avg(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, bool exclusive, int pad_bottom, int pad_right);
void pooling3x3s1p0_max(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, int pad_bottom, int pad_right);
void pooling3x3s1p0_avg(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, bool exclusive, int pad_bottom, int pad_right);
void pooling3x3s2p1_max(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, int pad_bottom, int pad_right);
void pooling3x3s2p1_avg(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, bool exclusive, int pad_bottom, int pad_right);
void pooling3x3s2p0_max(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, int pad_bottom, int pad_right);
void pooling3x3s2p0_avg(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, bool exclusive, int pad_bottom, int pad_right);
void pooling5x5s1p2_max(const float* din, float* dout, int num, int chout, int hout, int wout,
                        int chin, int hin, int win, int pad_bottom, int pad_right);

// The routine a pooling run goes to.
enum class PoolingRoutine {
  kBasic,
  kGlobalMax,
  kGlobalAvg,
  k1x1s2p0Max,
  k2x2s2p0Max,
  k2x2s2p0Avg,
  k2x2s2p1Max,
  k2x2s2p1Avg,
  k3x3s1p1Max,
  k3x3s1p1Avg,
  k3x3s1p0Max,
  k3x3s1p0Avg,
  k3x3s2p1Max,
  k3x3s2p1Avg,
  k3x3s2p0Max,
  k3x3s2p0Avg,
  k5x5s1p2Max,
};

// The routine's function name, e.g. "pooling3x3s2p1_max".
const char* pooling_routine_name(PoolingRoutine routine);

// Whether the run pools each plane to one value: global_pooling is set, or
// an unpadded kernel covers the whole input. The caller then sets ksize to
// {hin, win} and the paddings to 0. Adaptive runs never count as global by
// their window.
bool pooling_runs_global(const std::vector<int>& ksize, const std::vector<int>& strides,
                         const std::vector<int>& paddings, bool global_pooling, bool adaptive,
                         int hin, int win);

// The routine for a run: global, a fixed-window routine whose kernel,
// stride and paddings fit (3x3 and 5x5 need all four paddings equal, 2x2 and
// 1x1 bottom and right at most 1), else pooling_basic. Adaptive runs and
// types other than "max" and "avg" always take pooling_basic. ksize and
// strides need two entries and paddings four (fatal otherwise).
PoolingRoutine choose_pooling_routine(const std::string& pooling_type,
                                      const std::vector<int>& ksize,
                                      const std::vector<int>& strides,
                                      const std::vector<int>& paddings, bool global_pooling,
                                      bool adaptive, int hin, int win);

// Calls `routine` with the arguments it takes: the fixed-window routines get
// paddings[1] and paddings[3] as pad_bottom and pad_right, pooling_basic all
// of them.
void run_pooling_routine(PoolingRoutine routine, const float* din, float* dout, int num, int chout,
                         int hout, int wout, int chin, int hin, int win,
                         const std::vector<int>& ksize, const std::vector<int>& strides,
                         const std::vector<int>& paddings, bool global_pooling, bool exclusive,
                         bool adaptive, bool ceil_mode, bool use_quantizer,
                         const std::string& pooling_type);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
