#include "tests/support/degenerate_quads.h"

#include <random>

namespace morvik {
namespace zent {
namespace test {

namespace {

struct Point {
  double x, y;
};
using Quad = std::vector<Point>;  // four points

Quad FirstOfPair(std::mt19937* rng, int grid) {
  auto coord = [&] { return static_cast<double>((*rng)() % (grid + 1)); };
  auto point = [&] { return Point{coord(), coord()}; };
  const Point a = point(), b = point();
  switch ((*rng)() % 5) {
    case 0:
      return {point(), point(), point(), point()};
    case 1:  // a rectangle, possibly flat
      return {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    case 2:  // a rectangle's diagonals joined: a bow-tie
      return {{a.x, a.y}, {b.x, b.y}, {b.x, a.y}, {a.x, b.y}};
    case 3:  // a triangle with one vertex twice
      return {a, a, b, point()};
    default:  // a, its midpoint with b and b: three in a line
      return {a, {(a.x + b.x) / 2, (a.y + b.y) / 2}, b, point()};
  }
}

Quad SecondOfPair(std::mt19937* rng, int grid, const Quad& q) {
  auto coord = [&] { return static_cast<double>((*rng)() % (grid + 1)); };
  auto point = [&] { return Point{coord(), coord()}; };
  switch ((*rng)() % 9) {
    case 0:
      return {point(), point(), point(), point()};
    case 1:
      return q;
    case 2:  // turned: another first vertex
      return {q[2], q[3], q[0], q[1]};
    case 3:  // the other orientation
      return {q[3], q[2], q[1], q[0]};
    case 4:
      return {q[0], q[2], q[1], q[3]};
    case 5:  // one edge of q, two new points
      return {q[1], q[0], point(), point()};
    case 6:  // one corner of q
      return {q[2], point(), point(), point()};
    case 7: {  // q moved by whole steps
      const double dx = static_cast<double>((*rng)() % 3), dy = static_cast<double>((*rng)() % 3);
      Quad r = q;
      for (Point& p : r) p = {p.x + dx - 1, p.y + dy - 1};
      return r;
    }
    default: {  // q halved towards one of its vertices: inside q when q is convex
      Quad r = q;
      const Point c = q[(*rng)() % 4];
      for (Point& p : r) p = {(p.x + c.x) / 2, (p.y + c.y) / 2};
      return r;
    }
  }
}

}  // namespace

std::vector<double> DegenerateQuads(int count, int grid, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<double> out;
  Quad first;
  for (int i = 0; i < count; ++i) {
    const Quad q = i % 2 == 0 ? FirstOfPair(&rng, grid) : SecondOfPair(&rng, grid, first);
    if (i % 2 == 0) first = q;
    for (const Point& p : q) out.insert(out.end(), {p.x, p.y});
  }
  return out;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
