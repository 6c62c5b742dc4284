// The polygon clipper: the worked cases (vertex lists, vertex counts, hole
// flags and areas of the four operations, disjoint and touching inputs, the
// subject as the result), random convex quadrilaterals, whose
// intersection area is the plain Sutherland-Hodgman clip of the tooling and whose
// union, difference and exclusive-or areas follow from it, and degenerate
// quadrilaterals (self-intersecting, repeated and collinear vertices, shared
// and touching edges, crossings of three edges at one point, heights a unit
// in the last place apart) against the even-odd slab areas of the tooling.
#include "backends/host/math/gpc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/target_wrapper.h"
#include "tests/support/degenerate_quads.h"
#include "tools/networks/polygon_reference.h"

namespace morvik {
namespace zent {
namespace {

using host::math::gpc_contour;
using host::math::gpc_op;
using host::math::gpc_polygon;
using host::math::gpc_polygon_clip;
using host::math::gpc_release_polygon;
using host::math::gpc_vertex;
using Points = std::vector<gpc_vertex>;

// One outer contour, its tables from the host allocation.
gpc_polygon Polygon(const Points& pts) {
  gpc_polygon p;
  p.num_contours = 1;
  p.hole = static_cast<int*>(host::malloc(sizeof(int)));
  p.hole[0] = 0;
  p.contour = static_cast<gpc_contour*>(host::malloc(sizeof(gpc_contour)));
  p.contour[0].num_vertices = static_cast<int>(pts.size());
  p.contour[0].vertex = static_cast<gpc_vertex*>(host::malloc(sizeof(gpc_vertex) * pts.size()));
  for (size_t i = 0; i < pts.size(); ++i) p.contour[0].vertex[i] = pts[i];
  return p;
}

Points Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double Shoelace(const gpc_contour& c) {
  double s = 0;
  for (int i = 0; i < c.num_vertices; ++i) {
    const gpc_vertex& a = c.vertex[i];
    const gpc_vertex& b = c.vertex[(i + 1) % c.num_vertices];
    s += a.x * b.y - b.x * a.y;
  }
  return std::fabs(s) / 2;
}

// Outer areas minus hole areas.
double Area(const gpc_polygon& p) {
  double a = 0;
  for (int c = 0; c < p.num_contours; ++c) a += (p.hole[c] ? -1 : 1) * Shoelace(p.contour[c]);
  return a;
}

struct Result {
  gpc_polygon r;
  Result(gpc_op op, const Points& subject, const Points& clip) {
    gpc_polygon s = Polygon(subject), c = Polygon(clip);
    gpc_polygon_clip(op, &s, &c, &r);
    EXPECT_EQ(s.contour[0].num_vertices, static_cast<int>(subject.size()));
    EXPECT_EQ(c.contour[0].num_vertices, static_cast<int>(clip.size()));
    gpc_release_polygon(&s);
    gpc_release_polygon(&c);
  }
  ~Result() { gpc_release_polygon(&r); }
};

struct OpCase {
  const char* name;
  gpc_op op;
  Points subject, clip;
  std::vector<int> vertex_counts;
  std::vector<int> holes;
  double area;
};

TEST(PolygonClipper, OperationsOnOverlappingSquares) {
  const Points a = Square(0, 0, 2, 2), b = Square(1, 1, 3, 3);
  const std::vector<OpCase> cases = {
      {"intersection", host::math::GPC_INT, a, b, {4}, {0}, 1},
      {"difference", host::math::GPC_DIFF, a, b, {6}, {0}, 3},
      {"union", host::math::GPC_UNION, a, b, {8}, {0}, 7},
      {"exclusive or", host::math::GPC_XOR, a, b, {6, 6}, {0, 0}, 6},
      {"identical", host::math::GPC_INT, Square(0, 0, 1, 1), Square(0, 0, 1, 1), {4}, {0}, 1},
      {"disjoint", host::math::GPC_INT, a, Square(5, 5, 6, 6), {}, {}, 0},
      {"shared edge", host::math::GPC_INT, a, Square(2, 0, 4, 2), {}, {}, 0},
      {"shared corner", host::math::GPC_INT, a, Square(2, 2, 4, 4), {}, {}, 0},
      // A square inside another: the difference is an outer contour and a hole.
      {"hole", host::math::GPC_DIFF, Square(0, 0, 4, 4), Square(1, 1, 2, 2), {4, 4}, {}, 15},
  };
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.name);
    Result r(c.op, c.subject, c.clip);
    std::vector<int> counts, holes;
    for (int i = 0; i < r.r.num_contours; ++i) {
      counts.push_back(r.r.contour[i].num_vertices);
      holes.push_back(r.r.hole[i]);
    }
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, c.vertex_counts);
    if (!c.holes.empty()) {
      EXPECT_EQ(holes, c.holes);
    }
    if (c.vertex_counts.empty()) {
      EXPECT_EQ(r.r.hole, nullptr);
      EXPECT_EQ(r.r.contour, nullptr);
    }
    if (std::string(c.name) == "hole") {
      std::sort(holes.begin(), holes.end());
      EXPECT_EQ(holes, (std::vector<int>{0, 1}));
    }
    EXPECT_NEAR(Area(r.r), c.area, 1e-12);
  }
  // The intersection of the overlapping squares is the square [1, 2]^2.
  Result r(host::math::GPC_INT, a, b);
  for (int v = 0; v < 4; ++v) {
    const gpc_vertex& p = r.r.contour[0].vertex[v];
    EXPECT_TRUE((p.x == 1 || p.x == 2) && (p.y == 1 || p.y == 2)) << p.x << ", " << p.y;
  }
}

