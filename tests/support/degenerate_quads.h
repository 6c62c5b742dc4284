// Quadrilaterals in the shapes that are odd cases for polygon clipping, on a
// small integer grid, for the clipper, kernel and model tests. Quads come
// in pairs: the first of a pair is random on the grid (any vertex order,
// so often self-intersecting), a rectangle, a bow-tie, a triangle with a
// vertex repeated or a quad with three vertices in a line; the second is
// random too, or made from the first: the same, its vertices turned or
// reversed, crossed into a bow-tie, sharing an edge or a corner, moved by a
// step or none (edges touch or overlap) or halved towards a vertex.
//
//   std::vector<double> q = test::DegenerateQuads(200, 4, 7);  // 8 doubles each
#pragma once

#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace test {

// `count` quads (x0, y0, ..., x3, y3), coordinates in [-1, grid + 1]: whole
// numbers, halves for a midpoint or a shrunk quad. Deterministic for a seed.
std::vector<double> DegenerateQuads(int count, int grid, uint32_t seed);

}  // namespace test
}  // namespace zent
}  // namespace morvik
