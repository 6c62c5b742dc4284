#include "tools/networks/polygon_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace morvik {
namespace zent {
namespace networks {

namespace {

using Points = std::vector<std::pair<double, double>>;

double Area(const Points& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    s += a.first * b.second - b.first * a.second;
  }
  return std::fabs(s) / 2;
}

Points ToPoints(const double* p, int points) {
  Points r;
  for (int i = 0; i < points; ++i) r.emplace_back(p[2 * i], p[2 * i + 1]);
  return r;
}

// `subject` clipped by the half-planes left of every edge of `clip`.
Points Clip(Points subject, const Points& clip) {
  for (size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
    const auto a = clip[e], b = clip[(e + 1) % clip.size()];
    auto side = [&](const std::pair<double, double>& p) {
      return (b.first - a.first) * (p.second - a.second) - (b.second - a.second) * (p.first - a.first);
    };
    Points out;
    for (size_t i = 0; i < subject.size(); ++i) {
      const auto p = subject[i], q = subject[(i + 1) % subject.size()];
      const double sp = side(p), sq = side(q);
      if (sp >= 0) out.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        const double t = sp / (sp - sq);
        out.emplace_back(p.first + t * (q.first - p.first), p.second + t * (q.second - p.second));
      }
    }
    subject = std::move(out);
  }
  return subject;
}

}  // namespace

double RefPolygonArea(const double* p, int points) { return Area(ToPoints(p, points)); }

double RefPolygonIoU(const double* a, const double* b, int points) {
  for (int k = 0; k < 2 * points; ++k) {
    if (!std::isfinite(a[k]) || !std::isfinite(b[k])) return std::nan("");
  }
  const double area_a = RefPolygonArea(a, points), area_b = RefPolygonArea(b, points);
  const double inter = RefConvexOverlapArea(a, b, points);
  if (area_a == 0 || area_b == 0 || inter == 0) return 0;
  return inter / (area_a + area_b - inter);
}

std::vector<int> RefGreedyPolygonNms(const double* polygons, int points, const double* scores,
                                     int n, double score_threshold, double nms_threshold,
                                     double eta, int top_k, Margin* margin) {
  return RefGreedySuppression(
      scores, n, score_threshold, nms_threshold, eta, top_k,
      [&](int i, int k) {
        return RefPolygonIoU(polygons + i * 2 * points, polygons + k * 2 * points, points);
      },
      margin);
}

double RefConvexOverlapArea(const double* a, const double* b, int points) {
  return Area(Clip(ToPoints(a, points), ToPoints(b, points)));
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