TEST(PolygonClipper, RectangleAndQuadrilateralVertexList) {
  Result r(host::math::GPC_INT, {{0, 0}, {4, 0}, {4, 3}, {0, 3}},
           {{1, 1}, {5, 2}, {3, 5}, {0, 4}});
  ASSERT_EQ(r.r.num_contours, 1);
  EXPECT_EQ(r.r.hole[0], 0);
  const Points want = {{4, 1.75}, {1, 1}, {1.0 / 3, 3}, {4, 3}};
  ASSERT_EQ(r.r.contour[0].num_vertices, 4);
  for (int v = 0; v < 4; ++v) {
    EXPECT_NEAR(r.r.contour[0].vertex[v].x, want[v].x, 1e-12) << v;
    EXPECT_NEAR(r.r.contour[0].vertex[v].y, want[v].y, 1e-12) << v;
  }
}

TEST(PolygonClipper, EmptyInputsAndTheSubjectAsResult) {
  gpc_polygon s = Polygon(Square(0, 0, 2, 2));
  gpc_polygon empty{0, nullptr, nullptr};
  gpc_polygon r;
  gpc_polygon_clip(host::math::GPC_INT, &s, &empty, &r);
  EXPECT_EQ(r.num_contours, 0);
  EXPECT_EQ(r.hole, nullptr);
  EXPECT_EQ(r.contour, nullptr);
  EXPECT_EQ(s.contour[0].num_vertices, 4);
  // The union with nothing is the subject itself.
  gpc_polygon_clip(host::math::GPC_UNION, &s, &empty, &r);
  EXPECT_NEAR(Area(r), 4, 1e-12);
  gpc_release_polygon(&r);
  // The subject object receives the result.
  gpc_polygon c = Polygon(Square(1, 1, 3, 3));
  gpc_polygon_clip(host::math::GPC_INT, &s, &c, &s);
  ASSERT_EQ(s.num_contours, 1);
  EXPECT_NEAR(Area(s), 1, 1e-12);
  gpc_release_polygon(&s);
  gpc_release_polygon(&c);
}

