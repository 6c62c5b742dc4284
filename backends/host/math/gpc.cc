/*
 * Combines two polygons by difference, intersection, exclusive or, or union, sweeping a horizontal
 * line upward. BuildLmt cuts the contours into bounds, chains of rising edges grouped by their
 * lowest height, and collects the distinct vertex heights. gpc_polygon_clip then walks the bands
 * (scanbeams) between neighbouring heights with the active edges (AET) linked from left to right.
 * At each band's lower boundary and at the crossings inside it, four quadrant flags decide whether
 * a partial output polygon starts, grows or merges. The surviving chains are copied into the
 * result, and the working memory is released at the end.
 */
#include "backends/host/math/gpc.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <utility>

#include "core/target_wrapper.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

namespace {

constexpr double kEpsilon = DBL_EPSILON;  // 2^-52

// These values index the two-entry arrays and are also an edge's type; !type is used for the other
// polygon, so they must stay 0 and 1.
enum { CLIP = 0, SUBJ = 1 };
// Also the values of parity: LEFT means the sweep is outside that polygon, so the next edge met is
// a left side; RIGHT means it is inside.
enum { LEFT = 0, RIGHT = 1 };
// The two sides of the current scanbeam boundary. What an edge holds under ABOVE in one scanbeam
// is moved to BELOW before the next.
enum { ABOVE = 0, BELOW = 1 };
// State of a horizontal run along a boundary. Horizontal edges are not in the edge table, so a run
// is inferred between an edge that starts or ends at this height and the next such edge. The
// values are the row numbers of kNextHState.
enum HState { NH = 0, BH = 1, TH = 2 };
// Coincident edges act as one bundle. The head is its last edge in list order and carries the
// combined flags; the tails stand before it with their flags cleared.
enum { UNBUNDLED = 0, BUNDLE_HEAD = 1, BUNDLE_TAIL = 2 };

// Vertex classes: tr + 2 tl + 4 br + 8 bl.
enum {
  NUL = 0,  // empty
  EMX = 1,  // external maximum
  ELI = 2,  // external left intermediate
  TED = 3,  // top edge
  ERI = 4,  // external right intermediate
  RED = 5,  // right edge
  IMM = 6,  // internal maximum and minimum
  IMN = 7,  // internal minimum
  EMN = 8,  // external minimum
  EMM = 9,  // external maximum and minimum
  LED = 10,  // left edge
  ILI = 11,  // internal left intermediate
  BED = 12,  // bottom edge
  IRI = 13,  // internal right intermediate
  IMX = 14,  // internal maximum
  FUL = 15,  // full
};

// Row: current state; column: 2 * (exists - 1) + parity.
const int kNextHState[3][6] = {
    {BH, TH, TH, BH, NH, NH},
    {NH, NH, NH, NH, TH, TH},
    {NH, NH, NH, NH, BH, BH},
};

struct vertex_node {
  double x, y;
  vertex_node* next;
};

// A partial output polygon. Its chain belongs to the node that proxy points at, so v and hole are
// read through proxy. active is 1 until the node is merged into another (0), and CountContours
// finally replaces it by the vertex count.
struct polygon_node {
  int active;
  int hole;
  vertex_node* v[2];  // left and right ends of the chain
  polygon_node* next;
  polygon_node* proxy;
};

struct edge_node {
  // Scratch space for BuildLmt: the first entries of the table hold the current contour's vertices
  // here, unrelated to the edge described by the other fields of the same entry.
  gpc_vertex vertex;
  gpc_vertex bot;
  gpc_vertex top;
  // x at the bottom and at the top of the current scanbeam, and the change of x per unit of y.
  double xb, xt, dx;
  int type;
  // 1 where the edge, or the bundle it heads, switches that polygon between inside and outside on
  // that side of the boundary.
  int bundle[2][2];  // [layer][type]
  int bside[2];      // [type]
  int bstate[2];     // [layer]
  polygon_node* outp[2];
  edge_node* prev;
  edge_node* next;
  edge_node* pred;
  // The next higher edge of the same bound; null on the last one, which tells the sweep that the
  // bound ends there.
  edge_node* succ;
  edge_node* next_bound;
};

// One height at which bounds begin. The list ascends in y with no height twice, so the sweep takes
// at most one node per scanbeam.
struct lmt_node {
  double y;
  edge_node* first_bound;
  lmt_node* next;
};

struct sb_tree {
  double y;
  sb_tree* less;
  sb_tree* more;
};

// A crossing of two edges inside a scanbeam; point.y counts from the scanbeam's bottom, not from
// 0.
struct it_node {
  edge_node* ie[2];
  gpc_vertex point;
  it_node* next;
};

// An entry of the list that finds crossings, kept in descending xt from its top.
struct st_node {
  edge_node* edge;
  double xb, xt, dx;
  st_node* prev;
};

struct bbox {
  double xmin, ymin, xmax, ymax;
};

// Host memory; a request of no bytes gives null.
template <typename T>
T* Allocate(long long count) {
  // Callers rely on the null for empty tables, for example when no vertex of a polygon is
  // significant.
  if (count <= 0) return nullptr;
  return static_cast<T*>(host::malloc(static_cast<size_t>(count) * sizeof(T)));
}

void Release(void* p) { host::free(p); }

bool Near(double a, double b) { return std::fabs(a - b) <= kEpsilon; }

// The bundling test: equal within 1e-6 in single precision.
bool Coincide(double a, double b) {
  // Narrowing comes before the subtraction. From magnitude 16 on, neighbouring floats lie more
  // than 1e-6 apart, so there the two values must be the same float.
  return std::fabs(static_cast<float>(a) - static_cast<float>(b)) <= 1e-6f;
}

// Adding n first wraps 0 to n - 1; the remainder of -1 would be -1.
int PrevIndex(int i, int n) { return (i - 1 + n) % n; }
int NextIndex(int i, int n) { return (i + 1) % n; }

// False just for a vertex whose two neighbours share its height, the inside of a horizontal run:
// of the cyclic heights 0, 0, 0, 5 the second is dropped.
bool Optimal(const gpc_vertex* v, int i, int n) {
  return v[PrevIndex(i, n)].y != v[i].y || v[NextIndex(i, n)].y != v[i].y;
}
// The equality is allowed on the side behind the walk, and RevMin mirrors it. A flat bottom thus
// gives one forward bound from one end and one reverse bound from the other, while a pointed
// minimum satisfies both tests at the same vertex.
bool FwdMin(const edge_node* v, int i, int n) {
  return v[PrevIndex(i, n)].vertex.y >= v[i].vertex.y && v[NextIndex(i, n)].vertex.y > v[i].vertex.y;
}
// Strict, so a climb stops at a horizontal edge as well as at a peak.
bool NotFmax(const edge_node* v, int i, int n) {
  return v[NextIndex(i, n)].vertex.y > v[i].vertex.y;
}
bool RevMin(const edge_node* v, int i, int n) {
  return v[PrevIndex(i, n)].vertex.y > v[i].vertex.y && v[NextIndex(i, n)].vertex.y >= v[i].vertex.y;
}
bool NotRmax(const edge_node* v, int i, int n) {
  return v[PrevIndex(i, n)].vertex.y > v[i].vertex.y;
}

void ResetIt(it_node** it) {
  while (*it) {
    it_node* next = (*it)->next;
    Release(*it);
    *it = next;
  }
}

void ResetLmt(lmt_node** lmt) {
  while (*lmt) {
    lmt_node* next = (*lmt)->next;
    Release(*lmt);
    *lmt = next;
  }
}

// Orders the bounds of one minimum by bottom x, then by dx, the order in which they stand just
// above it. Moving a pointer to the link lets the head be replaced without a special case.
void InsertBound(edge_node** b, edge_node* e) {
  while (*b) {
    if (e->bot.x < (*b)->bot.x || (e->bot.x == (*b)->bot.x && e->dx < (*b)->dx)) break;
    b = &(*b)->next_bound;
  }
  e->next_bound = *b;
  *b = e;
}

// Gives the address of the list head for height y, adding a node in ascending place when the
// height is new, so that InsertBound can change the head in place.
edge_node** BoundList(lmt_node** lmt, double y) {
  while (*lmt && (*lmt)->y < y) lmt = &(*lmt)->next;
  if (*lmt && (*lmt)->y == y) return &(*lmt)->first_bound;
  lmt_node* node = Allocate<lmt_node>(1);
  node->y = y;
  node->first_bound = nullptr;
  node->next = *lmt;
  *lmt = node;
  return &node->first_bound;
}

// A height already present is ignored, so *entries counts distinct heights and later sizes the
// scanbeam table.
void AddToSbtree(int* entries, sb_tree** tree, double y) {
  while (*tree) {
    if ((*tree)->y > y) {
      tree = &(*tree)->less;
    } else if ((*tree)->y < y) {
      tree = &(*tree)->more;
    } else {
      return;
    }
  }
  *tree = Allocate<sb_tree>(1);
  (*tree)->y = y;
  (*tree)->less = nullptr;
  (*tree)->more = nullptr;
  ++*entries;
}

// An in-order walk, which writes the heights ascending. *entries is the write position and must be
// 0 at the first call; tree must not be null.
void BuildSbt(int* entries, double* sbt, const sb_tree* tree) {
  if (tree->less) BuildSbt(entries, sbt, tree->less);
  sbt[*entries] = tree->y;
  ++*entries;
  if (tree->more) BuildSbt(entries, sbt, tree->more);
}

void FreeSbtree(sb_tree** tree) {
  if (*tree) {
    FreeSbtree(&(*tree)->less);
    FreeSbtree(&(*tree)->more);
    Release(*tree);
    *tree = nullptr;
  }
}

// A negated count gives 0, so contours that MinimaxTest left out take no room in the edge table.
int CountOptimalVertices(const gpc_contour& c) {
  int result = 0;
  if (c.num_vertices > 0) {
    for (int i = 0; i < c.num_vertices; ++i) {
      if (Optimal(c.vertex, i, c.num_vertices)) ++result;
    }
  }
  return result;
}

void InitBoundEdge(edge_node* e, const gpc_vertex& bot, const gpc_vertex& top, int type,
                   gpc_op op) {
  e->xb = bot.x;
  e->bot = bot;
  e->top = top;
  // The divisor is positive: a bound climbs strictly, so horizontal edges do not get here.
  e->dx = (top.x - bot.x) / (top.y - bot.y);
  e->type = type;
  e->outp[ABOVE] = nullptr;
  e->outp[BELOW] = nullptr;
  e->next = nullptr;
  e->prev = nullptr;
  e->next_bound = nullptr;
  // A difference treats the clip polygon as inside out, so its edges start with the opposite side.
  e->bside[CLIP] = op == GPC_DIFF ? RIGHT : LEFT;
  e->bside[SUBJ] = LEFT;
}

// The edge table of one polygon, its bounds entered into the LMT and its
// vertex heights into the scanbeam tree.
edge_node* BuildLmt(lmt_node** lmt, sb_tree** sbtree, int* sbt_entries, gpc_polygon* p, int type,
                    gpc_op op) {
  // One entry per significant vertex is enough: a reduced contour has as many sides as vertices,
  // and a side that is not horizontal belongs to one bound.
  long long total_vertices = 0;
  for (int c = 0; c < p->num_contours; ++c) total_vertices += CountOptimalVertices(p->contour[c]);
  edge_node* edge_table = Allocate<edge_node>(total_vertices);
  int e_index = 0;
  for (int c = 0; c < p->num_contours; ++c) {
    gpc_contour& contour = p->contour[c];
    if (contour.num_vertices < 0) {
      // Restores the count that MinimaxTest negated, so the caller's contour keeps its size.
      contour.num_vertices = -contour.num_vertices;  // left out of this clip
      continue;
    }
    // The significant vertices, in the table's first entries.
    int n = 0;
    for (int i = 0; i < contour.num_vertices; ++i) {
      if (Optimal(contour.vertex, i, contour.num_vertices)) {
        edge_table[n].vertex = contour.vertex[i];
        AddToSbtree(sbt_entries, sbtree, edge_table[n].vertex.y);
        ++n;
      }
    }
    // One pass climbs along the vertex order, the other against it. For the square (0,0), (2,0),
    // (2,3), (0,3) the forward pass finds vertex 1 and the edge up to vertex 2, the reverse pass
    // vertex 0 and the edge up to vertex 3.
    for (int pass = 0; pass < 2; ++pass) {
      const bool forward = pass == 0;
      for (int min = 0; min < n; ++min) {
        if (forward ? !FwdMin(edge_table, min, n) : !RevMin(edge_table, min, n)) continue;
        int num_edges = 1;
        int max = forward ? NextIndex(min, n) : PrevIndex(min, n);
        while (forward ? NotFmax(edge_table, max, n) : NotRmax(edge_table, max, n)) {
          ++num_edges;
          max = forward ? NextIndex(max, n) : PrevIndex(max, n);
        }
        // The edges of a bound are consecutive entries. Filling them leaves the vertex fields
        // alone, which are still being read for this contour.
        edge_node* e = &edge_table[e_index];
        e_index += num_edges;
        int v = min;
        // Set for the first edge alone, as nothing lies below a minimum; the later edges receive
        // their BELOW state from their predecessor during the sweep.
        e[0].bstate[BELOW] = UNBUNDLED;
        e[0].bundle[BELOW][CLIP] = 0;
        e[0].bundle[BELOW][SUBJ] = 0;
        for (int i = 0; i < num_edges; ++i) {
          const gpc_vertex bot = edge_table[v].vertex;
          v = forward ? NextIndex(v, n) : PrevIndex(v, n);
          InitBoundEdge(&e[i], bot, edge_table[v].vertex, type, op);
          e[i].succ = num_edges > 1 && i < num_edges - 1 ? &e[i + 1] : nullptr;
          e[i].pred = num_edges > 1 && i > 0 ? &e[i - 1] : nullptr;
        }
        InsertBound(BoundList(lmt, edge_table[min].vertex.y), e);
      }
    }
  }
  return edge_table;
}

// Sorted by xb, and by dx where edges leave from one point, so the list has the left-to-right
// order that holds just above the boundary. The parity walk depends on that order.
void AddEdgeToAet(edge_node** aet, edge_node* edge) {
  edge_node* prev = nullptr;
  while (*aet) {
    if (edge->xb < (*aet)->xb || (edge->xb == (*aet)->xb && edge->dx < (*aet)->dx)) break;
    prev = *aet;
    aet = &(*aet)->next;
  }
  edge->prev = prev;
  edge->next = *aet;
  if (*aet) (*aet)->prev = edge;
  *aet = edge;
}

// Ascending in y; a crossing at an equal height goes behind those already there.
void AddIntersection(it_node** it, edge_node* edge0, edge_node* edge1, double x, double y) {
  while (*it && (*it)->point.y <= y) it = &(*it)->next;
  it_node* node = Allocate<it_node>(1);
  node->ie[0] = edge0;
  node->ie[1] = edge1;
  node->point.x = x;
  node->point.y = y;
  node->next = *it;
  *it = node;
}

// Edges arrive in their order at the bottom of the scanbeam. One that ends left of a listed edge
// at the top must have crossed it, so a crossing is recorded for each node passed, and the edge is
// then inserted where xt stays sorted.
void AddStEdge(st_node** st, it_node** it, edge_node* edge, double dy) {
  while (*st) {
    const double den = ((*st)->xt - (*st)->xb) - (edge->xt - edge->xb);
    // No intersection within the scanbeam: the edge goes on top of this node.
    if (edge->xt >= (*st)->xt || Near(edge->dx, (*st)->dx) || std::fabs(den) <= kEpsilon) break;
    // r is the fraction of the scanbeam's height at which the two meet. Edges from 0 to 4 and from
    // 2 to 0 with dy = 10 give den = 6, r = 1/3, x = 4/3 and y = 10/3.
    const double r = (edge->xb - (*st)->xb) / den;
    const double x = (*st)->xb + r * ((*st)->xt - (*st)->xb);
    const double y = r * dy;
    AddIntersection(it, (*st)->edge, edge, x, y);
    st = &(*st)->prev;
  }
  st_node* node = Allocate<st_node>(1);
  node->edge = edge;
  node->xb = edge->xb;
  node->xt = edge->xt;
  node->dx = edge->dx;
  node->prev = *st;
  *st = node;
}

// Whether the crossing's second edge (with the bundle tails before it)
// directly follows its first edge in the AET: the two bundles can swap.
bool Adjacent(const it_node* crossing) {
  const edge_node* e = crossing->ie[0]->next;
  while (e && e->bstate[ABOVE] == BUNDLE_TAIL) e = e->next;
  return e == crossing->ie[1];
}

// Uses the xt values, so these must be set for the scanbeam first. The crossings of the previous
// scanbeam are freed here.
void BuildIntersectionTable(it_node** it, edge_node* aet, double dy) {
  ResetIt(it);
  st_node* st = nullptr;
  for (edge_node* edge = aet; edge; edge = edge->next) {
    // Tails are skipped since their head stands for the bundle. A head stays in even when its
    // flags have cancelled to 0, because its bundle must still change places.
    if (edge->bstate[ABOVE] == BUNDLE_HEAD || edge->bundle[ABOVE][CLIP] ||
        edge->bundle[ABOVE][SUBJ]) {
      AddStEdge(&st, it, edge, dy);
    }
  }
  while (st) {
    st_node* prev = st->prev;
    Release(st);
    st = prev;
  }
}

vertex_node* NewVertex(double x, double y, vertex_node* next) {
  vertex_node* v = Allocate<vertex_node>(1);
  v->x = x;
  v->y = y;
  v->next = next;
  return v;
}

// Goes through proxy because an edge may still point at a node that has been merged into another.
void AddLeft(polygon_node* p, double x, double y) {
  CHECK(p) << "Input polygon node is nullptr.";
  p->proxy->v[LEFT] = NewVertex(x, y, p->proxy->v[LEFT]);
}

void AddRight(polygon_node* p, double x, double y) {
  CHECK(p) << "Input polygon node is nullptr.";
  vertex_node* nv = NewVertex(x, y, nullptr);
  // The chain has an end to extend, as StartPartialPolygon gives it a first vertex.
  p->proxy->v[RIGHT]->next = nv;
  p->proxy->v[RIGHT] = nv;
}

// Every partial polygon whose proxy was `from` goes inactive and takes `to`.
void Redirect(polygon_node* from, polygon_node* to, polygon_node* list) {
  // Nodes merged into `from` earlier are moved as well, so one step through proxy reaches the
  // owner of the chain.
  for (polygon_node* t = list; t; t = t->next) {
    if (t->proxy == from) {
      t->active = 0;
      t->proxy = to;
    }
  }
}

// Closes a gap by putting p's chain before q's: a-b and c-d become a-b-c-d, owned by q's proxy.
// When both already share a proxy the outline has closed on itself, and just the hole flag is set.
void MergeLeft(polygon_node* p, polygon_node* q, polygon_node* list) {
  CHECK(p) << "Input polygon node is nullptr.";
  q->proxy->hole = 1;
  if (p->proxy != q->proxy) {
    p->proxy->v[RIGHT]->next = q->proxy->v[LEFT];
    q->proxy->v[LEFT] = p->proxy->v[LEFT];
    Redirect(p->proxy, q->proxy, list);
  }
}

// The mirror of MergeLeft: q's chain c-d followed by p's a-b gives c-d-a-b, and the outline is
// marked as no hole.
void MergeRight(polygon_node* p, polygon_node* q, polygon_node* list) {
  CHECK(p) << "Input polygon node is nullptr.";
  q->proxy->hole = 0;
  if (p->proxy != q->proxy) {
    q->proxy->v[RIGHT]->next = p->proxy->v[LEFT];
    q->proxy->v[RIGHT] = p->proxy->v[RIGHT];
    Redirect(p->proxy, q->proxy, list);
  }
}

// The one vertex is both ends of the new chain. The node goes to the front of the list, and the
// edge owns it above the boundary.
void StartPartialPolygon(polygon_node** list, edge_node* edge, double x, double y) {
  polygon_node* p = Allocate<polygon_node>(1);
  vertex_node* nv = NewVertex(x, y, nullptr);
  p->proxy = p;
  p->active = 1;
  p->hole = 0;
  p->next = *list;
  p->v[LEFT] = nv;
  p->v[RIGHT] = nv;
  *list = p;
  edge->outp[ABOVE] = p;
}

// Stores the vertex count in active, which the copy into the result uses as the size. Chains of
// fewer than three vertices enclose no area; they are freed and their nodes turned inactive.
int CountContours(polygon_node* polygon) {
  int nc = 0;
  for (; polygon; polygon = polygon->next) {
    if (!polygon->active) continue;
    int nv = 0;
    for (vertex_node* v = polygon->proxy->v[LEFT]; v; v = v->next) ++nv;
    if (nv > 2) {
      polygon->active = nv;
      ++nc;
    } else {
      for (vertex_node* v = polygon->proxy->v[LEFT]; v;) {
        vertex_node* next = v->next;
        Release(v);
        v = next;
      }
      polygon->proxy->v[LEFT] = nullptr;
      polygon->active = 0;
    }
  }
  return nc;
}

bbox* CreateContourBboxes(const gpc_polygon* p) {
  bbox* box = Allocate<bbox>(p->num_contours);
  CHECK(box) << "Failed to malloc box memory.";
  for (int c = 0; c < p->num_contours; ++c) {
    // An inverted box: a contour without vertices keeps it and overlaps nothing.
    box[c] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (int v = 0; v < p->contour[c].num_vertices; ++v) {
      const gpc_vertex& x = p->contour[c].vertex[v];
      if (x.x < box[c].xmin) box[c].xmin = x.x;
      if (x.y < box[c].ymin) box[c].ymin = x.y;
      if (x.x > box[c].xmax) box[c].xmax = x.x;
      if (x.y > box[c].ymax) box[c].ymax = x.y;
    }
  }
  return box;
}

// Leaves out (negated vertex counts) the clip contours that overlap no
// subject contour and, for intersection, the subject contours that overlap
// no clip contour.
void MinimaxTest(gpc_polygon* subj, gpc_polygon* clip, gpc_op op) {
  bbox* s_bbox = CreateContourBboxes(subj);
  bbox* c_bbox = CreateContourBboxes(clip);
  const int ns = subj->num_contours, nc = clip->num_contours;
  int* o_table = Allocate<int>(static_cast<long long>(ns) * nc);
  for (int s = 0; s < ns; ++s) {
    for (int c = 0; c < nc; ++c) {
      // Strict comparisons, so boxes that merely touch count as overlapping.
      o_table[c * ns + s] = !(s_bbox[s].xmax < c_bbox[c].xmin || s_bbox[s].xmin > c_bbox[c].xmax) &&
                            !(s_bbox[s].ymax < c_bbox[c].ymin || s_bbox[s].ymin > c_bbox[c].ymax);
    }
  }
  for (int c = 0; c < nc; ++c) {
    bool overlap = false;
    for (int s = 0; !overlap && s < ns; ++s) overlap = o_table[c * ns + s];
    // The negative count is a mark for BuildLmt, which skips the contour and restores the sign.
    if (!overlap) clip->contour[c].num_vertices = -clip->contour[c].num_vertices;
  }
  // Not done for a difference, where a subject contour away from the clip polygon belongs to the
  // result.
  if (op == GPC_INT) {
    for (int s = 0; s < ns; ++s) {
      bool overlap = false;
      for (int c = 0; !overlap && c < nc; ++c) overlap = o_table[c * ns + s];
      if (!overlap) subj->contour[s].num_vertices = -subj->contour[s].num_vertices;
    }
  }
  Release(s_bbox);
  Release(c_bbox);
  Release(o_table);
}

void SetEmpty(gpc_polygon* p) {
  p->num_contours = 0;
  p->hole = nullptr;
  p->contour = nullptr;
}

// Quadrant flags of a boundary or an intersection from the two
// per-type quantities of each quadrant.
int Combine(gpc_op op, int clip, int subj) {
  switch (op) {
    case GPC_XOR:
      return clip ^ subj;
    case GPC_UNION:
      return clip || subj;
    // Serves intersection and difference alike: a difference starts with the clip parity inverted,
    // so the clip flag already means outside the clip polygon.
    default:
      return clip && subj;
  }
}

}  // namespace

