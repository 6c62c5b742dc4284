#include "backends/host/math/beam_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/host/math/sequence_padding.h"
#include "core/lod_check.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

namespace {

// Whether `a` goes ahead of `b` in a top list: a higher score, an equal
// score from a later row, or a NaN on either side.
bool Ahead(const BeamItem& a, const BeamItem& b) {
  if (std::isnan(a.score) || std::isnan(b.score)) return true;
  return a.score > b.score || (a.score == b.score && a.offset > b.offset);
}

// The best `capacity` items offered; storage for at most `offers` of them
// (the beam size is an attribute and may exceed what the data can fill).
class TopList {
 public:
  TopList(size_t capacity, uint64_t offers) : capacity_(capacity) {
    items_.reserve(static_cast<size_t>(std::min<uint64_t>(capacity, offers)));
  }

  void Offer(const BeamItem& item) {
    size_t pos;
    if (items_.size() < capacity_) {
      pos = items_.size();
      items_.push_back(item);
    } else {
      // An item that would not go ahead of the last one is refused, and so
      // is a NaN on either side: !(a >= b) holds for a < b and for NaNs.
      const BeamItem& last = items_.back();
      if (!(item.score >= last.score)) return;
      if (item.score == last.score && item.offset < last.offset) return;
      pos = capacity_ - 1;
      items_[pos] = item;
    }
    while (pos > 0 && Ahead(item, items_[pos - 1])) {
      items_[pos] = items_[pos - 1];
      --pos;
    }
    items_[pos] = item;
  }

  // Whether Offer would refuse an item of this score without looking at
  // the rest of it (the list is full and the score does not reach the last
  // one's, NaNs included).
  bool Refuses(float score) const {
    return items_.size() == capacity_ && !(score >= items_.back().score);
  }

  const std::vector<BeamItem>& items() const { return items_; }

 private:
  size_t capacity_;
  std::vector<BeamItem> items_;
};

}  // namespace

void beam_search(const TensorZent* pre_ids, const TensorZent* pre_scores, const TensorZent* ids,
                 const TensorZent* scores, TensorZent* selected_ids, TensorZent* selected_scores,
                 TensorZent* parent_idx, int32_t level, int32_t beam_size, int32_t end_id,
                 bool is_accumulated) {
  CHECK_GE(beam_size, 1) << "beam_search: beam_size must be at least 1";
  CHECK_GE(scores->dims().size(), 1UL) << "beam_search: scores needs a row extent";
  const int64_t rows = scores->dims()[0];
  const int64_t width = scores->dims().size() == 1 ? 1 : scores->dims().Slice(1, static_cast<int>(scores->dims().size())).Product();
  CHECK_GE(pre_ids->numel(), rows) << "beam_search: pre_ids needs one value per row of scores";
  CHECK_GE(pre_scores->numel(), rows)
      << "beam_search: pre_scores needs one value per row of scores";
  if (ids != nullptr) {
    CHECK_GE(ids->numel(), scores->numel()) << "beam_search: ids needs one id per score";
  }
  const LoD& lod = scores->lod();
  CHECK(level >= 0 && static_cast<size_t>(level) < lod.size())
      << "beam_search: level " << level << " lies beyond the " << lod.size()
      << " levels of the LoD of scores";
  CheckLoD(lod, rows, LoDRows::kAtMost, "scores");
  const std::vector<uint64_t> high = ToAbsoluteOffsets(lod)[static_cast<size_t>(level)];

  const int64_t* pre_id = pre_ids->data<int64_t>();
  const float* pre_score = pre_scores->data<float>();
  const int64_t* cand_id = ids == nullptr ? nullptr : ids->data<int64_t>();
  const float* cand_score = scores->data<float>();
  const int64_t end = end_id;
  const size_t sources = high.size() - 1;

  // Selection, then each source's items grouped by the row they extend.
  std::vector<std::vector<BeamItem>> by_row(high.back());
  for (size_t s = 0; s < sources; ++s) {
    // Each row offers one item when its prefix ended, else `width` items.
    const uint64_t offers =
        (high[s + 1] - high[s]) * static_cast<uint64_t>(std::max<int64_t>(width, 1));
    TopList top(static_cast<size_t>(beam_size), offers);
    for (uint64_t r = high[s]; r < high[s + 1]; ++r) {
      if (pre_id[r] == end) {
        top.Offer({r, end, pre_score[r]});
        continue;
      }
      const int64_t base = static_cast<int64_t>(r) * width;
      for (int64_t d = 0; d < width; ++d) {
        const float p = cand_score[base + d];
        const float score = is_accumulated ? p : std::log(p) + pre_score[r];
        if (top.Refuses(score)) continue;
        top.Offer({r, cand_id == nullptr ? d : cand_id[base + d], score});
      }
    }
    for (const BeamItem& item : top.items()) by_row[item.offset].push_back(item);
  }

  // A source whose items all continue ended prefixes is finished.
  for (size_t s = 0; s < sources; ++s) {
    bool finished = true;
    for (uint64_t r = high[s]; r < high[s + 1] && finished; ++r) {
      for (const BeamItem& item : by_row[r]) {
        if (item.id != end || pre_id[item.offset] != end) {
          finished = false;
          break;
        }
      }
    }
    if (!finished) continue;
    for (uint64_t r = high[s]; r < high[s + 1]; ++r) by_row[r].clear();
  }

  int32_t n = 0;
  for (const std::vector<BeamItem>& items : by_row) n += static_cast<int32_t>(items.size());
  selected_ids->Resize({n, 1});
  selected_scores->Resize({n, 1});
  int64_t* out_id = selected_ids->mutable_data<int64_t>();
  float* out_score = selected_scores->mutable_data<float>();
  int32_t* out_parent = nullptr;
  if (parent_idx != nullptr) {
    parent_idx->Resize({n});
    out_parent = parent_idx->mutable_data<int32_t>();
  }
  std::vector<uint64_t> starts;
  starts.reserve(by_row.size() + 1);
  int64_t k = 0;
  for (size_t r = 0; r < by_row.size(); ++r) {
    starts.push_back(static_cast<uint64_t>(k));
    for (const BeamItem& item : by_row[r]) {
      out_id[k] = item.id;
      out_score[k] = item.score;
      if (out_parent != nullptr) out_parent[k] = static_cast<int32_t>(r);
      ++k;
    }
  }
  starts.push_back(static_cast<uint64_t>(k));
  const LoD out_lod = {high, starts};
  selected_ids->set_lod(out_lod);
  selected_scores->set_lod(out_lod);
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
