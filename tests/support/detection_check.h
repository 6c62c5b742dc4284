// Detections fetched through the public predictor compared with the
// double-precision reference: the same shape, LoD and labels, scores and
// boxes within a relative tolerance (an absolute floor of 1e-2 x it for
// values near zero). Rows are [label, score, 4 box values].
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/morvik_api.h"
#include "tests/support/network_reference.h"

namespace morvik {
namespace zent {
namespace test {

struct Detections {
  std::vector<int64_t> shape;
  std::vector<float> rows;
  std::vector<std::vector<uint64_t>> lod;
};

// Writes input i of the predictor from `t`, as T.
template <typename T>
void FeedInput(zent_api_dranex::MorvikPredictor* p, int i, const RefTensor& t) {
  std::unique_ptr<zent_api_dranex::Tensor> in = p->GetInput(i);
  in->Resize(t.shape);
  T* d = in->mutable_data<T>();
  for (size_t k = 0; k < t.data.size(); ++k) d[k] = static_cast<T>(t.data[k]);
}

// Output 0 of the predictor after its run.
inline Detections FetchDetections(const zent_api_dranex::MorvikPredictor& p) {
  std::unique_ptr<const zent_api_dranex::Tensor> out = p.GetOutput(0);
  Detections r{out->shape(), {}, out->lod()};
  int64_t n = 1;
  for (int64_t e : r.shape) n *= e;
  r.rows.assign(out->data<float>(), out->data<float>() + n);
  return r;
}

inline void ExpectSameDetections(const Detections& got, const RefTensor& want,
                                 const std::string& what, double rel_tol) {
  ASSERT_EQ(got.shape, want.shape) << what;
  ASSERT_EQ(got.lod, want.lod) << what;
  size_t bad = 0;
  for (size_t r = 0; r * 6 < want.data.size(); ++r) {
    EXPECT_EQ(got.rows[r * 6], want.data[r * 6]) << what << ": label of row " << r;
    for (int k = 1; k < 6; ++k) {
      const double w = want.data[r * 6 + k], g = got.rows[r * 6 + k];
      if (!(std::abs(g - w) <= rel_tol * std::max(std::abs(w), 1e-2))) ++bad;
    }
  }
  EXPECT_EQ(bad, 0u) << what;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
