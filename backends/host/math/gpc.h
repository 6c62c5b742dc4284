// Polygon clipping: difference, intersection, exclusive or and union of two
// polygons, each a set of closed contours with hole flags, by Vatti's
// scanbeam algorithm (local minima table, scanbeam table, an active edge
// table with bundles of coincident edges, partial output polygons joined as
// they meet). Coordinates are doubles. Heights are compared exactly: each
// is a vertex's own, as the scanbeam table holds it. Crossing edges whose
// slopes agree within the machine epsilon count as parallel, and coincident
// edges are bundled when their x and slope agree within 1e-6 in single
// precision. A self-intersecting contour is filled by the even-odd rule;
// three edges or more crossing at one point swap pairwise, neighbours
// first. Every table comes from host::malloc.
//
//   gpc_polygon a = ..., b = ..., r;
//   gpc_polygon_clip(GPC_INT, &a, &b, &r);   // r = a ∩ b
//   ... r.num_contours, r.hole[i], r.contour[i].vertex[k]
//   gpc_release_polygon(&r);
#pragma once

namespace morvik {
namespace zent {
namespace host {
namespace math {

struct gpc_vertex {
  double x;
  double y;
};

struct gpc_contour {
  int num_vertices;  // negative only inside a clip, for a contour left out
  gpc_vertex* vertex;
};

struct gpc_polygon {
  int num_contours;
  int* hole;  // 1 for a hole, 0 for an outer contour
  gpc_contour* contour;
};

enum gpc_op { GPC_DIFF = 0, GPC_INT = 1, GPC_XOR = 2, GPC_UNION = 3 };

// result = subject op clip. The inputs are read (their vertex counts are
// restored before the call returns); the result is overwritten without
// being released, except that it may be the subject or the clip object,
// which is then released during the call.
void gpc_polygon_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_polygon* result);

// Releases the polygon's tables; it is left with no contours.
void gpc_release_polygon(gpc_polygon* polygon);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
