// The host kernels that cut and join along an axis: split then a plain
// concatenation gives the input back, stack then unstack gives the inputs
// back, unbind gives rows and columns, AxisTensor is honoured, and parts
// that do not fit the input are refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "operators/params/concat_split.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

using Dims = std::vector<int64_t>;
// The precision here is float even where the int32 and int64 split kernels are looked up, so the
// alias picks the element type. kSplit64 instead finds the int64 kernel by its place, under the
// alias "def".
const Place kSplit(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
const Place kSplit64(TargetType::kHost, PrecisionType::kInt64, DataLayoutType::kNCHW);
const Place kAnyLayout(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);

// Gives 1, 3, 5, ... so that no two elements are equal and an element copied to the wrong place
// shows up in a comparison.
template <typename T>
std::vector<T> Iota(int64_t n) {
  std::vector<T> v(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) v[i] = static_cast<T>(i * 2 + 1);
  return v;
}

// The parts joined along the axis, written plainly.
template <typename T>
std::vector<T> Concatenate(const std::vector<std::unique_ptr<TensorZent>>& parts, int axis) {
  // The leading extents are read from the first part only, so the list must not be empty and the
  // parts must agree on each axis before the split axis.
  const DDim& first = parts.front()->dims();
  const int64_t before = first.count(0, axis);
  std::vector<T> out;
  for (int64_t i = 0; i < before; ++i) {
    for (const auto& p : parts) {
      // The block differs per part. {2, 6} cut into 2 and 4 has before = 2 and blocks of 2 and 4,
      // so each row takes two elements from the first part, then four from the second. A part of
      // extent 0 has block 0 and adds nothing.
      const int64_t block = p->dims().count(axis, static_cast<int>(p->dims().size()));
      const T* d = p->data<T>();
      out.insert(out.end(), d + i * block, d + (i + 1) * block);
    }
  }
  return out;
}

// The caller's vector owns the tensors. Each one sits on the heap, so its address holds even if
// the vector itself is moved.
std::vector<std::unique_ptr<TensorZent>> Outputs(size_t n) {
  std::vector<std::unique_ptr<TensorZent>> v;
  for (size_t i = 0; i < n; ++i) v.push_back(std::make_unique<TensorZent>());
  return v;
}

// The pointers are borrowed: the vector passed in has to outlive the param they are put in and the
// launch that uses it.
std::vector<TensorZent*> Pointers(const std::vector<std::unique_ptr<TensorZent>>& v) {
  std::vector<TensorZent*> p;
  for (const auto& t : v) p.push_back(t.get());
  return p;
}

struct SplitCase {
  Dims x;
  int axis;  // as given (may be negative)
  // The extents along the axis, one per output. They add up to the input's extent there, such as 1
  // + 3 + 1 = 5 for {2, 3, 5} on axis -1.
  std::vector<int64_t> sections;
};

template <typename T>
void ExpectSplitRoundTrip(const Place& place, const std::string& alias) {
  const std::vector<SplitCase> cases = {
      {{2, 6}, 1, {2, 4}},    {{2, 3, 5}, -1, {1, 3, 1}}, {{4, 3}, 0, {1, 3}},
      {{3, 7, 2}, 1, {7}},    {{2, 5}, 1, {0, 5, 0}},     {{1, 2, 3, 4, 5, 2}, 3, {3, 1}},
      {{9, 33}, 1, {16, 17}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(DDim(c.x).ToString() + " axis " + std::to_string(c.axis));
    TensorZent x;
    const std::vector<T> values = Iota<T>(DDim(c.x).Product());
    test::SetTensor<T>(&x, c.x, values);
    // The test needs a non-negative axis to index the dims, -1 becoming 2 at rank 3, while the
    // kernel gets the axis as given and has to resolve it itself.
    const int axis = c.axis < 0 ? c.axis + static_cast<int>(c.x.size()) : c.axis;
    auto outs = Outputs(c.sections.size());
    // Outputs are sized before the launch because the param is given no section list: the cut
    // points can only come from the outputs' dims.
    for (size_t j = 0; j < outs.size(); ++j) {
      Dims d = c.x;
      d[axis] = c.sections[j];
      outs[j]->Resize(d);
    }
    operators::SplitParam p;
    p.x = &x;
    p.output = Pointers(outs);
    p.axis = c.axis;
    test::HostKernelFor("split", place, p, alias)->Launch();
    EXPECT_EQ(Concatenate<T>(outs, axis), values);
    // In the {0, 5, 0} case the first output has no elements, yet its precision must be set like
    // that of the others.
    EXPECT_EQ(outs[0]->precision(), PrecisionTypeTrait<T>::Type());
  }
}

TEST(SplitCompute, ConcatenatingThePartsGivesTheInputBack) {
  ExpectSplitRoundTrip<float>(kSplit, "def");
  ExpectSplitRoundTrip<int32_t>(kSplit, "int32");
  ExpectSplitRoundTrip<int64_t>(kSplit, "int64");
  ExpectSplitRoundTrip<int64_t>(kSplit64, "def");
}

TEST(SplitCompute, AxisTensorOverTheAttribute) {
  TensorZent x, axis;
  test::SetTensor<float>(&x, {2, 4}, Iota<float>(8));
  // The tensor says 1 and the attribute below says 0. Outputs {2, 1} and {2, 3} fit {2, 4} only
  // when cut along axis 1, so obeying the attribute could not give the expected values.
  test::SetTensor<int32_t>(&axis, {1}, {1});
  auto outs = Outputs(2);
  outs[0]->Resize({2, 1});
  outs[1]->Resize({2, 3});
  operators::SplitParam p;
  p.x = &x;
  p.output = Pointers(outs);
  p.axis = 0;
  p.axis_tensor = &axis;
  test::HostKernelFor("split", kSplit, p)->Launch();
  // The rows of x are 1 3 5 7 and 9 11 13 15, so column 0 is 1, 9 and the other three columns stay
  // together row by row.
  EXPECT_EQ(test::Values<float>(*outs[0]), std::vector<float>({1, 9}));
  EXPECT_EQ(test::Values<float>(*outs[1]), std::vector<float>({3, 5, 7, 11, 13, 15}));
}

// Stacks three inputs, checks each output element against its source, then feeds the stacked
// tensor to unstack and expects the inputs again. The two aliases must name kernels of element
// type T.
template <typename T>
void ExpectStackUnstack(const std::string& stack_alias, const std::string& unstack_alias) {
  const std::vector<std::pair<Dims, int>> cases = {{{2, 3}, 1}, {{2, 3}, -1},      {{2, 3}, 0},
                                                   {{5}, 0},    {{2, 1, 3, 2}, 2}, {{3, 17}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(DDim(c.first).ToString() + " axis " + std::to_string(c.second));
    const int n = 3;
    // Sized once up front, since the addresses of its elements are kept in the stack param.
    std::vector<TensorZent> xs(n);
    std::vector<const TensorZent*> in;
    for (int j = 0; j < n; ++j) {
      std::vector<T> v = Iota<T>(DDim(c.first).Product());
      // The shift by 100 * j makes the inputs differ at each position, so swapped inputs would be
      // noticed.
      for (T& e : v) e = static_cast<T>(e + 100 * j);
      test::SetTensor<T>(&xs[j], c.first, v);
      in.push_back(&xs[j]);
    }
    const int rank = static_cast<int>(c.first.size());
    // A negative stack axis counts in the output's rank, which is one more than the input's: -1
    // for {2, 3} means 2, a new last axis, hence the + 1.
    const int axis = c.second < 0 ? c.second + rank + 1 : c.second;
    Dims stacked = c.first;
    stacked.insert(stacked.begin() + axis, n);
    TensorZent y;
    y.Resize(stacked);
    operators::StackParam sp;
    sp.X = in;
    sp.Out = &y;
    sp.axis = c.second;
    test::HostKernelFor("stack", kAnyLayout, sp, stack_alias)->Launch();
    // Output position (i, j, rest) holds input j at (i, rest).
    const int64_t post = DDim(c.first).count(axis, rank);
    const std::vector<T> got = test::Values<T>(y);
    for (size_t f = 0; f < got.size(); ++f) {
      // Undoes f = (i * n + j) * post + r. For {2, 3} on axis 1, post is 3 and f = 10 gives i = 1,
      // j = 0, r = 1, which is element 4 of input 0.
      const int64_t i = static_cast<int64_t>(f) / (n * post), j = (f / post) % n, r = f % post;
      ASSERT_EQ(got[f], xs[j].data<T>()[i * post + r]) << f;
    }
    auto outs = Outputs(n);
    for (auto& o : outs) o->Resize(c.first);
    operators::UnstackParam up;
    up.X = &y;
    up.Out = Pointers(outs);
    // The negative axis can be passed on unchanged because the tensor to unstack already has the
    // extra axis, so -1 names the same axis for both kernels.
    up.axis = c.second < 0 ? c.second : axis;
    test::HostKernelFor("unstack", kAnyLayout, up, unstack_alias)->Launch();
    for (int j = 0; j < n; ++j) EXPECT_EQ(test::Values<T>(*outs[j]), test::Values<T>(xs[j]));
  }
}

TEST(StackUnstackCompute, UnstackingTheStackGivesTheInputsBack) {
  ExpectStackUnstack<float>("def", "def");
  ExpectStackUnstack<int32_t>("int32_def", "unstack_int32");
}

// 2^40 does not fit in 32 bits, so a kernel that narrowed the elements would fail here. Axis -1 of
// rank 1 inputs interleaves them as a0, b0, a1, b1.
TEST(StackCompute, Int64Elements) {
  TensorZent a, b, y;
  test::SetTensor<int64_t>(&a, {2}, {int64_t{1} << 40, 2});
  test::SetTensor<int64_t>(&b, {2}, {3, -4});
  y.Resize({2, 2});
  operators::StackParam p;
  p.X = {&a, &b};
  p.Out = &y;
  p.axis = -1;
  test::HostKernelFor("stack", kAnyLayout, p, "int64_def")->Launch();
  EXPECT_EQ(test::Values<int64_t>(y), std::vector<int64_t>({int64_t{1} << 40, 3, 2, -4}));
}

template <typename T>
void ExpectUnbind(const std::string& alias) {
  TensorZent x;
  test::SetTensor<T>(&x, {3, 4}, Iota<T>(12));
  // The offsets describe the three rows, but the test expects the same LoD on each output, for
  // columns as well as for rows.
  x.set_lod({{0, 1, 3}});
  for (int axis : {0, 1, -1}) {
    SCOPED_TRACE(axis);
    const bool rows = axis == 0;
    auto outs = Outputs(rows ? 3 : 4);
    for (auto& o : outs) o->Resize({rows ? 4 : 3});
    operators::UnbindParam p;
    p.x = &x;
    p.output = Pointers(outs);
    p.axis = axis;
    test::HostKernelFor("unbind", kSplit, p, alias)->Launch();
    for (size_t j = 0; j < outs.size(); ++j) {
      std::vector<T> want;
      for (int k = 0; k < (rows ? 4 : 3); ++k) {
        // Row j starts at j * 4, while column j steps by 4 from j: column 1 reads positions 1, 5,
        // 9, which hold 3, 11, 19.
        want.push_back(x.data<T>()[rows ? j * 4 + k : k * 4 + j]);
      }
      EXPECT_EQ(test::Values<T>(*outs[j]), want);
      EXPECT_EQ(outs[j]->lod(), x.lod());
    }
  }
  // Fewer outputs take the leading slices.
  auto two = Outputs(2);
  for (auto& o : two) o->Resize({4});
  operators::UnbindParam p;
  p.x = &x;
  p.output = Pointers(two);
  p.axis = 0;
  test::HostKernelFor("unbind", kSplit, p, alias)->Launch();
  EXPECT_EQ(test::Values<T>(*two[1]), std::vector<T>({9, 11, 13, 15}));
}

TEST(UnbindCompute, RowsAndColumns) {
  ExpectUnbind<float>("def");
  ExpectUnbind<int64_t>("def_int64");
}

// Each step breaks one rule and repairs the previous one, so the order of the Resize calls
// matters. A death test runs its statement in a child process, which leaves the tensors here as
// they were.
TEST(SplitStackComputeDeathTest, PartsThatDoNotFitTheInput) {
  TensorZent x;
  test::SetTensor<float>(&x, {2, 6}, Iota<float>(12));
  auto outs = Outputs(2);
  operators::SplitParam sp;
  sp.x = &x;
  sp.output = Pointers(outs);
  sp.axis = 1;
  // 4 + 3 = 7 columns are asked of an input that has 6.
  outs[0]->Resize({2, 4});
  outs[1]->Resize({2, 3});
  EXPECT_DEATH(test::HostKernelFor("split", kSplit, sp)->Launch(),
               "split: the outputs take more along axis 1 than the input \\{2,6\\} has");
  // The extents along axis 1 now add up, 4 + 2 = 6, so only the 3 on axis 0 is wrong.
  outs[1]->Resize({3, 2});
  EXPECT_DEATH(test::HostKernelFor("split", kSplit, sp)->Launch(),
               "split: the output \\{3,2\\} does not match the input \\{2,6\\} on axis 1");
  outs[1]->Resize({2, 2});
  sp.axis = 2;
  EXPECT_DEATH(test::HostKernelFor("split", kSplit, sp)->Launch(),
               "split: the axis 2 is outside \\[-2, 2\\)");
  // Dims and axis are valid again. Twelve floats take 48 bytes where twelve int64 elements need
  // 96.
  sp.axis = 1;
  EXPECT_DEATH(test::HostKernelFor("split", kSplit, sp, "int64")->Launch(),
               "holds fewer bytes than its elements of 8 bytes");

  operators::UnstackParam up;
  up.X = &x;
  up.Out = Pointers(outs);
  outs[0]->Resize({6});
  outs[1]->Resize({6});
  // Unstack counts a negative axis in its input's rank, here 2, so -2 is the lowest value it
  // takes.
  up.axis = -3;
  EXPECT_DEATH(test::HostKernelFor("unstack", kAnyLayout, up)->Launch(),
               "unstack: the axis -3 is outside \\[-2, 2\\)");
  up.axis = 0;
  outs[1]->Resize({2});
  EXPECT_DEATH(test::HostKernelFor("unstack", kAnyLayout, up)->Launch(),
               "unstack: the output \\{2\\} does not match the input \\{2,6\\} on axis 0");

  // Two outputs would be accepted for the two rows; the third has no slice left.
  auto three = Outputs(3);
  for (auto& o : three) o->Resize({6});
  operators::UnbindParam bp;
  bp.x = &x;
  bp.output = Pointers(three);
  bp.axis = 0;
  EXPECT_DEATH(test::HostKernelFor("unbind", kSplit, bp)->Launch(),
               "unbind: the outputs take more along axis 0 than the input \\{2,6\\} has");

  TensorZent other, y;
  test::SetTensor<float>(&other, {3, 4}, Iota<float>(12));
  y.Resize({2, 2, 6});
  operators::StackParam stp;
  stp.X = {&x, &other};
  stp.Out = &y;
  EXPECT_DEATH(test::HostKernelFor("stack", kAnyLayout, stp)->Launch(),
               "stack: the input \\{3,4\\} differs from the first \\{2,6\\}");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
