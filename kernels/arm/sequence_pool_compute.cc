/*
 * Reduces each sequence of the last LoD level of X to one output row with the pooling routine that
 * pool_type names. Run checks the LoD, the sizes and the type name before it touches Out, picks a
 * buffer for the positions that MAX and MIN report, and dispatches. It finishes by giving Out a
 * one-level LoD, so that pooling a two-level input leaves the outer grouping usable for a further
 * pooling.
 */
#include "kernels/arm/sequence_pool_compute.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "backends/arm/math/sequence/sequence_pooling.h"
#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

void SequencePoolCompute::Run() {
  operators::SequencePoolParam& param = Param();
  const TensorZent* x = param.X;
  const LoD& lod = x->lod();
  CHECK(!lod.empty()) << "sequence_pool: X has no LoD";
  CHECK_LE(lod.size(), 2u) << "sequence_pool: X has more than two LoD levels";
  CHECK(!x->dims().empty()) << "sequence_pool: X has rank 0";
  const int64_t rows = x->dims()[0];
  CheckLoD(lod, rows, LoDRows::kAtMost, "X");
  CheckHolds<float>(x, "sequence_pool X");

  // The last level holds row offsets, so it defines what is pooled. It is copied, and so stays
  // intact whatever happens to the LoD of X while Out is written.
  const std::vector<uint64_t> level = lod.back();
  const int64_t seqs = static_cast<int64_t>(level.size()) - 1;
  CHECK_LE(seqs, int64_t{std::numeric_limits<int>::max()}) << "sequence_pool: too many sequences";
  // An X without rows gives width 0, and Out must then be empty too.
  const int64_t width = rows == 0 ? 0 : x->numel() / rows;
  CHECK_EQ(param.Out->numel(), seqs * width)
      << "sequence_pool: Out " << param.Out->dims() << " is not one row per sequence";

  const std::string& type = param.pool_type;
  const bool indexed = type == "MAX" || type == "MIN";
  // The dispatch below ends in a plain else for LAST, so a new type has to be added both here and
  // there, or it would be pooled as LAST.
  if (!indexed && type != "SUM" && type != "AVERAGE" && type != "SQRT" && type != "FIRST" &&
      type != "LAST") {
    LOG(FATAL) << " UNKNOWN sequence pool type" << type;
  }
  const float* in = x->data<float>();
  float* out = param.Out->mutable_data<float>();
  const float pad = param.pad_value;
  std::vector<int64_t> own_index;
  int64_t* index = nullptr;
  if (param.MaxIndex != nullptr) {
    CHECK_EQ(param.MaxIndex->numel(), seqs * width)
        << "sequence_pool: MaxIndex " << param.MaxIndex->dims() << " is not shaped as Out";
    index = param.MaxIndex->mutable_data<int64_t>();
  } else if (indexed) {
    // The MAX and MIN routines take an index pointer, so scratch space stands in when no MaxIndex
    // is bound. The vector is declared outside this block because it must outlive the call.
    own_index.resize(static_cast<size_t>(seqs * width));
    index = own_index.data();
  }
  if (type == "SUM") {
    math::seq_pool_sum<float>(in, out, level, width, pad);
  } else if (type == "AVERAGE") {
    math::seq_pool_average<float>(in, out, level, width, pad);
  } else if (type == "SQRT") {
    math::seq_pool_sqrt<float>(in, out, level, width, pad);
  } else if (type == "MAX") {
    math::seq_pool_max<float>(in, out, index, level, width, pad);
  } else if (type == "MIN") {
    math::seq_pool_min<float>(in, out, index, level, width, pad);
  } else if (type == "FIRST") {
    math::seq_pool_first<float>(in, out, level, width, pad);
  } else {
    math::seq_pool_last<float>(in, out, level, width, pad);
  }

  std::vector<uint64_t> out_level;
  // Outer offsets count inner sequences, which are now the rows of Out, so they carry over as they
  // are: {{0, 2, 3}, {0, 4, 5, 9}} pools to 3 rows grouped as {0, 2, 3}. With one level, 3
  // sequences give {0, 1, 2, 3}, each row a sequence of its own.
  if (lod.size() == 2) {
    out_level = lod[0];
  } else {
    for (int64_t i = 0; i <= seqs; ++i) out_level.push_back(static_cast<uint64_t>(i));
  }
  param.Out->set_lod({out_level});
}

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(sequence_pool_compute) {
  using kernels::arm::ArmTensor;
  kernels::arm::RegisterArmKernel<kernels::arm::SequencePoolCompute>(
      "sequence_pool", "def", {ArmTensor(), ArmTensor(), ArmTensor(PrecisionType::kInt64)});
}

}  // namespace zent
}  // namespace morvik
