/*
 * Permutes the axes of a tensor in one of three ways: a plain copy, a batched matrix transpose for
 * float, or a general strided walk. ReInitWhenNeeded classifies the permutation and stores the
 * choice in moves_data_, use_matrix_transpose_ and the matrix extents; it does so again when the
 * input dims change. Run follows that stored plan and picks the element type from the input, so
 * preparation must come first.
 */
#include "kernels/arm/transpose_compute.h"

#include <cstddef>

#include "backends/arm/math/neon.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/shape.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// Transposes num matrices of h rows and w columns: element (r, c) lands at out[c * h + r]. The 4x4
// tiles go first, then the leftover columns, then the leftover rows. With w 6 and h 5 these cover
// 16, 10 and 4 of the 30 elements. din and dout must not overlap, since input is still read after
// output has been written.
void transpose_mat(const float* din, float* dout, int num, int w, int h) {
  const int64_t plane = static_cast<int64_t>(w) * h;
  const int row_blocks = h / 4;
  const int col_blocks = w / 4;
  for (int b = 0; b < num; ++b) {
    const float* in = din + b * plane;
    float* out = dout + b * plane;
#pragma omp parallel for schedule(static)
    // Threads do not collide: row block rb writes just positions r to r + 3 of each output row.
    for (int rb = 0; rb < row_blocks; ++rb) {
      const int64_t r = 4 * static_cast<int64_t>(rb);
      const float* r0 = in + r * w;
      const float* r1 = r0 + w;
      const float* r2 = r1 + w;
      const float* r3 = r2 + w;
      for (int cb = 0; cb < col_blocks; ++cb) {
        const int64_t c = 4 * static_cast<int64_t>(cb);
        // Rows a0..a3 of the tile; trn pairs lanes, combine gathers columns.
        const float32x4x2_t t01 = vtrnq_f32(vld1q_f32(r0 + c), vld1q_f32(r1 + c));
        const float32x4x2_t t23 = vtrnq_f32(vld1q_f32(r2 + c), vld1q_f32(r3 + c));
        // t01.val[0] holds a00 a10 a02 a12 and t23.val[0] holds a20 a30 a22 a32, so their low
        // halves form column 0 and their high halves column 2. The val[1] parts give columns 1 and
        // 3 likewise.
        vst1q_f32(out + c * h + r,
                  vcombine_f32(vget_low_f32(t01.val[0]), vget_low_f32(t23.val[0])));
        vst1q_f32(out + (c + 1) * h + r,
                  vcombine_f32(vget_low_f32(t01.val[1]), vget_low_f32(t23.val[1])));
        vst1q_f32(out + (c + 2) * h + r,
                  vcombine_f32(vget_high_f32(t01.val[0]), vget_high_f32(t23.val[0])));
        vst1q_f32(out + (c + 3) * h + r,
                  vcombine_f32(vget_high_f32(t01.val[1]), vget_high_f32(t23.val[1])));
      }
    }
    // The columns past the last 4-column block, of every row.
    for (int64_t r = 0; r < h; ++r) {
      for (int64_t c = 4 * static_cast<int64_t>(col_blocks); c < w; ++c) {
        out[c * h + r] = in[r * w + c];
      }
    }
    // The rows past the last 4-row block, of the columns the tiles covered.
    for (int64_t r = 4 * static_cast<int64_t>(row_blocks); r < h; ++r) {
      for (int64_t c = 0; c < 4 * static_cast<int64_t>(col_blocks); ++c) {
        out[c * h + r] = in[r * w + c];
      }
    }
  }
}