std::vector<double> Flat(const Points& pts) {
  std::vector<double> v;
  for (const gpc_vertex& p : pts) v.insert(v.end(), {p.x, p.y});
  return v;
}

// A convex counter-clockwise quadrilateral: four points of an ellipse.
Points RandomQuad(std::mt19937* rng) {
  std::uniform_real_distribution<double> u(0, 1);
  const double cx = 4 * u(*rng), cy = 4 * u(*rng);
  const double rx = 1 + 2 * u(*rng), ry = 1 + 2 * u(*rng);
  double angle = u(*rng) * 1.5;
  Points q;
  for (int k = 0; k < 4; ++k) {
    q.push_back({cx + rx * std::cos(angle), cy + ry * std::sin(angle)});
    angle += 1.2 + 0.7 * u(*rng);  // three steps below pi leave a last one below pi
  }
  return q;
}

TEST(PolygonClipper, RandomConvexQuadrilateralsMatchSutherlandHodgman) {
  std::mt19937 rng(11);
  int overlapping = 0;
  for (int t = 0; t < 300; ++t) {
    SCOPED_TRACE(t);
    const Points a = RandomQuad(&rng), b = RandomQuad(&rng);
    const std::vector<double> fa = Flat(a), fb = Flat(b);
    const double area_a = networks::RefPolygonArea(fa.data(), 4);
    const double area_b = networks::RefPolygonArea(fb.data(), 4);
    const double inter = networks::RefConvexOverlapArea(fa.data(), fb.data(), 4);
    overlapping += inter > 0;
    Result i(host::math::GPC_INT, a, b);
    EXPECT_NEAR(Area(i.r), inter, 1e-9);
    Result u(host::math::GPC_UNION, a, b);
    EXPECT_NEAR(Area(u.r), area_a + area_b - inter, 1e-9);
    Result d(host::math::GPC_DIFF, a, b);
    EXPECT_NEAR(Area(d.r), area_a - inter, 1e-9);
    Result x(host::math::GPC_XOR, a, b);
    EXPECT_NEAR(Area(x.r), area_a + area_b - 2 * inter, 1e-9);
  }
  EXPECT_GT(overlapping, 100);
}

double EvenOdd(networks::RefSetOp op, const Points& a, const Points& b) {
  const std::vector<double> fa = Flat(a), fb = Flat(b);
  return networks::RefEvenOddArea(op, fa.data(), static_cast<int>(a.size()), fb.data(),
                                  static_cast<int>(b.size()));
}

// The area of an intersection is that of its outer contours less its holes;
// a self-intersecting quadrilateral is filled by the even-odd rule.
TEST(PolygonClipper, CrossingsAtOnePointAndHeightsAUnitApart) {
  struct Case {
    const char* name;
    Points subject, clip;
    double area;
  };
  const std::vector<Case> cases = {
      // Integer bow-ties whose crossings meet a third edge, so that a
      // crossing came before its edges were neighbours in the active edges.
      {"bundles swapped past each other",
       {{3, 3}, {2, 3}, {0, 0}, {1, 1}},
       {{0, 3}, {1, 3}, {3, 0}, {3, 1}},
       27.0 / 520},
      {"merge with no polygon",
       {{0, 3}, {1, 0}, {2, 3}, {3, 1}},
       {{0, 2}, {2, 1}, {0, 3}, {3, 1}},
       3543.0 / 6160},
      {"vertex for no polygon",
       {{3, 3}, {0, 0}, {3, 1}, {2, 0}},
       {{3, 0}, {0, 3}, {2, 1}, {1, 3}},
       97.0 / 330},
      {"a bow-tie's crossing on a rectangle's edge",
       {{0, 2}, {2, 1}, {0, 0}, {2, 3}},
       Square(1, 1, 3, 2),
       1.0 / 3},
      // Distinct heights closer than the machine epsilon.
      {"heights 0 and 1e-30",
       {{1, 1e-30}, {1, 3}, {1, 0}, {2, 0}},
       {{4, 0}, {6, 3}, {5, 6}, {0, 0}},
       1e-30 / 2},
      {"heights a unit in the last place apart",
       {{0, 6}, {0, 1}, {6, std::nextafter(1.0, 2.0)}, {3, 2}},
       {{6, 6}, {1, 3}, {0, 0}, {1, 1}},
       2.8292282430213462},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(EvenOdd(networks::RefSetOp::kIntersection, c.subject, c.clip), c.area,
                1e-14 * c.area);
    Result r(host::math::GPC_INT, c.subject, c.clip);
    EXPECT_NEAR(Area(r.r), c.area, 1e-12 * c.area);
  }
}

