/*
 * Converts between corner boxes and centre-size offsets relative to prior boxes. Run settles where
 * the variances come from, sizes the output as rows by columns of boxes and then takes one of two
 * paths. Encoding writes raw offsets for each pair of target and prior and divides them by the
 * variances in a second pass, while decoding handles one box at a time and applies the variances
 * inside DecodeOne.
 */
#include "kernels/host/box_coder_host_compute.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "operators/box_coder_op.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

using operators::BoxVarianceSource;

// Writes the centre distance in prior sizes and the log of the size ratio. With e = 0, prior {0,
// 0, 10, 10} and target {5, 5, 15, 25} give 0.5, 1, log 1 = 0 and log 2. The target's centre is
// (t[0] + t[2]) / 2 whatever e is, while the prior's is p[0] + pw / 2.
void Encode(const float* target, const float* prior, int64_t n, int64_t m, float e, float* out) {
  for (int64_t i = 0; i < n; ++i) {
    const float* t = target + i * 4;
    for (int64_t j = 0; j < m; ++j) {
      const float* p = prior + j * 4;
      float* o = out + (i * m + j) * 4;
      const float pw = (p[2] - p[0]) + e, ph = (p[3] - p[1]) + e;
      const float tw = (t[2] + e) - t[0], th = (t[3] + e) - t[1];
      o[0] = std::fma(0.5f, (t[2] - pw) + t[0], -p[0]) / pw;
      o[1] = std::fma(0.5f, (t[3] - ph) + t[1], -p[1]) / ph;
      o[2] = logf(std::fabs(tw / pw));
      o[3] = logf(std::fabs(th / ph));
    }
  }
}

// One box: offsets t against prior p with variances v, or none.
void DecodeOne(const float* t, const float* p, const float* v, float e, float* o) {
  // Undoes Encode: for a prior from 0 to 10 and offsets 0.5 and 0, the centre is 10 * (0.5 + 0.5)
  // = 10 and the half width 5, so the box runs from 5 to 15.
  const float pw = (p[2] - p[0]) + e, ph = (p[3] - p[1]) + e;
  if (v != nullptr) {
    const float cx = std::fma(pw, std::fma(v[0], t[0], 0.5f), p[0]);
    const float cy = std::fma(ph, std::fma(v[1], t[1], 0.5f), p[1]);
    const float hw = pw * (0.5f * expf(v[2] * t[2]));
    const float hh = ph * (0.5f * expf(v[3] * t[3]));
    o[0] = cx - hw, o[1] = cy - hh, o[2] = (hw - e) + cx, o[3] = (hh - e) + cy;
  } else {
    const float cx = std::fma(pw, t[0] + 0.5f, p[0]);
    const float cy = std::fma(ph, t[1] + 0.5f, p[1]);
    const float hw = pw * (0.5f * expf(t[2])), hh = ph * (0.5f * expf(t[3]));
    // The far corners add the same terms as in the branch above but in another order; float
    // addition is not associative, so merging the two can change the last bits.
    o[0] = cx - hw, o[1] = cy - hh, o[2] = (cx - e) + hw, o[3] = (cy - e) + hh;
  }
}

}  // namespace

void BoxCoderCompute::Run() {
  operators::BoxCoderParam& param = Param();
  const std::vector<float> variance = param.variance;
  const std::string code_type = param.code_type;
  const BoxVarianceSource source = operators::CheckBoxCoderVariance(param);
  const DDim& prior_dims = param.prior_box->dims();
  const DDim& target_dims = param.target_box->dims();
  const bool decode = code_type == "decode_center_size";
  const int64_t rows = target_dims[0];
  // Decoding takes its columns from the target, which already has a box per row and column;
  // encoding pairs each target with every prior.
  const int64_t cols = decode ? target_dims[1] : prior_dims[0];
  const int64_t len = prior_dims[1];
  param.proposals->Resize({rows, cols, len});
  float* out = param.proposals->mutable_data<float>();
  const float* target = param.target_box->data<float>();
  const float* prior = param.prior_box->data<float>();
  const float* var_rows =
      source == BoxVarianceSource::kTensor ? param.prior_box_var->data<float>() : nullptr;
  // Without normalization the end coordinate counts as part of the box, so 0 to 9 is 10 wide.
  const float e = param.box_normalized ? 0.0f : 1.0f;

  if (code_type == "encode_center_size") {
    Encode(target, prior, rows, cols, e, out);
    if (source == BoxVarianceSource::kNone) return;
    for (int64_t i = 0; i < rows; ++i) {
      for (int64_t j = 0; j < cols; ++j) {
        // A variance tensor has a row per prior, so j selects it; the list is one set of four
        // shared by the priors.
        const float* v = var_rows != nullptr ? var_rows + j * 4 : variance.data();
        float* o = out + (i * cols + j) * 4;
        for (int k = 0; k < 4; ++k) o[k] = o[k] / v[k];
      }
    }
  } else if (decode) {
    // This one stride steps through target, priors, variance rows and output alike, so their last
    // extents have to agree.
    const int64_t stride = target_dims[2];
    for (int64_t i = 0; i < rows; ++i) {
      for (int64_t j = 0; j < cols; ++j) {
        const int64_t p = param.axis == 0 ? j : i;
        const float* v = source == BoxVarianceSource::kTensor ? var_rows + p * stride
                         : source == BoxVarianceSource::kList ? variance.data()
                                                              : nullptr;
        const int64_t at = (i * cols + j) * stride;
        DecodeOne(target + at, prior + p * stride, v, e, out + at);
      }
    }
  }
}

}  // namespace host
}  // namespace kernels

}  // namespace zent
}  // namespace morvik