// Walks the output in memory order and finds each element in the input by strides. The axis list
// must be a permutation of the input's axes, and the output must already be sized to hold the
// result, as the extents come from the input.
template <typename T>
void transpose_generic(const std::vector<int32_t>& axis, const TensorZent& input,
                       TensorZent* output) {
  const DDim& in_dims = input.dims();
  const int rank = static_cast<int>(axis.size());
  const T* in = input.data<T>();
  T* out = output->mutable_data<T>();
  if (output->numel() == 0) return;

  // Per output axis: its extent and the input stride of the axis it takes.
  std::vector<int64_t> in_strides(rank, 1);
  // Row-major strides: input {2, 3, 4} gives 12, 4, 1. With axis {2, 0, 1} the output extents are
  // 4, 2, 3 and their input strides 1, 12, 4.
  for (int j = rank - 2; j >= 0; --j) in_strides[j] = in_strides[j + 1] * in_dims[j + 1];
  std::vector<int64_t> extent(rank);
  std::vector<int64_t> stride(rank);
  for (int i = 0; i < rank; ++i) {
    extent[i] = in_dims[axis[i]];
    stride[i] = in_strides[axis[i]];
  }
  // The main walk reads extent[1], so ranks 0 and 1 have to leave here.
  if (rank < 2) {
    // Only the identity permutes fewer than two axes.
    for (int64_t i = 0; i < output->numel(); ++i) out[i] = in[i];
    return;
  }
  int64_t inner = 1;
  for (int i = 2; i < rank; ++i) inner *= extent[i];
  // At rank 2 there is no axis left for the inner run; an extent of 1 with stride 0 makes it copy
  // a single element.
  const int64_t last = rank > 2 ? extent[rank - 1] : 1;
  const int64_t last_stride = rank > 2 ? stride[rank - 1] : 0;
  for (int64_t n = 0; n < extent[0]; ++n) {
#pragma omp parallel
    {
      // Odometer over output axes 2 .. rank - 2; the last axis is the inner
      // run of `last` elements.
      std::vector<int64_t> index(rank, 0);
#pragma omp for schedule(static)
      for (int64_t c = 0; c < extent[1]; ++c) {
        // Both starting points depend on n and c alone, which lets threads take any c. In the {2,
        // 3, 4} example, n 1 and c 1 write from out + 9 and read from offset 13, then 17 and 21.
        T* dst = out + (n * extent[1] + c) * inner;
        int64_t offset = n * stride[0] + c * stride[1];
        for (int i = 2; i < rank; ++i) index[i] = 0;
        for (int64_t done = 0; done < inner; done += last) {
          for (int64_t e = 0; e < last; ++e) dst[done + e] = in[offset + e * last_stride];
          // Advances the innermost odometer axis and stops unless it is full. A full axis takes
          // back its whole travel and carries outward: at extent 3 and stride 5, three steps add
          // 15 and the reset subtracts 15.
          for (int i = rank - 2; i >= 2; --i) {
            offset += stride[i];
            if (++index[i] < extent[i]) break;
            offset -= stride[i] * extent[i];
            index[i] = 0;
          }
        }
      }
    }
  }
}

template void transpose_generic<float>(const std::vector<int32_t>&, const TensorZent&,
                                       TensorZent*);
template void transpose_generic<int8_t>(const std::vector<int32_t>&, const TensorZent&,
                                        TensorZent*);
template void transpose_generic<int32_t>(const std::vector<int32_t>&, const TensorZent&,
                                         TensorZent*);
template void transpose_generic<int64_t>(const std::vector<int32_t>&, const TensorZent&,
                                         TensorZent*);
template void transpose_generic<double>(const std::vector<int32_t>&, const TensorZent&,
                                        TensorZent*);

namespace {

// The general walk over an input that must hold its elements of T.
template <typename T>
void Permute(const std::vector<int32_t>& axis, const TensorZent& x, TensorZent* out) {
  CheckHolds<T>(&x, "transpose X");
  transpose_generic<T>(axis, x, out);
}

}  // namespace

void TransposeCompute::PrepareForRun() { ReInitWhenNeeded(); }