void gpc_release_polygon(gpc_polygon* p) {
  for (int c = 0; c < p->num_contours; ++c) {
    Release(p->contour[c].vertex);
    p->contour[c].vertex = nullptr;
  }
  Release(p->hole);
  Release(p->contour);
  p->hole = nullptr;
  p->contour = nullptr;
  p->num_contours = 0;
}

// result may be subj or clip, whose storage is then released on the way; otherwise its old
// contents are overwritten without being freed. The arrays put into it are for gpc_release_polygon
// to free.
void gpc_polygon_clip(gpc_op op, gpc_polygon* subj, gpc_polygon* clip, gpc_polygon* result) {
  if ((subj->num_contours == 0 && clip->num_contours == 0) ||
      (subj->num_contours == 0 && (op == GPC_INT || op == GPC_DIFF)) ||
      (clip->num_contours == 0 && op == GPC_INT)) {
    SetEmpty(result);
    return;
  }
  // Both polygons must have contours here: CreateContourBboxes treats the null it would get for
  // zero boxes as fatal.
  if ((op == GPC_INT || op == GPC_DIFF) && subj->num_contours > 0 && clip->num_contours > 0) {
    MinimaxTest(subj, clip, op);
  }

  sb_tree* sbtree = nullptr;
  lmt_node* lmt = nullptr;
  int sbt_entries = 0;
  edge_node* s_heap = nullptr;
  edge_node* c_heap = nullptr;
  if (subj->num_contours > 0) s_heap = BuildLmt(&lmt, &sbtree, &sbt_entries, subj, SUBJ, op);
  if (clip->num_contours > 0) c_heap = BuildLmt(&lmt, &sbtree, &sbt_entries, clip, CLIP, op);
  // No bounds came out, for instance because the contours were flat or left out by MinimaxTest.
  if (lmt == nullptr) {
    FreeSbtree(&sbtree);
    Release(s_heap);
    Release(c_heap);
    SetEmpty(result);
    return;
  }

  double* sbt = Allocate<double>(sbt_entries);
  CHECK(sbt) << "Failed to malloc scanbeam table memory.";
  int scanbeam = 0;
  BuildSbt(&scanbeam, sbt, sbtree);
  scanbeam = 0;
  FreeSbtree(&sbtree);

  // Possible from here on, since the edge tables hold copies of the vertices; earlier it would
  // free input still to be read.
  if (subj == result) gpc_release_polygon(subj);
  if (clip == result) gpc_release_polygon(clip);

  // Carried from one scanbeam to the next without a reset: closed contours put an even number of
  // edges above a height, so a full walk brings it back to its start.
  int parity[2] = {op == GPC_DIFF ? RIGHT : LEFT, LEFT};
  lmt_node* local_min = lmt;
  edge_node* aet = nullptr;
  it_node* it = nullptr;
  polygon_node* out_poly = nullptr;
  // The polygon whose outline currently runs along the boundary, between the edge that left it
  // open and the one to the right that takes it up.
  polygon_node* cf = nullptr;
  double yb = 0, yt = 0, dy = 0;

  // Heights are compared exactly. Each is a vertex's own height, as the
  // scanbeam table holds it; two heights within epsilon are still two
  // scanbeams, so a tolerance would end edges early and insert bounds late,
  // out of step with the table and the bundle flags.
  while (scanbeam < sbt_entries) {
    yb = sbt[scanbeam++];
    if (scanbeam < sbt_entries) {
      yt = sbt[scanbeam];
      dy = yt - yb;
    }

    // Scanbeam boundary.
    if (local_min && local_min->y == yb) {
      for (edge_node* edge = local_min->first_bound; edge; edge = edge->next_bound) {
        AddEdgeToAet(&aet, edge);
      }
      local_min = local_min->next;
    }
    CHECK(aet) << "Edge node AET is nullptr.";

    // x of the last vertex put out on this boundary, so that a second edge at the same x does not
    // repeat the vertex.
    double px = -DBL_MAX;
    // Bundles of coincident edges.
    edge_node* e0 = aet;
    // 0 for an edge that ends at this height: it still counts below the boundary but no longer
    // above.
    aet->bundle[ABOVE][aet->type] = aet->top.y != yb;
    aet->bundle[ABOVE][!aet->type] = 0;
    aet->bstate[ABOVE] = UNBUNDLED;
    for (edge_node* next_edge = aet->next; next_edge; next_edge = next_edge->next) {
      const int t = next_edge->type;
      next_edge->bundle[ABOVE][t] = next_edge->top.y != yb;
      next_edge->bundle[ABOVE][!t] = 0;
      next_edge->bstate[ABOVE] = UNBUNDLED;
      // Skipped without becoming e0, so two coincident edges on either side of an ending one can
      // still bundle.
      if (!next_edge->bundle[ABOVE][t]) continue;
      if (Coincide(e0->xb, next_edge->xb) && Coincide(e0->dx, next_edge->dx) && e0->top.y != yb) {
        // Two edges of the same polygon cancel (1 ^ 1 = 0), as crossing both changes nothing;
        // edges of different polygons leave the head with both flags set.
        next_edge->bundle[ABOVE][t] ^= e0->bundle[ABOVE][t];
        next_edge->bundle[ABOVE][!t] = e0->bundle[ABOVE][!t];
        next_edge->bstate[ABOVE] = BUNDLE_HEAD;
        e0->bundle[ABOVE][CLIP] = 0;
        e0->bundle[ABOVE][SUBJ] = 0;
        e0->bstate[ABOVE] = BUNDLE_TAIL;
      }
      e0 = next_edge;
    }

    int horiz[2] = {NH, NH};
    for (edge_node* edge = aet; edge; edge = edge->next) {
      // Bit 0 is above, bit 1 below: 1 for an edge that starts here, 2 for one that ends, 3 for
      // one that passes through.
      const int exists[2] = {edge->bundle[ABOVE][CLIP] + (edge->bundle[BELOW][CLIP] << 1),
                             edge->bundle[ABOVE][SUBJ] + (edge->bundle[BELOW][SUBJ] << 1)};
      if (!exists[CLIP] && !exists[SUBJ]) continue;
      // The side is kept on the edge because the crossings further up need it after parity has
      // moved on.
      edge->bside[CLIP] = parity[CLIP];
      edge->bside[SUBJ] = parity[SUBJ];
      const int pc = parity[CLIP], ps = parity[SUBJ];
      const int hc = horiz[CLIP] != NH, hs = horiz[SUBJ] != NH;
      const int ac = edge->bundle[ABOVE][CLIP], as = edge->bundle[ABOVE][SUBJ];
      const int bc = edge->bundle[BELOW][CLIP], bs = edge->bundle[BELOW][SUBJ];
      const int ec = exists[CLIP], es = exists[SUBJ];
      // Whether the edge can bound the result. For a union that needs the other polygon to be
      // absent at this place, otherwise present; a horizontal run of the other polygon also
      // counts, as do coincident edges of equal parity.
      int contributing;
      switch (op) {
        case GPC_XOR:
          contributing = ec || es;
          break;
        case GPC_UNION:
          contributing = (ec && (!ps || hs)) || (es && (!pc || hc)) || (ec && es && pc == ps);
          break;
        default:
          contributing = (ec && (ps || hs)) || (es && (pc || hc)) || (ec && es && pc == ps);
          break;
      }
      // Here br and bl describe the area above the boundary just left and just right of the edge,
      // tr and tl the same below it. An open horizontal run flips the value between above and
      // below. This must precede the updates of parity and horiz, which already describe the right
      // side.
      const int br = Combine(op, pc, ps);
      const int bl = Combine(op, pc ^ ac, ps ^ as);
      const int tr = Combine(op, pc ^ hc, ps ^ hs);
      const int tl = Combine(op, pc ^ hc ^ bc, ps ^ hs ^ bs);

      parity[CLIP] ^= ac;
      parity[SUBJ] ^= as;
      // The column uses the parity after the flip: an edge that starts here (ec = 1) and leaves
      // parity 1 selects column 1, which takes NH to TH.
      if (ec) horiz[CLIP] = kNextHState[horiz[CLIP]][((ec - 1) << 1) + parity[CLIP]];
      if (es) horiz[SUBJ] = kNextHState[horiz[SUBJ]][((es - 1) << 1) + parity[SUBJ]];

      if (!contributing) continue;
      const int vclass = tr + (tl << 1) + (br << 2) + (bl << 3);
      const double xb = edge->xb;
      switch (vclass) {
        case EMN:
        case IMN:
          // The new polygon is both the edge's own and cf, since its outline also runs on to the
          // right along the boundary.
          StartPartialPolygon(&out_poly, edge, xb, yb);
          px = xb;
          cf = edge->outp[ABOVE];
          break;
        case ERI:
          // The corner is skipped when the previous vertex on this boundary already lies at this
          // x.
          if (xb != px) {
            AddRight(cf, xb, yb);
            px = xb;
          }
          edge->outp[ABOVE] = cf;
          cf = nullptr;
          break;
        case ELI:
          // The outline comes up along this edge and turns onto the boundary, so its polygon
          // becomes cf for an edge further right.
          AddLeft(edge->outp[BELOW], xb, yb);
          px = xb;
          cf = edge->outp[BELOW];
          break;
        case EMX:
          if (xb != px) {
            AddLeft(cf, xb, yb);
            px = xb;
          }
          // The outline along the boundary meets the one coming up this edge: the two chains join,
          // or the polygon closes.
          MergeRight(cf, edge->outp[BELOW], out_poly);
          cf = nullptr;
          break;
        case ILI:
          if (xb != px) {
            AddLeft(cf, xb, yb);
            px = xb;
          }
          edge->outp[ABOVE] = cf;
          cf = nullptr;
          break;
        case IRI:
          AddRight(edge->outp[BELOW], xb, yb);
          px = xb;
          cf = edge->outp[BELOW];
          edge->outp[BELOW] = nullptr;
          break;
        case IMX:
          if (xb != px) {
            AddRight(cf, xb, yb);
            px = xb;
          }
          MergeLeft(cf, edge->outp[BELOW], out_poly);
          cf = nullptr;
          edge->outp[BELOW] = nullptr;
          break;
        case IMM:
          if (xb != px) {
            AddRight(cf, xb, yb);
            px = xb;
          }
          MergeLeft(cf, edge->outp[BELOW], out_poly);
          edge->outp[BELOW] = nullptr;
          // One outline ends and another begins at the same point; the merge must come first,
          // since it needs the old cf.
          StartPartialPolygon(&out_poly, edge, xb, yb);
          cf = edge->outp[ABOVE];
          break;
        case EMM:
          if (xb != px) {
            AddLeft(cf, xb, yb);
            px = xb;
          }
          MergeRight(cf, edge->outp[BELOW], out_poly);
          edge->outp[BELOW] = nullptr;
          StartPartialPolygon(&out_poly, edge, xb, yb);
          cf = edge->outp[ABOVE];
          break;
        case LED:
          // The outline simply goes on upward. A vertex is needed just where a new edge of the
          // bound takes over; a boundary that cuts through the middle of an edge adds none.
          if (edge->bot.y == yb) AddLeft(edge->outp[BELOW], xb, yb);
          edge->outp[ABOVE] = edge->outp[BELOW];
          px = xb;
          break;
        case RED:
          if (edge->bot.y == yb) AddRight(edge->outp[BELOW], xb, yb);
          edge->outp[ABOVE] = edge->outp[BELOW];
          px = xb;
          break;
        // Left are NUL, FUL, TED and BED, where the outline is absent or runs straight along the
        // boundary, so there is no corner.
        default:
          break;
      }
    }

    // Terminating edges leave the AET; the others get their top x.
    for (edge_node* edge = aet; edge; edge = edge->next) {
      // Edges with a successor were replaced at the end of the previous scanbeam, so those found
      // here are the last of their bounds.
      if (edge->top.y == yb) {
        edge_node* prev_edge = edge->prev;
        edge_node* next_edge = edge->next;
        if (prev_edge) {
          prev_edge->next = next_edge;
        } else {
          aet = next_edge;
        }
        if (next_edge) next_edge->prev = prev_edge;
        if (edge->bstate[BELOW] == BUNDLE_HEAD && prev_edge &&
            prev_edge->bstate[BELOW] == BUNDLE_TAIL) {
          // The leaving edge headed the bundle below, so the tail before it inherits the polygon,
          // and becomes head itself if another tail precedes it.
          prev_edge->outp[BELOW] = edge->outp[BELOW];
          prev_edge->bstate[BELOW] = UNBUNDLED;
          if (prev_edge->prev && prev_edge->prev->bstate[BELOW] == BUNDLE_TAIL) {
            prev_edge->bstate[BELOW] = BUNDLE_HEAD;
          }
        }
      } else if (edge->top.y == yt) {
        // Taken directly rather than computed, so the edge meets its successor, which starts at
        // this very vertex, without a rounding gap.
        edge->xt = edge->top.x;
      } else {
        edge->xt = edge->bot.x + edge->dx * (yt - edge->bot.y);
      }
    }

    // The last height has no scanbeam above it, and yt and dy are stale there.
    if (scanbeam >= sbt_entries) break;

    // Scanbeam interior: the intersections, in ascending y.
    BuildIntersectionTable(&it, aet, dy);
    for (it_node* intersect = it; intersect; intersect = intersect->next) {
      if (!Adjacent(intersect)) {
        // Crossings at one point (three edges or more), or ones whose
        // heights rounding has inverted, can come before their edges are
        // neighbours: the first later crossing that can swap now goes first.
        it_node* later = intersect->next;
        while (later && !Adjacent(later)) later = later->next;
        if (!later) break;  // no order is left in which the rest can swap
        // Swaps the contents and leaves the next links, so the list stays whole and the postponed
        // crossing is tried again later.
        std::swap(intersect->ie, later->ie);
        std::swap(intersect->point, later->point);
      }
      edge_node* a0 = intersect->ie[0];
      edge_node* a1 = intersect->ie[1];
      // Without flags on both sides no outline can change here; the edges still have to trade
      // places below.
      if ((a0->bundle[ABOVE][CLIP] || a0->bundle[ABOVE][SUBJ]) &&
          (a1->bundle[ABOVE][CLIP] || a1->bundle[ABOVE][SUBJ])) {
        polygon_node* p = a0->outp[ABOVE];
        polygon_node* q = a1->outp[ABOVE];
        const double ix = intersect->point.x;
        // Crossing heights are measured from the scanbeam's bottom.
        const double iy = intersect->point.y + yb;
        int in[2];
        for (int t = 0; t < 2; ++t) {
          // Whether the wedge between the two edges below the crossing is inside polygon t: right
          // of a0 if a0 is a left side, left of a1 if a1 is a right side, and, if neither belongs
          // to t, wherever both lie inside it.
          in[t] = (a0->bundle[ABOVE][t] && !a0->bside[t]) || (a1->bundle[ABOVE][t] && a1->bside[t]) ||
                  (!a0->bundle[ABOVE][t] && !a1->bundle[ABOVE][t] && a0->bside[t] && a1->bside[t]);
        }
        const int a0c = a0->bundle[ABOVE][CLIP], a0s = a0->bundle[ABOVE][SUBJ];
        const int a1c = a1->bundle[ABOVE][CLIP], a1s = a1->bundle[ABOVE][SUBJ];
        // tr is the wedge below the crossing, tl the one right of it, br left and bl above. For an
        // intersection with a0 a left subject edge and a1 a left clip edge, in is 0 for clip and 1
        // for subject; tl alone becomes 1, so vclass is 2, ELI, and a1's polygon passes to a0.
        const int tr = Combine(op, in[CLIP], in[SUBJ]);
        const int tl = Combine(op, in[CLIP] ^ a1c, in[SUBJ] ^ a1s);
        const int br = Combine(op, in[CLIP] ^ a0c, in[SUBJ] ^ a0s);
        const int bl = Combine(op, in[CLIP] ^ a1c ^ a0c, in[SUBJ] ^ a1s ^ a0s);
        const int vclass = tr + (tl << 1) + (br << 2) + (bl << 3);
        switch (vclass) {
          case EMN:
          case IMN:
            StartPartialPolygon(&out_poly, a0, ix, iy);
            // The new polygon opens upward between the edges, so both own it, one on each side.
            a1->outp[ABOVE] = a0->outp[ABOVE];
            break;
          case ERI:
            // A null here means that the edge carries no outline, and the crossing then adds
            // nothing.
            if (p) {
              AddRight(p, ix, iy);
              a1->outp[ABOVE] = p;
              a0->outp[ABOVE] = nullptr;
            }
            break;
          case ELI:
            if (q) {
              AddLeft(q, ix, iy);
              a0->outp[ABOVE] = q;
              a1->outp[ABOVE] = nullptr;
            }
            break;
          case EMX:
            if (p && q) {
              AddLeft(p, ix, iy);
              MergeRight(p, q, out_poly);
              a0->outp[ABOVE] = nullptr;
              a1->outp[ABOVE] = nullptr;
            }
            break;
          case ILI:
            if (p) {
              AddLeft(p, ix, iy);
              a1->outp[ABOVE] = p;
              a0->outp[ABOVE] = nullptr;
            }
            break;
          case IRI:
            if (q) {
              AddRight(q, ix, iy);
              a0->outp[ABOVE] = q;
              a1->outp[ABOVE] = nullptr;
            }
            break;
          case IMX:
            if (p && q) {
              AddRight(p, ix, iy);
              MergeLeft(p, q, out_poly);
              a0->outp[ABOVE] = nullptr;
              a1->outp[ABOVE] = nullptr;
            }
            break;
          case IMM:
            if (p && q) {
              AddRight(p, ix, iy);
              MergeLeft(p, q, out_poly);
              // p and q were read beforehand, so overwriting a0's polygon does not disturb the
              // merge.
              StartPartialPolygon(&out_poly, a0, ix, iy);
              a1->outp[ABOVE] = a0->outp[ABOVE];
            }
            break;
          case EMM:
            if (p && q) {
              AddLeft(p, ix, iy);
              MergeRight(p, q, out_poly);
              StartPartialPolygon(&out_poly, a0, ix, iy);
              a1->outp[ABOVE] = a0->outp[ABOVE];
            }
            break;
          default:
            break;
        }
      }
      // The edges cross: their sides swap.
      if (a0->bundle[ABOVE][CLIP]) a1->bside[CLIP] = !a1->bside[CLIP];
      // An edge's side towards a polygon flips when it passes an edge of that polygon. The tests
      // read the bundle flags, which do not change here.
      if (a1->bundle[ABOVE][CLIP]) a0->bside[CLIP] = !a0->bside[CLIP];
      if (a0->bundle[ABOVE][SUBJ]) a1->bside[SUBJ] = !a1->bside[SUBJ];
      if (a1->bundle[ABOVE][SUBJ]) a0->bside[SUBJ] = !a0->bside[SUBJ];

      // a1's bundle moves in front of a0's bundle.
      edge_node* prev_edge = a0->prev;
      edge_node* next_edge = a1->next;
      if (next_edge) next_edge->prev = a0;
      if (a0->bstate[ABOVE] == BUNDLE_HEAD) {
        bool search = true;
        while (search) {
          // Steps back over a0's tails to the edge before its bundle, or to null when the bundle
          // opens the list.
          prev_edge = prev_edge->prev;
          search = prev_edge != nullptr && prev_edge->bstate[ABOVE] == BUNDLE_TAIL;
        }
      }
      if (!prev_edge) {
        aet->prev = a1;
        a1->next = aet;
        // a0->next is still the first edge of a1's bundle, so a0->next must not be overwritten
        // until the relinking below has used it.
        aet = a0->next;
      } else {
        prev_edge->next->prev = a1;
        a1->next = prev_edge->next;
        prev_edge->next = a0->next;
      }
      a0->next->prev = prev_edge;
      a1->next->prev = a1;
      a0->next = next_edge;
    }

    // The next scanbeam: edges ending at yt hand over to their successors.
    for (edge_node* edge = aet, *next_edge = nullptr; edge; edge = next_edge) {
      // Saved first, as the edge may be replaced in the list by its successor.
      next_edge = edge->next;
      edge_node* succ_edge = edge->succ;
      if (edge->top.y == yt && succ_edge) {
        // The successor goes on with the polygon and the flags of the edge it replaces. Its xb
        // needs no update: it was set to its bottom vertex when the bound was built.
        succ_edge->outp[BELOW] = edge->outp[ABOVE];
        succ_edge->bstate[BELOW] = edge->bstate[ABOVE];
        succ_edge->bundle[BELOW][CLIP] = edge->bundle[ABOVE][CLIP];
        succ_edge->bundle[BELOW][SUBJ] = edge->bundle[ABOVE][SUBJ];
        edge_node* prev_edge = edge->prev;
        if (prev_edge) {
          prev_edge->next = succ_edge;
        } else {
          aet = succ_edge;
        }
        if (next_edge) next_edge->prev = succ_edge;
        succ_edge->prev = prev_edge;
        succ_edge->next = next_edge;
      } else {
        // Also reached by the last edge of a bound; it stays listed so that the next boundary can
        // close its outline before removing it.
        edge->outp[BELOW] = edge->outp[ABOVE];
        edge->bstate[BELOW] = edge->bstate[ABOVE];
        edge->bundle[BELOW][CLIP] = edge->bundle[ABOVE][CLIP];
        edge->bundle[BELOW][SUBJ] = edge->bundle[ABOVE][SUBJ];
        edge->xb = edge->xt;
      }
      // Cleared after it was copied to BELOW; the next boundary assigns the polygon above anew.
      edge->outp[ABOVE] = nullptr;
    }
  }

  // The result, from the partial polygons, newest first.
  result->num_contours = CountContours(out_poly);
  result->hole = nullptr;
  result->contour = nullptr;
  if (result->num_contours > 0) {
    result->hole = Allocate<int>(result->num_contours);
    result->contour = Allocate<gpc_contour>(result->num_contours);
  }
  int c = 0;
  for (polygon_node* poly = out_poly; poly;) {
    polygon_node* npoly = poly->next;
    if (poly->active) {
      result->hole[c] = poly->proxy->hole;
      result->contour[c].num_vertices = poly->active;
      result->contour[c].vertex = Allocate<gpc_vertex>(poly->active);
      // Filled from the back, so the left end of the chain becomes the last vertex. The count
      // equals the chain's length, so the index ends at -1.
      int v = poly->active - 1;
      for (vertex_node* vtx = poly->proxy->v[LEFT]; vtx;) {
        vertex_node* nv = vtx->next;
        result->contour[c].vertex[v].x = vtx->x;
        result->contour[c].vertex[v].y = vtx->y;
        Release(vtx);
        --v;
        vtx = nv;
      }
      ++c;
    }
    // Merged nodes are freed as well; their vertices went out with the chain of their proxy.
    Release(poly);
    poly = npoly;
  }

  ResetIt(&it);
  ResetLmt(&lmt);
  // The bounds and the active list point into these tables, so they are kept until the sweep is
  // over.
  Release(c_heap);
  Release(s_heap);
  Release(sbt);
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
