// sgemm_prepack: path choice, cache blocking of the columns of B, panel
// packing and the parallel loop over row blocks and column chunks.
#include <omp.h>

#include <cmath>
#include <memory>

#include "backends/arm/math/common/owned_units.h"
#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/gemm/sgemm_tiles.h"
#include "core/device_info.h"
#include "core/target_wrapper.h"

namespace morvik {
namespace zent {
namespace {

using PackB = void (*)(float*, const float*, int, int, int, int, int);
using TileKernel = void (*)(const SgemmTileArgs&);

struct SgemmPath {
  int rows;         // rows per tile
  int nb;           // columns per tile
  bool padded;      // zero-padded panel (else tail-split)
  bool a53_budget;  // 9/10 of the cache
  PackB pack;        // packers shared out over the team
  PackB pack_trans;
  PackB pack_alone;  // packers for one thread's own panel
  PackB pack_trans_alone;
  TileKernel kernel;
};

const SgemmPath kPath4x8 = {4,  8, true, false, pack_b_8_in_team, pack_b_8_trans_in_team,
                            pack_b_8_alone, pack_b_8_trans, sgemm_tile_4x8};
const SgemmPath kPath8x12 = {8,  12, false, false, pack_b_12_in_team, pack_b_12_trans_in_team,
                             pack_b_12_alone, pack_b_12_trans, sgemm_tile_8x12};
// The 8x12 path on a Cortex-A55: the same blocking, panel and values, full
// tiles scheduled for that in-order core.
const SgemmPath kPath8x12A55 = {8,  12, false, false, pack_b_12_in_team, pack_b_12_trans_in_team,
                                pack_b_12_alone, pack_b_12_trans, sgemm_tile_8x12_a55};
const SgemmPath kPath8x12A53 = {8,  12, false, true, pack_b_12_in_team, pack_b_12_trans_in_team,
                                pack_b_12_alone, pack_b_12_trans, sgemm_tile_8x12_a53};
const SgemmPath kPath8x6A35 = {8,  6, true, false, pack_b_6_in_team, pack_b_6_trans_in_team,
                               pack_b_6_alone, pack_b_6_trans, sgemm_tile_8x6_a35};

struct HeapFloats {
  float* data{nullptr};
  ~HeapFloats() { host::free(data); }
};

// The 8x12 tiles of a tuning.
const SgemmPath& Path8x12(CoreTuning tuning) {
  return tuning == CoreTuning::kA55 ? kPath8x12A55 : kPath8x12;
}

// The path of a product of M rows on a core of the tuning: the 4x8 tiles up
// to 4 rows, else the tuning's 8-row tiles. Every path reads the same packed
// A, so a change of core between calls needs no repacking.
const SgemmPath& ChoosePath(int M, CoreTuning tuning) {
  if (M <= 4) return kPath4x8;
  switch (tuning) {
    case CoreTuning::kA53:
      return kPath8x12A53;
    case CoreTuning::kA35:
      return kPath8x6A35;
    default:
      return Path8x12(tuning);
  }
}

void RunPath(const SgemmPath& path, bool is_transB, int M, int N, int K, const float* A_packed,
             const float* B, int ldb, float beta, float* C, int ldc, const float* bias,
             bool is_bias, const FusedActivation& act, Context<TargetType::kARM>* ctx) {
  if (M <= 0 || N <= 0 || K <= 0) return;
  const int64_t llc = DeviceInfo::Global().llc_size();
  const SgemmBlocking blocking =
      sgemm_blocking(sgemm_budget(llc, path.a53_budget), path.rows, path.nb, K, N);
  const int x_block = blocking.x_block;

  // The panel goes to the first llc_size bytes of the workspace. A panel
  // that does not fit there (very large K) takes a heap buffer of this call,
  // so nothing the caller keeps after byte llc_size is overwritten.
  const int widest = x_block < N ? x_block : N;
  const int64_t panel_cols =
      path.padded ? static_cast<int64_t>((widest + path.nb - 1) / path.nb) * path.nb : widest;
  const int64_t panel_bytes = panel_cols * K * static_cast<int64_t>(sizeof(float));
  HeapFloats heap;
  float* panel;
  if (panel_bytes <= llc) {
    panel = ctx->WorkspaceData<float>();
  } else {
    heap.data = static_cast<float*>(host::malloc(static_cast<size_t>(panel_bytes)));
    panel = heap.data;
  }

  SgemmTileArgs base{};
  base.panel = panel;
  base.ldc = ldc;
  base.K = K;
  base.beta = beta;
  base.has_beta = std::fabs(beta) > 1e-8f;
  base.act = MakeActVectors(MakeActCode(act));
  const int row_blocks = (M + path.rows - 1) / path.rows;
  const PackB pack = is_transB ? path.pack_trans : path.pack;
  const PackB pack_alone = is_transB ? path.pack_trans_alone : path.pack_alone;
  const bool private_room = panel_bytes <= llc;

  // Row block i against tiles [tile0, tile1) of the range at col_start, read
  // from `tiles_panel`.
  auto run_unit = [&](const float* tiles_panel, int col_start, int width, int tiles, int i,
                      int tile0, int tile1) {
    const int row0 = i * path.rows;
    SgemmTileArgs t = base;
    t.panel = tiles_panel;
    t.bblocks = tile1 - tile0;
    t.remain = tile1 == tiles ? width - (tiles - 1) * path.nb : path.nb;
    t.a = A_packed + static_cast<int64_t>(row0) * K;
    t.c = C + static_cast<int64_t>(row0) * ldc + col_start + tile0 * path.nb;
    t.rows = M - row0 < path.rows ? M - row0 : path.rows;
    t.bias = is_bias ? bias + row0 : nullptr;
    path.kernel(t);
  };

  // One team for the whole call; per column range, one of two plans
  // (sgemm_panel_plan). Own chunks: the column chunks are claimed as
  // OwnedUnits, and the thread that claims one packs it into a panel of its
  // own and runs every row block on it, so no panel crosses cores and no
  // barrier follows a pack. Shared: the team packs the range's panel (ending
  // with a barrier), then its units (row block x column chunk) are claimed
  // as OwnedUnits. Either way a thread meets the same columns or rows of A
  // from call to call.
  OwnedUnits shared_units(0, 1);
#pragma omp parallel
  {
    const int nthreads = omp_get_num_threads();
    const int tid = omp_get_thread_num();
    for (int col_start = 0; col_start < N; col_start += x_block) {
      const int col_end = col_start + x_block < N ? col_start + x_block : N;
      const int width = col_end - col_start;
      const int tiles = (width + path.nb - 1) / path.nb;
      const SgemmPanelPlan plan =
          sgemm_panel_plan(row_blocks, tiles, path.nb, K, nthreads, private_room ? llc : 0);
      if (plan.kind == SgemmPanelPlan::kOwnChunks) {
        float* own = panel + static_cast<int64_t>(tid) * plan.floats_per_thread;
        if (tid == 0) shared_units.Reset(plan.chunks, nthreads);
#pragma omp barrier
        shared_units.Run([&](int chunk) {
          const int tile0 = static_cast<int>(static_cast<int64_t>(chunk) * tiles / plan.chunks);
          const int tile1 =
              static_cast<int>(static_cast<int64_t>(chunk + 1) * tiles / plan.chunks);
          const int n1 = col_start + tile1 * path.nb < col_end ? col_start + tile1 * path.nb
                                                               : col_end;
          pack_alone(own, B, ldb, 0, K, col_start + tile0 * path.nb, n1);
          for (int i = 0; i < row_blocks; ++i) {
            run_unit(own, col_start, width, tiles, i, tile0, tile1);
          }
        });
      } else {
        const int chunks = plan.chunks;
        // The pack's barrier orders the new shares before every claim.
        if (tid == 0) shared_units.Reset(row_blocks * chunks, nthreads);
        pack(panel, B, ldb, 0, K, col_start, col_end);
        shared_units.Run([&](int u) {
          const int i = u / chunks, chunk = u % chunks;
          const int tile0 = static_cast<int>(static_cast<int64_t>(chunk) * tiles / chunks);
          const int tile1 = static_cast<int>(static_cast<int64_t>(chunk + 1) * tiles / chunks);
          run_unit(panel + static_cast<int64_t>(tile0) * path.nb * K, col_start, width, tiles,
                   i, tile0, tile1);
        });
      }
      // The next range's packs overwrite these panels.
      if (col_end < N) {
#pragma omp barrier
      }
    }
  }
}

}  // namespace

SgemmPanelPlan sgemm_panel_plan(int row_blocks, int tiles, int nb, int K, int threads,
                                int64_t room) {
  SgemmPanelPlan plan{SgemmPanelPlan::kShared, sgemm_column_chunks(row_blocks, tiles, threads), 0};
  const int64_t wanted = 8 * static_cast<int64_t>(threads);
  if (threads <= 1 || row_blocks >= wanted || tiles < 4 * static_cast<int64_t>(threads)) {
    return plan;
  }
  const int chunks = tiles < wanted ? tiles : static_cast<int>(wanted);
  // The threads' panels are a multiple of 16 floats apart.
  const int64_t widest = (tiles + chunks - 1) / chunks;
  const int64_t each = (widest * nb * static_cast<int64_t>(K) + 15) / 16 * 16;
  if (each * threads * static_cast<int64_t>(sizeof(float)) > room) return plan;
  plan.kind = SgemmPanelPlan::kOwnChunks;
  plan.chunks = chunks;
  plan.floats_per_thread = each;
  return plan;
}

int sgemm_column_chunks(int row_blocks, int tiles, int threads) {
  if (threads <= 1 || row_blocks <= 0 || tiles <= 1) return 1;
  const int64_t wanted = 8 * static_cast<int64_t>(threads);
  if (row_blocks >= wanted) return 1;
  const int64_t chunks = (wanted + row_blocks - 1) / row_blocks;
  return chunks < tiles ? static_cast<int>(chunks) : tiles;
}

int64_t sgemm_budget(int64_t llc_size, bool a53) {
  const int64_t llc = llc_size >= 1 ? llc_size : 524288;
  return a53 ? 9 * llc / 10 : llc;
}

SgemmBlocking sgemm_blocking(int64_t budget, int rows, int nb, int K, int N) {
  SgemmBlocking b{};
  const uint64_t a_bytes = static_cast<uint64_t>(rows) * static_cast<uint64_t>(K);
  const uint64_t room = static_cast<uint64_t>(budget) > a_bytes ? static_cast<uint64_t>(budget) - a_bytes : 0;
  const uint64_t q = room / (4 * (static_cast<uint64_t>(K) + rows));
  b.xb0 = q > 0x7fffffffULL ? 0x7fffffff : static_cast<int>(q);
  b.xb1 = b.xb0 / nb * nb;
  if (b.xb1 == 0) {
    b.x_block = nb;
    return b;
  }
  b.x_num = (N + b.xb1 - 1) / b.xb1;
  b.xb2 = (N + b.x_num - 1) / b.x_num;
  const int xb3 = (b.xb2 + nb - 1) / nb * nb;
  b.x_block = xb3 > nb ? xb3 : nb;
  return b;
}

void sgemm_prepack_4x8(bool is_transB, int M, int N, int K, const float* A_packed,
                       const float* B, int ldb, float beta, float* C, int ldc, const float* bias,
                       bool is_bias, const FusedActivation& act, Context<TargetType::kARM>* ctx) {
  RunPath(kPath4x8, is_transB, M, N, K, A_packed, B, ldb, beta, C, ldc, bias, is_bias, act, ctx);
}

void sgemm_prepack_8x12(bool is_transB, int M, int N, int K, const float* A_packed,
                        const float* B, int ldb, float beta, float* C, int ldc, const float* bias,
                        bool is_bias, const FusedActivation& act, Context<TargetType::kARM>* ctx) {
  RunPath(Path8x12(DeviceInfo::tuning()), is_transB, M, N, K, A_packed, B, ldb, beta, C, ldc, bias,
          is_bias, act, ctx);
}

void sgemm_prepack_8x12_a53(bool is_transB, int M, int N, int K, const float* A_packed,
                            const float* B, int ldb, float beta, float* C, int ldc,
                            const float* bias, bool is_bias, const FusedActivation& act,
                            Context<TargetType::kARM>* ctx) {
  RunPath(kPath8x12A53, is_transB, M, N, K, A_packed, B, ldb, beta, C, ldc, bias, is_bias, act,
          ctx);
}

void sgemm_prepack_8x6_a35(bool is_transB, int M, int N, int K, const float* A_packed,
                           const float* B, int ldb, float beta, float* C, int ldc,
                           const float* bias, bool is_bias, const FusedActivation& act,
                           Context<TargetType::kARM>* ctx) {
  RunPath(kPath8x6A35, is_transB, M, N, K, A_packed, B, ldb, beta, C, ldc, bias, is_bias, act,
          ctx);
}

void sgemm_prepack(bool is_transB, int M, int N, int K, const float* A_packed, const float* B,
                   int ldb, float beta, float* C, int ldc, const float* bias, bool is_bias,
                   const FusedActivation& act, Context<TargetType::kARM>* ctx) {
  RunPath(ChoosePath(M, DeviceInfo::tuning()), is_transB, M, N, K, A_packed, B, ldb, beta, C, ldc,
          bias, is_bias, act, ctx);
}

}  // namespace zent
}  // namespace morvik
