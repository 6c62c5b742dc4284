/*
 * Computes polygon areas, overlaps and suppression directly from vertex coordinates, without
 * tolerances. The suppression asks for the IoU of index pairs, and the IoU takes its intersection
 * from the slab sweep of RefEvenOddArea and its denominator from shoelace areas.
 * RefConvexOverlapArea takes a separate route through half-plane clipping, which needs a convex,
 * counter-clockwise clip polygon. No state is kept between calls.
 */
#include "tools/networks/polygon_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace morvik {
namespace zent {
namespace networks {

namespace {

using Points = std::vector<std::pair<double, double>>;

// The index wraps to close the outline, and fabs makes the winding irrelevant. The unit square
// (0,0), (1,0), (1,1), (0,1) sums 0 + 1 + 1 + 0 = 2, so its area is 1; an empty list gives 0.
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
    // The cross product is positive to the left of a -> b, which is the inside only for a
    // counter-clockwise clip polygon.
    auto side = [&](const std::pair<double, double>& p) {
      return (b.first - a.first) * (p.second - a.second) - (b.second - a.second) * (p.first - a.first);
    };
    Points out;
    for (size_t i = 0; i < subject.size(); ++i) {
      const auto p = subject[i], q = subject[(i + 1) % subject.size()];
      const double sp = side(p), sq = side(q);
      if (sp >= 0) out.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        // The signs differ here, so the divisor is never zero: sp = 1 and sq = -3 put the new
        // vertex at t = 0.25 from p to q.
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
  // Checked before any geometry, because a NaN coordinate would break the ordering that the sorts
  // in RefEvenOddArea depend on.
  for (int k = 0; k < 2 * points; ++k) {
    if (!std::isfinite(a[k]) || !std::isfinite(b[k])) return std::nan("");
  }
  const double area_a = RefPolygonArea(a, points), area_b = RefPolygonArea(b, points);
  const double inter = RefEvenOddArea(RefSetOp::kIntersection, a, points, b, points);
  // Returning early also keeps 0 / 0 out of the division. Two unit squares shifted by half a side
  // give 0.5 / (1 + 1 - 0.5) = 1/3.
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

double RefEvenOddArea(RefSetOp op, const double* a, int a_points, const double* b, int b_points) {
  struct Edge {
    // The strict order keeps the division in Y away from zero.
    double x0, y0, x1, y1;  // x0 < x1
    int polygon;
    double Y(double x) const { return y0 + (y1 - y0) * (x - x0) / (x1 - x0); }
  };
  std::vector<Edge> edges;
  std::vector<double> cuts;
  const double* polygons[2] = {a, b};
  const int points[2] = {a_points, b_points};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < points[k]; ++i) {
      const double* p = polygons[k] + 2 * i;
      const double* q = polygons[k] + 2 * ((i + 1) % points[k]);
      // Recorded before the vertical test, so the ends of vertical edges still become slab
      // borders.
      cuts.push_back(p[0]);
      if (p[0] == q[0]) continue;  // a vertical edge bounds no slab
      if (p[0] < q[0]) {
        edges.push_back({p[0], p[1], q[0], q[1], k});
      } else {
        edges.push_back({q[0], q[1], p[0], p[1], k});
      }
    }
  }
  // Pairs within one polygon are compared too, which is how self-intersections become cuts. Edges
  // that merely meet at lo or hi need none, since those are already vertex positions.
  for (size_t i = 0; i < edges.size(); ++i) {
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const double lo = std::max(edges[i].x0, edges[j].x0);
      const double hi = std::min(edges[i].x1, edges[j].x1);
      if (lo >= hi) continue;
      const double d_lo = edges[i].Y(lo) - edges[j].Y(lo);
      const double d_hi = edges[i].Y(hi) - edges[j].Y(hi);
      if ((d_lo < 0 && d_hi > 0) || (d_lo > 0 && d_hi < 0)) {
        // The gap between two edges is linear in x: with lo = 0, hi = 4, d_lo = -1 and d_hi = 3
        // the cut falls at 0 + 4 * -1 / -4 = 1.
        cuts.push_back(lo + (hi - lo) * d_lo / (d_lo - d_hi));
      }
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  double area = 0;
  for (size_t s = 0; s + 1 < cuts.size(); ++s) {
    const double x0 = cuts[s], x1 = cuts[s + 1], mid = (x0 + x1) / 2;
    struct Crossing {
      double y_mid, y0, y1;
      int polygon;
    };
    std::vector<Crossing> column;
    for (const Edge& e : edges) {
      // Both ends of an edge are cuts, so it spans a slab completely or stays out of it.
      if (e.x0 <= x0 && e.x1 >= x1) column.push_back({e.Y(mid), e.Y(x0), e.Y(x1), e.polygon});
    }
    // Ordered at the middle because edges may meet at a slab's border, where their order would be
    // undecided.
    std::sort(column.begin(), column.end(),
              [](const Crossing& l, const Crossing& r) { return l.y_mid < r.y_mid; });
    bool in[2] = {false, false};
    // Going upwards, each edge flips the parity of its own polygon. For squares [0,2]² and [1,3]²
    // the slab 1..2 meets edges at y = 0, 1, 2, 3, and only the gap 1..2 lies in both, giving an
    // intersection of 1.
    for (size_t k = 0; k + 1 < column.size(); ++k) {
      in[column[k].polygon] = !in[column[k].polygon];
      bool counts = false;
      switch (op) {
        case RefSetOp::kDifference:
          counts = in[0] && !in[1];
          break;
        case RefSetOp::kIntersection:
          counts = in[0] && in[1];
          break;
        case RefSetOp::kExclusiveOr:
          counts = in[0] != in[1];
          break;
        case RefSetOp::kUnion:
          counts = in[0] || in[1];
          break;
      }
      if (counts) {
        const Crossing &lo = column[k], &hi = column[k + 1];
        area += (x1 - x0) * ((hi.y0 - lo.y0) + (hi.y1 - lo.y1)) / 2;
      }
    }
  }
  return area;
}

}  // namespace networks
}  // namespace zent
}  // namespace morvik
