// The host kernels of tensor arrays: write_to_array, read_from_array and
// assign (deep copies, growth, checked indices), select_input,
// tensor_array_to_tensor (stack and concat against a plain copy loop, the
// array emptied) and lod_reset (each source, the replacement rule, checked
// offsets).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/assign.h"
#include "operators/params/tensor_array.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

using test::HostKernelFor;
using test::SetTensor;
using test::Values;

// The array read and write kernels and assign are looked up with any layout, the others in this
// test with NCHW. Precision is kAny in both, so the elements' type has to come from the tensors.
const Place kAnyAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
const Place kAnyNchw(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW);

// Fills each element with the value. Dims other than {1} serve to test what counts as a single
// index: {1, 1} holds one element, {2} holds two.
TensorZent Index(int64_t value, std::vector<int64_t> dims = {1}) {
  TensorZent t;
  std::vector<int64_t> values(1, value);
  int64_t n = 1;
  for (int64_t d : dims) n *= d;
  values.resize(n, value);
  SetTensor<int64_t>(&t, dims, values);
  return t;
}

// The index tensor and the param are locals, which is enough because the launch finishes before
// they go out of scope.
void Write(const TensorZent& x, int64_t id, TensorArray* array) {
  TensorZent i = Index(id);
  operators::WriteToArrayParam p;
  p.X = &x;
  p.I = &i;
  p.Out = array;
  HostKernelFor("write_to_array", kAnyAny, p)->Launch();
}

TEST(WriteReadArray, GrowsAndCopiesDeeply) {
  TensorZent x;
  SetTensor<float>(&x, {2, 3}, {1, 2, 3, 4, 5, 6});
  x.set_lod({{0, 1, 2}});
  TensorArray array;
  // Writing at index 0 of an empty array has to grow it to one element.
  Write(x, 0, &array);
  ASSERT_EQ(array.size(), 1u);
  EXPECT_EQ(array[0].dims(), x.dims());
  EXPECT_EQ(array[0].lod(), x.lod());
  EXPECT_EQ(array[0].precision(), PrecisionType::kFloat);
  EXPECT_EQ(Values<float>(array[0]), Values<float>(x));

  // Starts with two positions and writes at 5: the array must grow to 6, keep position 0 and leave
  // the gap unfilled.
  TensorArray two(2);
  SetTensor<int32_t>(&two[0], {1}, {7});
  Write(x, 5, &two);
  ASSERT_EQ(two.size(), 6u);
  EXPECT_EQ(Values<int32_t>(two[0]), std::vector<int32_t>({7}));
  // An unwritten tensor reports numel 1, so the element count cannot tell that it is empty. The
  // memory size of 0 on the next line does.
  for (int i = 2; i < 5; ++i) EXPECT_EQ(two[i].numel(), 1) << "position " << i << " is empty";
  for (int i = 2; i < 5; ++i) EXPECT_EQ(two[i].memory_size(), 0u);
  EXPECT_EQ(Values<float>(two[5]), Values<float>(x));
  Write(x, 0, &two);  // below the size: replaced, size kept
  EXPECT_EQ(two.size(), 6u);
  EXPECT_EQ(Values<float>(two[0]), Values<float>(x));

  // Independent both ways.
  x.mutable_data<float>()[0] = 100;
  EXPECT_EQ(Values<float>(array[0])[0], 1);
  TensorZent i = Index(0, {1, 1});  // [1, 1] holds one element
  TensorZent out;
  operators::ReadFromArrayParam r;
  r.X = &array;
  r.I = &i;
  r.Out = &out;
  HostKernelFor("read_from_array", kAnyAny, r)->Launch();
  EXPECT_EQ(out.dims(), DDim({2, 3}));
  EXPECT_EQ(out.lod(), LoD({{0, 1, 2}}));
  EXPECT_EQ(Values<float>(out), std::vector<float>({1, 2, 3, 4, 5, 6}));
  // Now the other direction: changing what was read must leave the array's element alone.
  out.mutable_data<float>()[1] = -1;
  EXPECT_EQ(Values<float>(array[0])[1], 2);
}

