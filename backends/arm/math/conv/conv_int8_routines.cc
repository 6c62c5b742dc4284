/*
 * Picks the int8 convolution routine for a run by testing the rows of one constant table in order.
 * Table and enum expand from the same macro list, so a new routine enters through that list, ahead
 * of any more general row that would also hold. The chooser returns the first row that holds,
 * while the name and admission queries look up a single row and ignore its rank.
 */
#include "backends/arm/math/conv/conv_int8_routines.h"

#include "backends/arm/math/winograd/winograd_int8.h"

namespace morvik {
namespace zent {
namespace {

enum Window { kSingleGroup, kAnyWindow };
enum Pads { kZeroPads, kSymmetricPads, kAnyPads };
enum Device { kPlainDevice, kAnyDevice };
enum Tiles { kManyTiles, kFewTiles, kAnyTiles };

struct Row {
  ConvInt8Routine routine;
  const char* name;
  int kernel, stride;
  Window window;
  Pads pads;
  Device device;
  Tiles tiles;
};

constexpr Row kRows[] = {
#define MORVIK_CONV_INT8_ROW(routine, fn, kernel, stride, window, pads, device, tiles) \
  {ConvInt8Routine::routine, #fn, kernel, stride, window, pads, device, tiles},
    MORVIK_CONV_INT8_ROUTINES(MORVIK_CONV_INT8_ROW)
#undef MORVIK_CONV_INT8_ROW
};

const Row& RowOf(ConvInt8Routine routine) {
  for (const Row& row : kRows) {
    if (row.routine == routine) return row;
  }
  // Every enumerator has a row, so only a value cast from outside the enum gets here; it is
  // treated as the last row.
  return kRows[sizeof(kRows) / sizeof(kRows[0]) - 1];
}

bool PadsHold(Pads pads, const ConvInt8Run& r) {
  switch (pads) {
    case kZeroPads:
      return r.pad_top == 0 && r.pad_bottom == 0 && r.pad_left == 0 && r.pad_right == 0;
    case kSymmetricPads:
      return r.pad_top == r.pad_bottom && r.pad_left == r.pad_right;
    case kAnyPads:
      return true;
  }
  return false;
}

bool TilesHold(Tiles tiles, const ConvInt8Run& r) {
  if (tiles == kAnyTiles) return true;
  // Both tile conditions share one test: a tile size of 6 satisfies kManyTiles, any other size
  // kFewTiles.
  return (winograd_int8_tile_size(r.oh, r.ow, r.threads) == 6) == (tiles == kManyTiles);
}

bool Holds(const Row& row, const ConvInt8Run& r) {
  if (row.kernel != 0 && (r.kh != row.kernel || r.kw != row.kernel)) return false;
  if (row.stride != 0 && (r.stride_h != row.stride || r.stride_w != row.stride)) return false;
  if (row.window == kSingleGroup &&
      (r.groups != 1 || r.dilation_h != 1 || r.dilation_w != 1)) {
    return false;
  }
  if (row.device == kPlainDevice && (r.int8_dot || r.has_sve2)) return false;
  // The tile size is computed only once the row's other conditions have passed.
  return PadsHold(row.pads, r) && TilesHold(row.tiles, r);
}

}  // namespace

const char* conv_int8_routine_name(ConvInt8Routine routine) { return RowOf(routine).name; }

bool conv_int8_routine_admits(ConvInt8Routine routine, const ConvInt8Run& run) {
  return Holds(RowOf(routine), run);
}

ConvInt8Routine choose_conv_int8_routine(const ConvInt8Run& run) {
  for (const Row& row : kRows) {
    if (Holds(row, run)) return row.routine;
  }
  // Not reached while the last row leaves all its conditions open.
  return ConvInt8Routine::kGemmIm2col;
}

}  // namespace zent
}  // namespace morvik
