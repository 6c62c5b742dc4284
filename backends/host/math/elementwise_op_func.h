// Shape logic of general element-wise broadcasting: X and Y are aligned to
// Out's rank, the pair is classified, and Out is cut into batches, runs of
// consecutive output elements along which each operand either advances one
// element at a time or stays on one element.
//
//   ElementwiseBatchArg<float> arg = make_elementwise_batch_arg<float>(x, y, out, axis);
//   for (int64_t i = 0; i < arg.BatchNum(); ++i) {
//     const float* xb = arg.XBatchStart(i);   // advances unless kXConstantRun
//     const float* yb = arg.YBatchStart(i);   // advances unless kYConstantRun
//     float* zb = arg.ZBatchStart(i);         // run_length elements
//   }
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

enum class BroadcastType : int32_t {
  kUnknown = 0,
  // Some aligned extents differ and neither is 1.
  kIncompatible = 1,
  kSameDims = 2,
  // At the innermost axis where x and y are not both 1, y is 1: y stays on
  // one element along a batch while x advances.
  kYConstantRun = 3,
  // There x is 1: x stays, y advances.
  kXConstantRun = 4,
  // There both extents are equal: both advance.
  kBothContiguousRun = 5,
};

// Row-major strides of `dims` (the innermost is 1).
inline std::vector<int64_t> RowMajorStrides(const std::vector<int64_t>& dims) {
  std::vector<int64_t> strides(dims.size(), 1);
  for (int i = static_cast<int>(dims.size()) - 2; i >= 0; --i) {
    strides[i] = dims[i + 1] * strides[i + 1];
  }
  return strides;
}

// X's and Y's dims as vectors of Out's rank r, filled with 1: with axis -1
// both right-aligned; otherwise the operand of rank r keeps its dims and the
// other is placed at [axis, axis + rank). An operand larger than Out, or an
// axis that does not fit the placed operand into Out, is fatal.
inline void fix_x_y_dims(const TensorZent* x, const TensorZent* y, const TensorZent* out, int axis,
                         std::vector<int64_t>* x_dims, std::vector<int64_t>* y_dims) {
  const std::vector<int64_t>& xd = x->dims().data();
  const std::vector<int64_t>& yd = y->dims().data();
  const int64_t r = static_cast<int64_t>(out->dims().size());
  const int64_t rx = static_cast<int64_t>(xd.size());
  const int64_t ry = static_cast<int64_t>(yd.size());
  x_dims->assign(r, 1);
  y_dims->assign(r, 1);
  // Places `src` at [begin, begin + rank) of `dst`.
  auto place = [r](const std::vector<int64_t>& src, int64_t begin, std::vector<int64_t>* dst) {
    const int64_t rank = static_cast<int64_t>(src.size());
    CHECK(begin >= 0 && begin + rank <= r)
        << "a rank " << rank << " operand does not fit at axis " << begin << " of rank " << r;
    for (int64_t i = 0; i < rank; ++i) (*dst)[begin + i] = src[i];
  };
  if (axis == -1) {
    place(xd, r - rx, x_dims);
    place(yd, r - ry, y_dims);
  } else if (rx == r) {
    *x_dims = xd;
    place(yd, axis, y_dims);
  } else if (ry == r) {
    VLOG(4) << "Arguments broke API reference, for X.dims().size() is smaller and axis is set";
    *y_dims = yd;
    place(xd, axis, x_dims);
  } else {
    LOG(FATAL) << "X/Y and OUT dim size mismatch";
  }
}

// The class of an aligned pair over its first dim_size entries.
inline BroadcastType get_broadcast_type(const int64_t* x_dims, const int64_t* y_dims,
                                        const int64_t* z_dims, int dim_size) {
  bool same = true;
  for (int i = 0; i < dim_size; ++i) {
    if (x_dims[i] != y_dims[i]) same = false;
  }
  if (same) return BroadcastType::kSameDims;
  for (int i = 0; i < dim_size; ++i) {
    if (x_dims[i] != 1 && y_dims[i] != 1 && x_dims[i] != y_dims[i]) {
      return BroadcastType::kIncompatible;
    }
  }
  int i = dim_size - 1;
  for (; i >= 0 && x_dims[i] == 1 && y_dims[i] == 1; --i) {
    if (z_dims[i] != 1) LOG(FATAL) << "Unsupported broadcast type detected.";
  }
  // Not identical, so some axis has an extent other than 1.
  if (x_dims[i] == y_dims[i]) return BroadcastType::kBothContiguousRun;
  if (x_dims[i] == 1) return BroadcastType::kXConstantRun;
  return BroadcastType::kYConstantRun;
}

template <typename T>
struct ElementwiseBatchArg {
  const T* x_data{nullptr};
  const T* y_data{nullptr};
  T* z_data{nullptr};
  int64_t z_num{0};
  int32_t dim_size{0};
  int64_t run_length{0};
  BroadcastType broadcast_type{BroadcastType::kUnknown};
  // Strides of the aligned dims, 0 where that operand's extent is 1.
  std::vector<int64_t> x_bcast_strides;
  std::vector<int64_t> y_bcast_strides;
  std::vector<int64_t> z_strides;
  // Row-major strides of Out, to split a flat output index.
  std::vector<int64_t> element_strides;