// Index 2 is refused when reading an array of size 2 but is allowed when writing, where it
// appends. The null write_fatal marks that case.
TEST(WriteReadArrayDeathTest, IndicesAreChecked) {
  TensorZent x;
  SetTensor<float>(&x, {1}, {1});
  TensorArray array(2);
  struct Case {
    const char* what;
    TensorZent index;
    const char* read_fatal;
    const char* write_fatal;
  };
  std::vector<Case> cases;
  cases.push_back({"at the size", Index(2), "id is not valid", nullptr});
  cases.push_back({"negative", Index(-1), "read_from_array: a negative array index",
                   "write_to_array: a negative array index"});
  // The low 32 bits of 2^33 are 0, so an index cut to int32 would look like a valid position.
  cases.push_back({"past int32", Index(int64_t{1} << 33), "read_from_array I", "write_to_array I"});
  // Both elements are 0, a valid position, so it is the element count alone that must be refused.
  cases.push_back({"two elements", Index(0, {2}), "I should have only one element",
                   "input2 should have only one element"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    TensorZent out;
    operators::ReadFromArrayParam r;
    r.X = &array;
    r.I = &c.index;
    r.Out = &out;
    // The launch happens in a child process, so the array keeps its two elements for the following
    // cases.
    EXPECT_DEATH(HostKernelFor("read_from_array", kAnyAny, r)->Launch(), c.read_fatal);
    if (c.write_fatal == nullptr) continue;
    operators::WriteToArrayParam w;
    w.X = &x;
    w.I = &c.index;
    w.Out = &array;
    EXPECT_DEATH(HostKernelFor("write_to_array", kAnyAny, w)->Launch(), c.write_fatal);
  }
}

TEST(AssignKernel, TensorsAndArrays) {
  TensorZent x;
  SetTensor<int64_t>(&x, {3}, {1, 2, 3});
  TensorZent y;
  operators::AssignParam p;
  p.X = &x;
  p.Out = &y;
  HostKernelFor("assign", kAnyAny, p)->Launch();
  EXPECT_EQ(y.precision(), PrecisionType::kInt64);
  EXPECT_EQ(Values<int64_t>(y), std::vector<int64_t>({1, 2, 3}));
  // y must own its elements: changing x afterwards leaves y at 1.
  x.mutable_data<int64_t>()[0] = 9;
  EXPECT_EQ(Values<int64_t>(y)[0], 1);
  p.Out = &x;  // onto itself
  HostKernelFor("assign", kAnyAny, p)->Launch();
  // The 9 written above is still there, so assigning a tensor to itself neither clears nor
  // reallocates its contents away.
  EXPECT_EQ(Values<int64_t>(x), std::vector<int64_t>({9, 2, 3}));

  struct Case {
    size_t from, onto;
  };
  // Covers a target that is longer, one that must become empty and one that must grow. In each the
  // target ends with the source's size, so old elements past it are dropped.
  for (const Case& c : {Case{3, 5}, Case{0, 2}, Case{2, 0}}) {
    TensorArray from(c.from), onto(c.onto);
    for (size_t i = 0; i < c.from; ++i) SetTensor<float>(&from[i], {1}, {float(i)});
    operators::AssignParam a;
    a.X_array = &from;
    a.Out_array = &onto;
    // Arrays are handled by a kernel of their own alias and go through X_array and Out_array
    // instead of X and Out.
    HostKernelFor("assign", kAnyAny, a, "def_tensor_array")->Launch();
    ASSERT_EQ(onto.size(), c.from);
    for (size_t i = 0; i < c.from; ++i) EXPECT_EQ(Values<float>(onto[i])[0], float(i));
  }
  // With neither X nor X_array set there is nothing to copy, which must be fatal.
  operators::AssignParam none;
  EXPECT_DEATH(HostKernelFor("assign", kAnyAny, none)->Launch(),
               "x or x_array of assign must be set.");
}

TEST(SelectInputKernel, CopiesTheChosenCandidate) {
  TensorZent a, b, c, mask, out;
  // The candidates differ in dims, and the third in precision and LoD too, so the output must take
  // all of these from the chosen one.
  SetTensor<float>(&a, {1}, {1});
  SetTensor<float>(&b, {2}, {2, 3});
  SetTensor<int64_t>(&c, {2, 2}, {4, 5, 6, 7});
  c.set_lod({{0, 2}});
  SetTensor<int32_t>(&mask, {3}, {2, 0, 1});  // only the first counts
  operators::SelectInputParam p;
  p.X = {&a, &b, &c};
  p.Mask = &mask;
  p.Out = &out;
  HostKernelFor("select_input", kAnyNchw, p)->Launch();
  EXPECT_EQ(out.dims(), DDim({2, 2}));
  EXPECT_EQ(out.lod(), LoD({{0, 2}}));
  EXPECT_EQ(out.precision(), PrecisionType::kInt64);
  EXPECT_EQ(Values<int64_t>(out), std::vector<int64_t>({4, 5, 6, 7}));
  // A deep copy is expected here as well: the output keeps its 4 after the candidate changes.
  c.mutable_data<int64_t>()[0] = 0;
  EXPECT_EQ(Values<int64_t>(out)[0], 4);
  // The param still points at this tensor, so the new value is seen. With three candidates the
  // last valid mask is 2.
  SetTensor<int32_t>(&mask, {1}, {3});
  EXPECT_DEATH(HostKernelFor("select_input", kAnyNchw, p)->Launch(), "selects candidate 3 of 3");
}

// The plain join: element (pre j, k, post q) of the stack, or the rows of
// each element one after the other per pre index for the concat.
template <typename T>
std::vector<T> PlainJoin(const std::vector<std::vector<T>>& elems,
                         const std::vector<std::vector<int64_t>>& dims, int64_t axis) {
  std::vector<T> out;
  // Multiplies d over [b, e) and gives 1 for an empty range. Stacking on a new last axis relies on
  // this, as each block is then one element.
  auto product = [](const std::vector<int64_t>& d, int64_t b, int64_t e) {
    int64_t p = 1;
    for (int64_t i = b; i < e; ++i) p *= d[i];
    return p;
  };
  const int64_t rank = static_cast<int64_t>(dims[0].size());
  // Taken from the first element for all of them, so the dims before the axis must agree. The axis
  // must already be non-negative.
  const int64_t pre = product(dims[0], 0, axis);
  for (int64_t j = 0; j < pre; ++j) {
    for (size_t k = 0; k < elems.size(); ++k) {
      // The stack's post extent, or the concat's rows of the element.
      const int64_t block = product(dims[k], axis, rank);
      // Concatenating {2, 3} holding 1 to 6 with {2, 1} holding 7, 8 on axis 1 has pre = 2 and
      // blocks of 3 and 1, and gives 1 2 3 7 4 5 6 8. A block of 0 adds nothing.
      for (int64_t q = 0; q < block; ++q) out.push_back(elems[k][j * block + q]);
    }
  }
  return out;
}

// Runs each join in both modes, compares values and index with plain results, and then checks that
// the kernel has emptied its input. The precision must be the one that belongs to T.
template <typename T>
void CheckJoin(PrecisionType precision) {
  struct Case {
    const char* what;
    std::vector<std::vector<int64_t>> dims;
    int32_t axis;
    bool stack;
    std::vector<int64_t> out;
    // Each element's own extent on the axis, as floats. Stacking on -1 creates an axis that the
    // elements do not have, and the entry is then 1.
    std::vector<float> index;
  };
  const std::vector<Case> cases = {
      {"stack 0", {{2, 3}, {2, 3}, {2, 3}}, 0, true, {3, 2, 3}, {2, 2, 2}},
      {"stack 1", {{2, 3}, {2, 3}, {2, 3}}, 1, true, {2, 3, 3}, {3, 3, 3}},
      {"stack -1", {{2, 3}, {2, 3}, {2, 3}}, -1, true, {2, 3, 3}, {1, 1, 1}},
      {"stack one", {{5}}, 0, true, {1, 5}, {5}},
      {"concat 1", {{2, 3}, {2, 1}}, 1, false, {2, 4}, {3, 1}},
      {"concat 0", {{1, 3}, {2, 3}}, 0, false, {3, 3}, {1, 2}},
      {"concat middle", {{2, 1, 3}, {2, 4, 3}, {2, 0, 3}}, 1, false, {2, 5, 3}, {1, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TensorArray array(c.dims.size());
    std::vector<std::vector<T>> elems;
    // Counts on through all the elements of the array, so no value repeats and a swapped element
    // cannot go unnoticed.
    T next = 1;
    for (size_t k = 0; k < c.dims.size(); ++k) {
      int64_t n = 1;
      for (int64_t d : c.dims[k]) n *= d;
      std::vector<T> v;
      for (int64_t i = 0; i < n; ++i) v.push_back(next++);
      SetTensor<T>(&array[k], c.dims[k], v);
      // The values are kept apart because the launch empties the array, and the expected result is
      // worked out after it.
      elems.push_back(v);
    }
    TensorZent out, index;
    // Both outputs get their dims before the launch; the kernel compares Out with the joined shape
    // and refuses another one.
    out.Resize(c.out);
    index.Resize({static_cast<int64_t>(c.dims.size())});
    operators::TensorArrayToTensorParam p;
    p.X = &array;
    p.Out = &out;
    p.OutIndex = &index;
    p.axis = c.axis;
    p.use_stack = c.stack;
    auto k = HostKernelFor("tensor_array_to_tensor", kAnyNchw, p);
    k->Launch();
    // Only stack cases have a negative axis. It counts in the output's rank, so -1 over elements
    // of rank 2 becomes 2.
    const int64_t axis = c.axis < 0 ? c.axis + static_cast<int64_t>(c.dims[0].size()) + 1 : c.axis;
    EXPECT_EQ(out.precision(), precision);
    EXPECT_EQ(Values<T>(out), PlainJoin(elems, c.dims, axis));
    EXPECT_EQ(Values<float>(index), c.index);
    EXPECT_TRUE(array.empty());
    // Launches the same kernel a second time: its param still points at the array, which is now
    // empty.
    EXPECT_DEATH(k->Launch(), "Inputs\\(X\\) should not be empty.");
  }
}

TEST(TensorArrayToTensorKernel, StackAndConcatMatchAPlainCopy) {
  CheckJoin<float>(PrecisionType::kFloat);
  CheckJoin<int64_t>(PrecisionType::kInt64);
}

// Each case breaks one requirement and keeps the others valid. An axis of -1 is refused for a
// concat, while the stack accepts it.
TEST(TensorArrayToTensorKernelDeathTest, RefusesWhatItCannotJoin) {
  struct Case {
    const char* what;
    std::vector<std::vector<int64_t>> dims;
    std::vector<PrecisionType> precisions;
    int32_t axis;
    bool stack;
    std::vector<int64_t> out;
    const char* fatal;
  };
  const PrecisionType f = PrecisionType::kFloat;
  const std::vector<Case> cases = {
      {"bool", {{2}}, {PrecisionType::kBool}, 0, true, {1, 2}, "unsupported input\\(x\\) type:6"},
      {"precisions", {{2}, {2}}, {f, PrecisionType::kInt32}, 0, true, {2, 2},
       "elements of different precisions"},
      {"stack dims", {{2}, {3}}, {f, f}, 0, true, {2, 2}, "does not match the first element"},
      {"concat dims", {{2, 3}, {3, 3}}, {f, f}, 1, false, {2, 6},
       "does not match the first element"},
      {"out dims", {{2}, {2}}, {f, f}, 0, true, {2, 3}, "Out is \\{2,3\\} where the elements join"},
      {"negative concat axis", {{2}}, {f}, -1, false, {2}, "concatenation axis -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TensorArray array(c.dims.size());
    for (size_t k = 0; k < c.dims.size(); ++k) {
      array[k].Resize(c.dims[k]);
      // Reserves 8 bytes per element, enough for each precision used here. The untyped call takes
      // no element type, so the tag is set on the next line; the contents do not matter, as the
      // launch must be refused.
      array[k].mutable_data(array[k].numel() * 8);
      array[k].set_precision(c.precisions[k]);
    }
    TensorZent out, index;
    out.Resize(c.out);
    index.Resize({static_cast<int64_t>(c.dims.size())});
    operators::TensorArrayToTensorParam p;
    p.X = &array;
    p.Out = &out;
    p.OutIndex = &index;
    p.axis = c.axis;
    p.use_stack = c.stack;
    EXPECT_DEATH(HostKernelFor("tensor_array_to_tensor", kAnyNchw, p)->Launch(), c.fatal);
  }
}

TEST(LodResetKernel, EachSourceAndTheReplacementRule) {
  TensorZent x;
  // Five rows, so the last offset of each LoD below is 5.
  SetTensor<float>(&x, {5, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  struct Case {
    const char* what;
    // The LoD that X has before the launch. It must not survive: in "Y values" X has two levels
    // and the output gets just the one new level.
    LoD x_lod;
    bool y_given;
    LoD y_lod;
    std::vector<int32_t> y_values;
    std::vector<int32_t> target;
    LoD expected;
  };
  const std::vector<Case> cases = {
      {"target", {}, false, {}, {}, {0, 2, 5}, {{0, 2, 5}}},
      {"target replaces X's level", {{0, 2, 5}}, false, {}, {}, {0, 1, 5}, {{0, 1, 5}}},
      {"Y values", {{0, 1}, {0, 3, 5}}, true, {}, {0, 1, 5}, {}, {{0, 1, 5}}},
      {"Y LoD, both levels", {}, true, {{0, 1, 2}, {0, 3, 5}}, {}, {}, {{0, 1, 2}, {0, 3, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // X is shared by the cases, so its LoD is set each time, also when it is empty, to clear what
    // the case before left.
    x.set_lod(c.x_lod);
    TensorZent y, out;
    if (c.y_given) {
      if (c.y_values.empty()) {
        // Here Y brings its LoD and its single float is only filler. Float values are refused as
        // offsets, so this passes only if the LoD is preferred to the values.
        SetTensor<float>(&y, {1}, {0});
      } else {
        SetTensor<int32_t>(&y, {static_cast<int64_t>(c.y_values.size())}, c.y_values);
      }
      y.set_lod(c.y_lod);
    }
    operators::LodResetParam p;
    p.X = &x;
    // A null Y leaves target_lod as the source of the offsets.
    p.Y = c.y_given ? &y : nullptr;
    p.Out = &out;
    p.target_lod = c.target;
    HostKernelFor("lod_reset", kAnyNchw, p)->Launch();
    EXPECT_EQ(out.lod(), c.expected);
    EXPECT_EQ(out.dims(), x.dims());
    EXPECT_EQ(Values<float>(out), Values<float>(x));
    // The output must have its own memory. This also keeps X's first element at 0 for the cases
    // that follow.
    out.mutable_data<float>()[0] = 42;
    EXPECT_EQ(Values<float>(x)[0], 0);
  }
}

TEST(LodResetKernelDeathTest, NewOffsetsAreChecked) {
  TensorZent x;
  SetTensor<float>(&x, {5}, {0, 1, 2, 3, 4});
  struct Case {
    const char* what;
    std::vector<int32_t> y_values;
    std::vector<int32_t> target;
    const char* fatal;
  };
  // The offsets are checked against the five rows: 6 lies past them, 3 followed by 2 goes down,
  // and -1 is below zero. The message names the source that the offsets came from.
  const std::vector<Case> cases = {
      {"target past the rows", {}, {0, 2, 6}, "lod_reset target_lod"},
      {"target decreasing", {}, {0, 3, 2}, "lod_reset target_lod"},
      {"Y values negative", {0, -1}, {}, "lod_reset Y values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TensorZent y, out;
    if (!c.y_values.empty()) {
      SetTensor<int32_t>(&y, {static_cast<int64_t>(c.y_values.size())}, c.y_values);
    }
    operators::LodResetParam p;
    p.X = &x;
    // Empty y_values means that the case tests target_lod, so Y has to be null and not an empty
    // tensor.
    p.Y = c.y_values.empty() ? nullptr : &y;
    p.Out = &out;
    p.target_lod = c.target;
    EXPECT_DEATH(HostKernelFor("lod_reset", kAnyNchw, p)->Launch(), c.fatal);
  }
  TensorZent floats, out;
  // 0 and 5 would be valid offsets as int32, so the element type is the only thing to refuse.
  SetTensor<float>(&floats, {2}, {0, 5});
  operators::LodResetParam p;
  p.X = &x;
  p.Y = &floats;
  p.Out = &out;
  EXPECT_DEATH(HostKernelFor("lod_reset", kAnyNchw, p)->Launch(), "lod_reset Y");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
