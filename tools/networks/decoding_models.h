// Models of the embedding lookups and the beam-search decoding operators,
// written with the model writer for the end-to-end tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace networks {

// gather_tree of fed int64 ids and parents [max_time, batch, beam]; one_hot
// of fed int64 labels [N, 1] with the depth fed (int32 [1]).
std::string GatherTreeModel();

// lookup_table (padding id kPadding), lookup_table_v2 and
// lookup_table_dequant (8-bit codes, kCodes per row) of fed int64 ids
// [N, 1] over the tables Table() [kRows, kWidth] and QuantisedTable()
// [kRows, kQuantWidth].
namespace lookup_table_model {
constexpr int64_t kRows = 6, kWidth = 5, kQuantWidth = 4, kCodes = 4 * (kQuantWidth - 2);
constexpr int64_t kPadding = 2;
std::vector<float> Table();
// Code j of row r of the quantised table.
uint8_t Code(int64_t r, int64_t j);
std::vector<float> QuantisedTable();
std::string ModelBytes();
}  // namespace lookup_table_model

// A while loop of kSteps beam_search steps over bigram tables, the ids and
// scores carried in tensor arrays from the fed start ids and scores (two
// LoD levels), then beam_search_decode.
namespace beam_decoding_model {
constexpr int64_t kVocab = 6;
constexpr int32_t kBeam = 2, kEnd = 1, kSteps = 3;

struct Tables {
  std::vector<float> probs;  // [kVocab, kVocab]: from word u, candidate d
  std::vector<float> ids;    // the id of candidate d after word u
};

// Random tie-free tables.
Tables RandomTables(uint32_t seed);
std::string ModelBytes(const Tables& t);
}  // namespace beam_decoding_model

}  // namespace networks
}  // namespace zent
}  // namespace morvik