  // Fills every field; type kUnknown has it computed.
  void Update(const T* x, const T* y, T* z, const int64_t* x_dims, const int64_t* y_dims,
              const int64_t* z_dims, const int64_t* x_strides, const int64_t* y_strides,
              const int64_t* z_strides_in, int dims, BroadcastType type) {
    if (type == BroadcastType::kUnknown) {
      VLOG(4) << "No broadcast type input";
      type = get_broadcast_type(x_dims, y_dims, z_dims, dims);
    }
    if (type == BroadcastType::kUnknown || type == BroadcastType::kIncompatible) {
      LOG(FATAL) << "Wrong broadcast type";
    }
    if (type == BroadcastType::kSameDims) {
      VLOG(4) << "Same dim detected";
      type = BroadcastType::kBothContiguousRun;
    }
    if (dims > 0 && (x_strides[dims - 1] != 1 || y_strides[dims - 1] != 1 ||
                     z_strides_in[dims - 1] != 1)) {
      LOG(FATAL) << "data are not stored continuously";
    }
    const std::vector<int64_t> zd(z_dims, z_dims + dims);
    element_strides = RowMajorStrides(zd);
    z_num = 1;
    for (int64_t e : zd) z_num *= e;
    x_bcast_strides.assign(x_strides, x_strides + dims);
    y_bcast_strides.assign(y_strides, y_strides + dims);
    for (int i = 0; i < dims; ++i) {
      if (x_dims[i] == 1) x_bcast_strides[i] = 0;
      if (y_dims[i] == 1) y_bcast_strides[i] = 0;
    }
    z_strides.assign(z_strides_in, z_strides_in + dims);
    const bool x_moves = type != BroadcastType::kXConstantRun;
    const bool y_moves = type != BroadcastType::kYConstantRun;
    auto contiguous = [](const int64_t* d, const int64_t* s, int i) {
      return s[i] == d[i + 1] * s[i + 1];
    };
    run_length = dims > 0 ? z_dims[dims - 1] : 1;
    for (int i = dims - 2; i >= 0; --i) {
      bool grows;
      switch (type) {
        case BroadcastType::kYConstantRun:
          grows = y_dims[i] == 1;
          break;
        case BroadcastType::kXConstantRun:
          grows = x_dims[i] == 1;
          break;
        default:
          grows = x_dims[i] == y_dims[i];
          break;
      }
      grows = grows && (!x_moves || contiguous(x_dims, x_strides, i)) &&
              (!y_moves || contiguous(y_dims, y_strides, i)) &&
              contiguous(z_dims, z_strides_in, i);
      if (!grows) break;
      run_length *= z_dims[i];
    }
    x_data = x;
    y_data = y;
    z_data = z;
    dim_size = dims;
    broadcast_type = type;
  }

  int64_t BatchNum() const { return run_length == 0 ? 0 : z_num / run_length; }
  const T* XBatchStart(int64_t i) const { return x_data + Offset(i, x_bcast_strides); }
  const T* YBatchStart(int64_t i) const { return y_data + Offset(i, y_bcast_strides); }
  T* ZBatchStart(int64_t i) const { return z_data + Offset(i, z_strides); }

 private:
  int64_t Offset(int64_t i, const std::vector<int64_t>& strides) const {
    int64_t e = i * run_length;
    int64_t offset = 0;
    for (int j = 0; j < dim_size; ++j) {
      offset += strides[j] * (e / element_strides[j]);
      e %= element_strides[j];
    }
    return offset;
  }
};

// The batch description of Out = X op Y; obtains Out's storage.
template <typename T>
ElementwiseBatchArg<T> make_elementwise_batch_arg(const TensorZent* x, const TensorZent* y,
                                                  TensorZent* out, int axis) {
  std::vector<int64_t> x_dims, y_dims;
  fix_x_y_dims(x, y, out, axis, &x_dims, &y_dims);
  const std::vector<int64_t>& z_dims = out->dims().data();
  const std::vector<int64_t> x_strides = RowMajorStrides(x_dims);
  const std::vector<int64_t> y_strides = RowMajorStrides(y_dims);
  const std::vector<int64_t> z_strides = RowMajorStrides(z_dims);
  ElementwiseBatchArg<T> arg;
  T* z = out->mutable_data<T>();
  arg.Update(x->data<T>(), y->data<T>(), z, x_dims.data(), y_dims.data(), z_dims.data(),
             x_strides.data(), y_strides.data(), z_strides.data(),
             static_cast<int>(z_dims.size()), BroadcastType::kUnknown);
  // The batches address X and Y through Out's indices: an Out extent other
  // than the broadcast one would read past them.
  for (size_t i = 0; i < z_dims.size(); ++i) {
    const int64_t broadcast = x_dims[i] == 1 ? y_dims[i] : x_dims[i];
    CHECK_EQ(z_dims[i], broadcast) << "Out's extent " << i << " is not the broadcast of "
                                   << x->dims() << " and " << y->dims();
  }
  return arg;
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