// Quadrilaterals from `flat` (8 doubles each), in pairs.
std::vector<std::pair<Points, Points>> QuadPairs(const std::vector<double>& flat) {
  std::vector<std::pair<Points, Points>> pairs;
  auto quad = [&](size_t at) {
    Points q;
    for (int k = 0; k < 4; ++k) q.push_back({flat[at + 2 * k], flat[at + 2 * k + 1]});
    return q;
  };
  for (size_t at = 0; at + 16 <= flat.size(); at += 16) pairs.emplace_back(quad(at), quad(at + 8));
  return pairs;
}

// Near-degenerate copies: one coordinate of each quad moved by a unit in the
// last place, or by 2^-40 (coincident edges within the bundling tolerance),
// or a zero replaced by 1e-300.
std::vector<double> Nudged(std::vector<double> flat, uint32_t seed) {
  std::mt19937 rng(seed);
  for (size_t at = 0; at < flat.size(); at += 8) {
    double& v = flat[at + rng() % 8];
    switch (rng() % 3) {
      case 0:
        v = std::nextafter(v, rng() % 2 ? 1e9 : -1e9);
        break;
      case 1:
        v += rng() % 2 ? 0x1p-40 : -0x1p-40;
        break;
      default:
        for (size_t k = at; k < at + 8; ++k) {
          if (flat[k] == 0) flat[k] = rng() % 2 ? 1e-300 : -1e-300;
        }
        break;
    }
  }
  return flat;
}

TEST(PolygonClipper, DegenerateQuadrilateralsMatchEvenOddAreas) {
  struct Family {
    const char* name;
    std::vector<double> quads;
    double tolerance;  // relative, with 1 as the least area
  };
  const std::vector<Family> families = {
      {"grid 0..3", test::DegenerateQuads(1200, 3, 1), 1e-12},
      {"grid 0..6", test::DegenerateQuads(1200, 6, 2), 1e-12},
      // Edges within the bundling tolerance count as coincident: the sliver
      // between them (2^-40 wide) may be lost.
      {"near-degenerate", Nudged(test::DegenerateQuads(1200, 4, 3), 4), 1e-9},
  };
  const std::vector<std::pair<gpc_op, networks::RefSetOp>> ops = {
      {host::math::GPC_INT, networks::RefSetOp::kIntersection},
      {host::math::GPC_DIFF, networks::RefSetOp::kDifference},
      {host::math::GPC_XOR, networks::RefSetOp::kExclusiveOr},
      {host::math::GPC_UNION, networks::RefSetOp::kUnion},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.name);
    int overlapping = 0, pair_index = 0;
    for (const auto& pair : QuadPairs(f.quads)) {
      SCOPED_TRACE(pair_index++);
      for (const auto& op : ops) {
        const double want = EvenOdd(op.second, pair.first, pair.second);
        Result r(op.first, pair.first, pair.second);
        ASSERT_NEAR(Area(r.r), want, f.tolerance * std::max(1.0, want)) << "op " << op.first;
        if (op.first == host::math::GPC_INT) overlapping += want > 0;
      }
    }
    EXPECT_GT(overlapping, 150);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
