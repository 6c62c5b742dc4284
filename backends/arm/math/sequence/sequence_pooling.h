// Pooling of each sequence of a LoD tensor into one row.
//
// din holds rows of `width` floats; sequence i is rows lod[i] .. lod[i+1]-1
// (absolute row numbers of din) and goes to row i of dout, so dout has
// lod.size() - 1 rows. A level of fewer than two offsets writes nothing.
// An empty sequence gives pad_value in every element (and index -1 for max
// and min). The caller has checked the offsets against din's rows.
//
// sum, average (sum / len) and sqrt (sum / sqrt(len)): at width 1 the sum
// starts from 0 and average and sqrt divide; above it the row starts as the
// first row and average and sqrt multiply by the reciprocal.
// max and min also write, per output element, the absolute row it came from:
// at width 1 only a strictly better value replaces the running one (which
// starts at -FLT_MAX or +FLT_MAX), so the first of equal rows wins and a NaN
// never does; above it the NaN-ignoring max/min is kept and, for max, the
// index moves to the new row unless the kept value is strictly greater, for
// min when the kept value is greater or equal (the last of equal rows wins).
// first and last copy rows lod[i] and lod[i+1] - 1.
#pragma once

#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

template <typename T>
void seq_pool_sum(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width, T pad_value);
template <typename T>
void seq_pool_average(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width,
                      T pad_value);
template <typename T>
void seq_pool_sqrt(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width, T pad_value);
template <typename T>
void seq_pool_max(const T* din, T* dout, int64_t* index, std::vector<uint64_t> lod, int64_t width,
                  T pad_value);
template <typename T>
void seq_pool_min(const T* din, T* dout, int64_t* index, std::vector<uint64_t> lod, int64_t width,
                  T pad_value);
template <typename T>
void seq_pool_first(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width, T pad_value);
template <typename T>
void seq_pool_last(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width, T pad_value);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