void TransposeCompute::ReInitWhenNeeded() {
  const auto& param = Param();
  const DDim& in_dims = param.x->dims();
  // The plan depends on the dims and the axis list; the list is taken as fixed, so equal dims keep
  // the plan.
  if (in_dims == cached_input_dims_) return;
  cached_input_dims_ = in_dims;

  const size_t _num_axes = in_dims.size();
  CHECK(_num_axes == param.axis.size()) << "axis size is not match to input dims";
  const std::vector<int32_t>& axis = param.axis;
  const int rank = static_cast<int>(_num_axes);
  moves_data_ = false;
  use_matrix_transpose_ = false;
  bool identity = true;
  for (int i = 0; i < rank; ++i) identity = identity && axis[i] == i;
  if (identity) return;

  moves_data_ = true;
  // The positions where the permutation leaves the identity's order; one
  // entry means one axis moves to the end and the rest keep their order.
  std::vector<int> departures;
  int k = 0;
  for (int j = 0; j < rank; ++j) {
    // Axis {0, 2, 3, 1} matches input axis 0, misses 1 at k = 1, then matches 2 and 3: one
    // departure. Axis {0, 3, 1, 2} misses both 1 and 2 and so takes the general walk.
    if (k < rank && axis[k] == j) {
      ++k;
    } else {
      departures.push_back(k);
    }
  }
  // A non-identity order has at least one departure, so front() exists. The axes before d keep
  // their places.
  const int d = departures.front();
  // The output dims then equal the input's too, as with {8, 1, 1, 1} under {0, 2, 3, 1}, so the
  // plain copy in Run fits.
  if (in_dims.count(d, rank) == 1) {
    // Every permuted extent is 1: the memory order does not change.
    moves_data_ = false;
  } else if (departures.size() == 1) {
    use_matrix_transpose_ = true;
    // Input {2, 3, 4, 5} under {0, 2, 3, 1} becomes 2 matrices of 3 rows and 20 columns.
    matrix_batch_ = static_cast<int32_t>(in_dims.count(0, d));
    matrix_cols_ = static_cast<int32_t>(in_dims.count(d + 1, rank));
    matrix_rows_ = static_cast<int32_t>(in_dims[d]);
  }
}

void TransposeCompute::Run() {
  auto& param = Param();
  const TensorZent& x = *param.x;
  TensorZent* out = param.output;
  // This path does not look at the precision, so the fatal default below concerns data that really
  // moves.
  if (!moves_data_) {
    out->CopyDataFrom(x);
    return;
  }
  switch (x.precision()) {
    case PrecisionType::kFloat:
      CheckHolds<float>(&x, "transpose X");
      // The matrix routine works on floats; the other types do the general walk even when the flag
      // is set.
      if (use_matrix_transpose_) {
        transpose_mat(x.data<float>(), out->mutable_data<float>(), matrix_batch_, matrix_cols_,
                      matrix_rows_);
      } else {
        transpose_generic<float>(param.axis, x, out);
      }
      break;
    case PrecisionType::kInt8:
      Permute<int8_t>(param.axis, x, out);
      break;
    case PrecisionType::kInt32:
      Permute<int32_t>(param.axis, x, out);
      break;
    case PrecisionType::kInt64:
      Permute<int64_t>(param.axis, x, out);
      break;
    case PrecisionType::kFP64:
      Permute<double>(param.axis, x, out);
      break;
    default:
      LOG(FATAL) << "Not support the dtype: " << static_cast<int>(x.precision());
  }
}

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(transpose_compute) {
  using kernels::arm::Transpose2Compute;
  using kernels::arm::TransposeCompute;
  using kernels::arm::ArmTensor;
  using kernels::arm::RegisterArmKernel;
  // The rows accept any precision because the element type is resolved in Run's switch.
  const KernelBindingType any = ArmTensor(PrecisionType::kAny);
  RegisterArmKernel<TransposeCompute>("transpose", "def", {any, any});
  RegisterArmKernel<Transpose2Compute>("transpose2", "def", {any, any, ArmTensor()});
}

}  // namespace zent
}  // namespace morvik
