// Every registered kernel on operands with a zero extent: it does nothing
// (its outputs keep zero elements), or, where Refusals() lists it, stops
// with its own fatal message; with a -1 extent in their place, it stops or
// ends. It never reads or writes memory it does not have. The kernels come
// from the registry's listing, so a new op type fails here until it has its
// row in Descriptions() (an "op/alias" row serves one kernel whose operands
// differ).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/kernel_registry.h"
#include "core/op_registry.h"
#include "operators/params/activation.h"
#include "operators/params/assign.h"
#include "operators/params/concat_split.h"
#include "operators/params/control_flow.h"
#include "operators/params/detection.h"
#include "operators/params/fill.h"
#include "operators/params/framework.h"
#include "operators/params/grid.h"
#include "operators/params/norm.h"
#include "operators/params/reduce.h"
#include "operators/params/sort.h"
#include "operators/params/tensor_array.h"
#include "operators/params/tensor_info.h"
#include "tests/model/model_fixtures.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

using test::MakeOp;
using test::TensorSpec;
namespace mw = model_writer;

// An operator description with its tensors, the zero extent in the first
// input, for elements of type `p`. A kernel without an operator gets its
// record from `bind` instead, over the same tensors, and `result` names the
// output that must stay empty (none when it is "").
struct ZeroCase {
  // The op type is left empty by the rows, which call MakeOp(""). RunZeroExtent() writes the
  // kernel's own type into it before building the harness, so one row can serve several op types.
  mw::OpDef op;
  // The order matters: Operands() walks this list, and Negative::operand counts along it. A spec
  // with neither values nor a zero extent is not treated as an operand.
  std::vector<TensorSpec> tensors;
  // Created after the tensors, and just on the operator path. The array named "feed" receives one
  // entry, the others are created without entries.
  std::vector<std::string> arrays = {};  // tensor-array variables (feed, fetch)
  // When this is set, RunZeroExtent() skips Attach, CheckShape and InferShape. The callback must
  // therefore fill the whole record and give the outputs whatever shape the kernel expects.
  std::function<void(test::OpHarness*, KernelBase*)> bind = nullptr;
  // Read on the bind path. With an operator, the first argument of its first output is checked
  // instead, so the order of the Output() calls in a row decides what is looked at.
  std::string result = "";
  // If no tensor carries this name, the alias's index type changes nothing. Rows that use "i" for
  // an index tensor get the override without further setup, and one_hot points it at "x".
  std::string index = "i";  // the operand whose type an alias's "_int32"/"_int64" names
};
using CaseFn = std::function<ZeroCase(PrecisionType p)>;

// Builds a spec without LoD or values; it does not itself check that an extent is zero. With dims
// such as {1, 3, 8, 8} the result is a shaped tensor without values, which Operands() passes over,
// so no -1 is ever put into it.
TensorSpec Empty(const std::string& name, std::vector<int64_t> dims, PrecisionType p) {
  return {name, std::move(dims), {}, {}, p};
}
// An output has no dims and no values, which is how Operands() tells it from an input. Its shape
// comes later, from InferShape() or from a bind callback.
TensorSpec Out(const std::string& name) { return {name, {}}; }
// Fills the tensor with ones: {4, 5} gives 20 of them. Empty dims give a single value, and a zero
// extent gives none. The extents must not be negative, since their product is cast to size_t to
// size the vector; MakeNegative() turns zeros into 2 before it calls this.
TensorSpec Values(const std::string& name, std::vector<int64_t> dims,
                  PrecisionType p = PrecisionType::kFloat) {
  // The product starts at 1, so a tensor of rank zero still gets its one element.
  int64_t n = 1;
  for (int64_t d : dims) n *= d;
  return {name, std::move(dims), {}, std::vector<double>(static_cast<size_t>(n), 1.0), p};
}

// Returns a function and not a case, because the element type is known only once a registered
// kernel is at hand. `attrs` adds the attributes of one op to the shared skeleton of one input and
// one output. Both arguments are captured by value, as the returned function outlives this call.
CaseFn Unary(std::function<mw::OpDef(mw::OpDef)> attrs, std::vector<int64_t> dims = {0, 3, 4}) {
  return [attrs, dims](PrecisionType p) {
    // Each call builds a new case, so the edits RunZeroExtent() and MakeNegative() make to one do
    // not reach the next run.
    return ZeroCase{attrs(MakeOp("").Input("X", {"x"}).Output("Out", {"y"})),
                    {Empty("x", dims, p), Out("y")}};
  };
}

// For the op variants that declare a second output, XShape. Out is declared first, so it is the
// output ExitEmpty() counts; XShape just has to exist for the operator.
CaseFn WithXShape(std::function<mw::OpDef(mw::OpDef)> attrs) {
  return [attrs](PrecisionType p) {
    return ZeroCase{
        attrs(MakeOp("").Input("X", {"x"}).Output("Out", {"y"}).Output("XShape", {"xs"})),
        {Empty("x", {0, 3, 4}, p), Out("y"), Out("xs")}};
  };
}

// Both operands have a zero extent by default and equal shapes, so no broadcast is involved in the
// empty run. With two operands the negative test tries every axis of both: 3 + 3 = 6 runs for each
// kernel.
CaseFn Binary(std::function<mw::OpDef(mw::OpDef)> attrs, std::vector<int64_t> y_dims = {0, 3, 4}) {
  return [attrs, y_dims](PrecisionType p) {
    return ZeroCase{attrs(MakeOp("").Input("X", {"x"}).Input("Y", {"y"}).Output("Out", {"z"})),
                    {Empty("x", {0, 3, 4}, p), Empty("y", y_dims, p), Out("z")}};
  };
}

// X is an empty batch of 3 x 4 matrices and Y a real 4 x 5 matrix, so the inner extent 4 agrees
// and the product would be {0, 3, 5}. Y has values, so a kernel that prepares Y ahead of its loop
// over rows has something real to read.
CaseFn MatrixProduct(std::function<mw::OpDef(mw::OpDef)> attrs) {
  return [attrs](PrecisionType p) {
    mw::OpDef op = attrs(MakeOp("").Input("X", {"x"}).Input("Y", {"y"}).Output("Out", {"z"}));
    // The int8 kernels need the switch and a scale for each input and for the output. The
    // attribute names are the argument name, its index and "_scale", and each list holds a single
    // scale. Other element types run without these attributes.
    if (p == PrecisionType::kInt8) {
      op.SetBool("enable_int8", true)
          .SetFloats("X0_scale", {0.1f})
          .SetFloats("Y0_scale", {0.1f})
          .SetFloats("Out0_scale", {0.1f});
    }
    // Y takes the same element type as X, so int8 kernels read int8 on both sides.
    return ZeroCase{op, {Empty("x", {0, 3, 4}, p), Values("y", {4, 5}, p), Out("z")}};
  };
}

// A convolution (or its transpose) of no images by a 3 x 3 filter, depthwise
// over 2 groups with `dw`; the int8 kernels read int8 filters and scales.
CaseFn Convolution(int32_t stride, bool dw) {
  // Captures stride and dw by value, so each row keeps its own setting. With 5 x 5 images, padding
  // 1 and a 3 x 3 filter, stride 1 keeps the size at 5, while a transpose of stride 2 gives (5 -
  // 1) * 2 - 2 + 3 = 9. Only the batch extent is zero, so the spatial sizes stay valid.
  return [stride, dw](PrecisionType p) {
    mw::OpDef op = MakeOp("")
                       .Input("Input", {"x"})
                       .Input("Filter", {"w"})
                       .Input("Bias", {"b"})
                       .Output("Output", {"y"})
                       .SetInts("strides", {stride, stride})
                       .SetInts("paddings", {1, 1})
                       .SetInt("groups", dw ? 2 : 1)
                       .SetInts("dilations", {1, 1});
    // The scales belong to the input, the filter and the output. The bias has none and stays float
    // below.
    if (p == PrecisionType::kInt8) {
      op.SetBool("enable_int8", true)
          .SetFloats("Input0_scale", {0.1f})
          .SetFloats("Filter0_scale", {0.2f})
          .SetFloats("Output0_scale", {0.3f});
    }
    // The filter's second extent is the channel count divided by the groups: 2 / 1 = 2 for the
    // plain case and 2 / 2 = 1 for the depthwise one. The bias has one float for each of the 2
    // output channels, whatever `p` is.
    return ZeroCase{op,
                    {Empty("x", {0, 2, 5, 5}, p), Values("w", {2, dw ? 1 : 2, 3, 3}, p),
                     Values("b", {2}), Out("y")}};
  };
}

// The int8 recurrent kernels read int8 weights with one scale per column.
mw::OpDef Int8Recurrence(mw::OpDef op, PrecisionType p, int columns) {
  // Any other element type gets the op back unchanged, so the rows can call this without a test of
  // their own.
  if (p != PrecisionType::kInt8) return op;
  // `columns` must equal the second extent of the weight: gru passes 6 for {2, 6} and lstm passes
  // 8 for {2, 8}. A shorter list would leave columns without a scale.
  return op.SetBool("enable_int8", true)
      .SetInt("bit_length", 8)
      .SetFloats("Weight0_scale", std::vector<float>(static_cast<size_t>(columns), 0.1f));
}
// Only the weight turns int8. The gru and lstm rows keep their input at float even for int8
// kernels, so `p` selects the weight's type here and not the input's.
TensorSpec RecurrentWeight(std::vector<int64_t> dims, PrecisionType p) {
  return Values("w", std::move(dims), p == PrecisionType::kInt8 ? p : PrecisionType::kFloat);
}

// A one-dimensional int32 tensor whose extent is the number of values. An empty list gives the
// shape {0}, which makes it an empty operand. The braces evaluate left to right, so the size is
// read before `values` is moved from; a reordering would record an extent of 0.
TensorSpec Int32s(const std::string& name, std::vector<double> values) {
  return {
      name, {static_cast<int64_t>(values.size())}, {}, std::move(values), PrecisionType::kInt32};
}

// Stands in for the attribute step when a row sets no attributes.
mw::OpDef Same(mw::OpDef op) { return op; }

// Maps an op type, or "op/alias", to the function that builds its case. Both tests walk the
// registry and look a kernel up here, first by "op/alias" and then by op type, so an "op/alias"
// row overrides the general one for just that kernel. A row is run only if the registry lists its
// op type.
std::map<std::string, CaseFn> Descriptions() {
  std::map<std::string, CaseFn> d;
  // Ops whose row needs nothing beyond one input and one output, over the default shape {0, 3, 4}.
  for (const char* t : {"abs", "erf", "exp", "floor", "gelu", "log", "negative", "reciprocal",
                        "relu", "rsqrt", "sigmoid", "sqrt", "square", "tanh"}) {
    d[t] = Unary(Same);
  }
  // Ops that take parameters set them explicitly, here and in the rows below.
  d["elu"] = Unary([](mw::OpDef op) { return op.SetFloat("alpha", 1.f); });
  d["sin"] = Unary(Same);
  d["cos"] = Unary(Same);
  // Y has one row against X's none, so a kernel that broadcasts Y's row over X's rows has a real
  // row but nothing to pair it with. Y stays float for every `p`. Out is declared before the two
  // norms and is thus the output that is counted.
  d["cos_sim"] = [](PrecisionType p) {
    return ZeroCase{
        MakeOp("")
            .Input("X", {"x"})
            .Input("Y", {"y"})
            .Output("Out", {"o"})
            .Output("XNorm", {"xn"})
            .Output("YNorm", {"yn"}),
        {Empty("x", {0, 3, 4}, p), Values("y", {1, 3, 4}), Out("o"), Out("xn"), Out("yn")}};
  };
  // Both parameters are ordinary values: the point is the empty input, not the edge of the
  // formula.
  d["hard_sigmoid"] =
      Unary([](mw::OpDef op) { return op.SetFloat("slope", 0.2f).SetFloat("offset", 0.5f); });
  d["hard_swish"] = Unary([](mw::OpDef op) {
    return op.SetFloat("threshold", 6.f).SetFloat("scale", 6.f).SetFloat("offset", 3.f);
  });
  d["mish"] = Unary([](mw::OpDef op) { return op.SetFloat("threshold", 20.f); });
  d["relu_clipped"] = Unary([](mw::OpDef op) { return op.SetFloat("Relu_clipped_coef", 6.f); });
  d["softplus"] =
      Unary([](mw::OpDef op) { return op.SetFloat("threshold", 20.f).SetFloat("beta", 1.f); });
  d["swish"] = Unary([](mw::OpDef op) { return op.SetFloat("beta", 1.f); });
  // The lower bound comes both as an attribute and as the tensor Min, which holds the value 1.
  // Because Min has a value, it counts as an operand, and the negative test also gives it a -1
  // extent.
  d["clip"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Min", {"lo"})
                        .Output("Out", {"y"})
                        .SetFloat("min", 0.f)
                        .SetFloat("max", 1.f),
                    {Empty("x", {0, 3, 4}, p), Values("lo", {1}), Out("y")}};
  };
  // All the print_ flags are on, so the kernel is asked for the name, type, shape, LoD and layout
  // of a tensor without elements and not just for its data.
  d["print"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("In", {"x"})
                        .Output("Out", {"y"})
                        .SetInt("first_n", -1)
                        .SetString("message", "")
                        .SetInt("summarize", 20)
                        .SetBool("print_tensor_name", true)
                        .SetBool("print_tensor_type", true)
                        .SetBool("print_tensor_shape", true)
                        .SetBool("print_tensor_lod", true)
                        .SetBool("print_tensor_layout", true)
                        .SetString("print_phase", "BOTH")
                        .SetBool("is_forward", true),
                    {Empty("x", {0, 3, 4}, p), Out("y")}};
  };
  d["pow"] = Unary([](mw::OpDef op) { return op.SetFloat("factor", 2.f); });
  d["sign"] = Unary(Same);
  // Bound to its record directly because its output is not empty: a rank of 3 gives three extents
  // to write, even when one of them is 0. `result` stays unset, so the check is that the kernel
  // ends normally.
  d["shape"] = [](PrecisionType p) {
    // The output is given its three int32 elements up front, since the bind path infers no shape.
    // Having neither values nor a zero extent, it does not count as an operand.
    ZeroCase c{MakeOp(""), {Empty("x", {0, 3, 4}, p), Empty("y", {3}, PrecisionType::kInt32)}};
    c.bind = [](test::OpHarness* h, KernelBase* k) {
      operators::ShapeParam param;
      param.X = h->tensor("x");
      param.Out = h->tensor("y");
      k->SetParam(param);
    };
    return c;
  };
  // LoD sequences: no rows, a level {0} of no sequences.
  d["sequence_conv"] = [](PrecisionType p) {
    // A LoD level lists offsets, one more than there are sequences, so {0} means none. The filter
    // has 12 rows because a context of 3 steps over 4 columns is 3 * 4 = 12, and 5 columns for the
    // output width.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Filter", {"f"})
                        .Output("Out", {"y"})
                        .SetInt("contextStart", -1)
                        .SetInt("contextStride", 1)
                        .SetInt("contextLength", 3),
                    {{"x", {0, 4}, {{0}}, {}, p}, Values("f", {12, 5}), Out("y")}};
  };
  // X has no LoD of its own, while Y carries the level to expand by, which describes no sequences.
  d["sequence_expand"] = [](PrecisionType p) {
    return ZeroCase{
        MakeOp("").Input("X", {"x"}).Input("Y", {"r"}).Output("Out", {"y"}).SetInt("ref_level", -1),
        {Empty("x", {0, 3}, p), {"r", {0, 3}, {{0}}, {}, p}, Out("y")}};
  };
  // This row ends in a refusal: Y's level {0} has one offset, and the kernel demands more than
  // one. The text is in Refusals().
  d["sequence_expand_as"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("").Input("X", {"x"}).Input("Y", {"r"}).Output("Out", {"y"}),
                    {Empty("x", {0, 4}, p), {"r", {0, 4}, {{0}}, {}, p}, Out("y")}};
  };
  // X holds lengths and has rank 1. With maxlen fixed at 4 the kernel need not search an empty X
  // for its largest length; the mask would be {0, 4}.
  d["sequence_mask"] = [](PrecisionType p) {
    return ZeroCase{
        MakeOp("").Input("X", {"x"}).Output("Y", {"y"}).SetInt("maxlen", 4).SetInt("out_dtype", 5),
        {Empty("x", {0}, p), Out("y")}};
  };
  // Refused as well, since X's level has a single offset. PadValue is given the element type of X,
  // so that the missing sequences are what stops the kernel and not a mismatch of types.
  d["sequence_pad"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("PadValue", {"v"})
                        .Output("Out", {"y"})
                        .Output("Length", {"n"})
                        .SetInt("padded_length", -1),
                    {{"x", {0, 3}, {{0}}, {}, p}, Values("v", {1}, p), Out("y"), Out("n")}};
  };
  // X again has the level {0}: no sequence to pool, hence no output row.
  d["sequence_pool"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("").Input("X", {"x"}).Output("Out", {"y"}).SetString("pooltype", "SUM"),
                    {{"x", {0, 3}, {{0}}, {}, p}, Out("y")}};
  };
  // X has a single column, one score for each step.
  d["sequence_softmax"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("").Input("X", {"x"}).Output("Out", {"y"}),
                    {{"x", {0, 1}, {{0}}, {}, p}, Out("y")}};
  };
  // Length has one entry for each row of X, so it is empty too. It is int64 for every `p`; only X
  // follows the kernel's element type.
  d["sequence_unpad"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("").Input("X", {"x"}).Input("Length", {"n"}).Output("Out", {"y"}),
                    {Empty("x", {0, 4}, p), Empty("n", {0}, PrecisionType::kInt64), Out("y")}};
  };
  // The answer is one bool whatever X holds, so the output cannot stay empty. The case is
  // therefore bound directly, with the output shaped {1} and no result named.
  d["is_empty"] = [](PrecisionType p) {
    ZeroCase c{MakeOp(""), {Empty("x", {0, 3, 4}, p), Empty("y", {1}, PrecisionType::kBool)}};
    c.bind = [](test::OpHarness* h, KernelBase* k) {
      operators::IsEmptyParam param;
      param.X = h->tensor("x");
      param.Out = h->tensor("y");
      k->SetParam(param);
    };
    return c;
  };
  // lod_array_length writes one count whatever the array holds.
  d["lod_array_length"] = [](PrecisionType p) {
    // Its only tensor is the output, which is not an operand, so the negative test runs this case
    // once and MakeNegative() changes nothing in it.
    ZeroCase c{MakeOp(""), {Empty("y", {1}, PrecisionType::kInt64)}};
    c.bind = [p](test::OpHarness* h, KernelBase* k) {
      operators::LoDArrayLengthParam param;
      // The array is built here and not through ZeroCase::arrays, which is read only on the
      // operator path. It holds one entry of no rows, so the array itself is not empty.
      param.x = h->AddTensorArray("a", {Empty("entry", {0, 3}, p)});
      param.out = h->tensor("y");
      k->SetParam(param);
    };
    return c;
  };
  // write_back lists its destination among the inputs.
  d["write_back"] = [](PrecisionType p) {
    // The destination starts without a shape, and `result` makes the run check that it has no
    // elements after the copy.
    ZeroCase c{MakeOp(""), {Empty("x", {0, 3, 4}, p), Out("y")}};
    c.bind = [](test::OpHarness* h, KernelBase* k) {
      operators::WriteBackParam param;
      param.x = h->tensor("x");
      param.y = h->tensor("y");
      k->SetParam(param);
    };
    c.result = "y";
    return c;
  };
  // The two dtype attributes are the same for every cast kernel. What X really holds is chosen by
  // Elements() from the alias, for example int64 for "int64_to_int32".
  d["cast"] = Unary([](mw::OpDef op) { return op.SetInt("in_dtype", 5).SetInt("out_dtype", 2); });
  // Layout changes are about image tensors, hence the four extents with an empty batch.
  for (const char* t : {"layout", "layout_once"}) {
    d[t] = [](PrecisionType p) {
      return ZeroCase{MakeOp("").Input("Input", {"x"}).Output("Out", {"y"}),
                      {Empty("x", {0, 3, 4, 4}, p), Out("y")}};
    };
  }
  d["leaky_relu"] = Unary([](mw::OpDef op) { return op.SetFloat("alpha", 0.1f); });
  d["relu6"] = Unary([](mw::OpDef op) { return op.SetFloat("threshold", 6.f); });
  d["thresholded_relu"] = Unary([](mw::OpDef op) { return op.SetFloat("threshold", 1.f); });
  // Normalises along the empty axis itself, so each of the 12 slices has no element to take a
  // maximum or a sum over.
  d["softmax"] = Unary([](mw::OpDef op) { return op.SetInt("axis", 0); });
  // In contrast to softmax above, the axis here has 3 elements and it is the number of slices that
  // is zero.
  d["log_softmax"] = Unary([](mw::OpDef op) { return op.SetInt("axis", 1); });
  // Both flags are on, so the sum runs backwards and leaves out the current element, the path with
  // the most index arithmetic at the ends.
  d["cumsum"] = Unary([](mw::OpDef op) {
    return op.SetInt("axis", 1).SetBool("exclusive", true).SetBool("reverse", true);
  });
  // Rolls along the empty axis: a shift reduced modulo the extent would divide by zero here unless
  // the kernel returns first.
  d["roll"] =
      Unary([](mw::OpDef op) { return op.SetInt64s("shifts", {1}).SetInt64s("axis", {0}); });
  // The last two axes form a 3 x 4 matrix; the zero extent is the number of matrices.
  d["tril_triu"] =
      Unary([](mw::OpDef op) { return op.SetInt("diagonal", 0).SetBool("lower", true); });
  // A 2 x 2 window at stride 1 fits 2 * 2 = 4 times into a 3 x 3 image and takes 2 * 2 * 2 = 8
  // values, so the result would be {0, 8, 4}.
  d["unfold"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Y", {"y"})
                        .SetInts("kernel_sizes", {2, 2})
                        .SetInts("strides", {1, 1})
                        .SetInts("paddings", {0, 0, 0, 0})
                        .SetInts("dilations", {1, 1}),
                    {Empty("x", {0, 2, 3, 3}, p), Out("y")}};
  };
  // X has 3 columns of probabilities but no rows, so there is nothing to draw. The fixed seed
  // keeps the run repeatable.
  d["sampling_id"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Out", {"y"})
                        .SetFloat("min", 0.f)
                        .SetFloat("max", 1.f)
                        .SetInt("seed", 3),
                    {Empty("x", {0, 3}, p), Out("y")}};
  };
  // The random fills write a shape with a zero extent.
  d["uniform_random"] = [](PrecisionType) {
    // The zero comes from the shape attribute, as there is no input. The negative test finds no
    // operand either and runs the case once, unchanged.
    return ZeroCase{MakeOp("")
                        .Output("Out", {"y"})
                        .SetInt64s("shape", {0, 3})
                        .SetFloat("min", -1.f)
                        .SetFloat("max", 1.f)
                        .SetInt("seed", 1)
                        .SetInt("dtype", 5),
                    {Out("y")}};
  };
  d["gaussian_random"] = [](PrecisionType) {
    // The zero is on the second axis, so a kernel that loops over the 3 rows meets rows of no
    // elements.
    return ZeroCase{MakeOp("").Output("Out", {"y"}).SetInt64s("shape", {3, 0}).SetInt("seed", 2),
                    {Out("y")}};
  };
  // The bias is nonzero and added after scaling, so the kernel has both steps to do.
  d["scale"] = Unary([](mw::OpDef op) {
    return op.SetFloat("scale", 2.f).SetFloat("bias", 1.f).SetBool("bias_after_scale", true);
  });
  // Picks along the empty axis, which the kernel refuses; its row in Refusals() quotes the shape
  // {0,3,4}. Changing the shape here means changing that text too.
  d["arg_max"] = Unary([](mw::OpDef op) { return op.SetInt64("axis", 0).SetInt("dtype", 3); });
  // Reductions over an axis the empty one survives: Out is {0, 4}.
  for (const char* t :
       {"reduce_max", "reduce_min", "reduce_sum", "reduce_mean", "reduce_all", "reduce_any"}) {
    // Here dim 1, with 3 elements, is reduced, so the empty axis 0 stays in the result. Reducing
    // axis 0 would give an output that holds elements, and ExitEmpty() would then exit with 3.
    d[t] = Unary([](mw::OpDef op) { return op.SetInts("dim", {1}); });
  }
  // Uses rank 4: reducing the axis of extent 2 leaves {0, 3, 3}.
  d["reduce_prod"] = Unary([](mw::OpDef op) { return op.SetInts("dim", {1}); }, {0, 2, 3, 3});
  // Moves the zero extent from the front to the middle, {3, 0, 4}, so an outer loop over 3 rows
  // still finds no elements.
  d["transpose"] = Unary([](mw::OpDef op) { return op.SetInts("axis", {1, 0, 2}); });
  d["transpose2"] = WithXShape([](mw::OpDef op) { return op.SetInts("axis", {1, 0, 2}); });
  // The 0 in the shape means "keep X's extent here", which is itself 0; the 12 is 3 * 4. The shape
  // has no -1, which could not be worked out from an element count of zero.
  d["reshape"] = Unary([](mw::OpDef op) { return op.SetInts("shape", {0, 12}); });
  d["reshape2"] = WithXShape([](mw::OpDef op) { return op.SetInts("shape", {0, 12}); });
  // Everything from axis 1 on is joined, giving {0, 12}.
  d["flatten"] = Unary([](mw::OpDef op) { return op.SetInt("axis", 1); });
  d["flatten2"] = WithXShape([](mw::OpDef op) { return op.SetInt("axis", 1); });
  // Joins axes 1 to 2, both ends included, again to {0, 12}.
  d["flatten_contiguous_range"] =
      WithXShape([](mw::OpDef op) { return op.SetInt("start_axis", 1).SetInt("stop_axis", 2); });
  // The channel count 4 must divide by the group count 2; the attribute is valid and only the
  // batch is empty.
  d["shuffle_channel"] = Unary([](mw::OpDef op) { return op.SetInt("group", 2); }, {0, 4, 2, 2});
  // With no axes named, the extents of 1 are dropped. X has none, and the zero extent must not be
  // mistaken for one.
  d["squeeze"] = Unary([](mw::OpDef op) { return op.SetInts("axes", {}); });
  d["squeeze2"] = WithXShape([](mw::OpDef op) { return op.SetInts("axes", {}); });
  // Puts a 1 in front, giving {1, 0, 3, 4}: the first extent is then nonzero although the tensor
  // is still empty.
  d["unsqueeze"] = Unary([](mw::OpDef op) { return op.SetInts("axes", {0}); });
  d["unsqueeze2"] = WithXShape([](mw::OpDef op) { return op.SetInts("axes", {0}); });
  // Padding must not create elements where there is no image: 3 + 1 + 1 = 5 on each side gives {0,
  // 2, 5, 5}, which is still empty.
  d["pad2d"] = Unary(
      [](mw::OpDef op) {
        return op.SetInts("paddings", {1, 1, 1, 1})
            .SetString("mode", "constant")
            .SetFloat("pad_value", 0.f)
            .SetString("data_format", "NCHW");
      },
      {0, 2, 3, 3});
  // A 2 x 2 window at stride 1 over 3 x 3 gives {0, 2, 2, 2}. Global pooling is off, so the window
  // and strides are what count.
  d["pool2d"] = Unary(
      [](mw::OpDef op) {
        return op.SetString("pooling_type", "avg")
            .SetInts("ksize", {2, 2})
            .SetBool("global_pooling", false)
            .SetInts("strides", {1, 1})
            .SetInts("paddings", {0, 0});
      },
      {0, 2, 3, 3});
  // In mode "all" one slope serves every element, so Alpha holds one value although X is empty.
  d["prelu"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Alpha", {"a"})
                        .Output("Out", {"y"})
                        .SetString("mode", "all"),
                    {Empty("x", {0, 3, 4}, p), Values("a", {1}), Out("y")}};
  };
  // Every op of this family shares one row; the element type differs from kernel to kernel and
  // comes from Elements(). For the dividing ops both operands are empty, so no divisor is read.
  for (const char* t : {"elementwise_add", "elementwise_sub", "elementwise_mul", "elementwise_div",
                        "elementwise_max", "elementwise_min", "elementwise_pow", "elementwise_mod",
                        "elementwise_floordiv"}) {
    d[t] = Binary([](mw::OpDef op) { return op.SetInt("axis", -1); });
  }
  for (const char* t : {"fusion_elementwise_add_activation", "fusion_elementwise_sub_activation",
                        "fusion_elementwise_mul_activation", "fusion_elementwise_div_activation",
                        "fusion_elementwise_max_activation", "fusion_elementwise_min_activation"}) {
    // The same operands with an activation applied to the result in the same kernel.
    d[t] = Binary([](mw::OpDef op) { return op.SetInt("axis", -1).SetString("act_type", "relu"); });
  }
  // Products of no rows by a Y [4, 5] that holds its values.
  d["matmul"] = MatrixProduct([](mw::OpDef op) {
    // The three product ops name their settings differently, so each passes its own attributes to
    // the shared shapes. Neither side is transposed here, or the inner extents 4 and 4 would no
    // longer meet.
    return op.SetBool("transpose_X", false).SetBool("transpose_Y", false).SetFloat("alpha", 1.f);
  });
  d["matmul_v2"] = MatrixProduct(
      [](mw::OpDef op) { return op.SetBool("trans_x", false).SetBool("trans_y", false); });
  // X is flattened after two axes to (0 * 3) x 4 and Y after one to 4 x 5.
  d["mul"] = MatrixProduct(
      [](mw::OpDef op) { return op.SetInt("x_num_col_dims", 2).SetInt("y_num_col_dims", 1); });
  for (const char* t : {"calib", "calib_once"}) {
    // The alias fixes what the kernel reads: float for "fp32_to_int8", int8 for "int8_to_fp32".
    // The scale is the same for either direction.
    d[t] = [](PrecisionType p) {
      return ZeroCase{MakeOp("").Input("Input", {"x"}).Output("Out", {"y"}).SetFloat("scale", 0.5f),
                      {Empty("x", {0, 3, 4}, p), Out("y")}};
    };
  }
  // The inputs differ on the joined axis, 2 and 3, so the result would be {0, 5, 4}. One concat
  // kernel refuses this, as its row in Refusals() says; the others are expected to do nothing.
  d["concat"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("").Input("X", {"a", "b"}).Output("Out", {"y"}).SetInt("axis", 1),
                    {Empty("a", {0, 2, 4}, p), Empty("b", {0, 3, 4}, p), Out("y")}};
  };
  // Three inputs, so the kernel goes on to a further operand after the first pair.
  d["sum"] = [](PrecisionType p) {
    return ZeroCase{
        MakeOp("").Input("X", {"a", "b", "c"}).Output("Out", {"y"}),
        {Empty("a", {0, 3}, p), Empty("b", {0, 3}, p), Empty("c", {0, 3}, p), Out("y")}};
  };
  for (const char* t : {"conv2d", "depthwise_conv2d"}) {
    // `t` is a const char*, so it is turned into a std::string to compare the text and not the
    // pointer.
    d[t] = Convolution(1, std::string(t) == "depthwise_conv2d");
  }
  // The weights are a compressed list: four values, four entries in Diffs to go with them, and two
  // counts in OcNonZeros. The int8 switch is on for every `p`, unlike in Convolution(), where it
  // depends on the element type.
  d["sparse_conv2d"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("Input", {"x"})
                        .Input("NonZeroWeights", {"w"})
                        .Input("OcNonZeros", {"n"})
                        .Input("Diffs", {"d"})
                        .Output("Output", {"y"})
                        .SetInts("strides", {1, 1})
                        .SetInts("paddings", {0, 0})
                        .SetInt("groups", 1)
                        .SetInts("dilations", {1, 1})
                        .SetBool("enable_int8", true)
                        .SetFloats("Filter0_scale", {0.5f}),
                    {Empty("x", {0, 2, 3, 3}, p), Values("w", {4}, p), Int32s("n", {0, 0}),
                     Int32s("d", {0, 0, 0, 0}), Out("y")}};
  };
  for (const char* t : {"conv2d_transpose", "depthwise_conv2d_transpose"}) {
    // Stride 2 makes the transpose enlarge its image, and the depthwise flag is worked out as for
    // the forward convolutions.
    d[t] = Convolution(2, std::string(t) == "depthwise_conv2d_transpose");
  }
  for (const char* t : {"batch_norm", "sync_batch_norm"}) {
    // The lambda captures nothing, since both op types take the same description; the type itself
    // is filled in later.
    d[t] = [](PrecisionType p) {
      mw::OpDef op = MakeOp("").Input("X", {"x"});
      // The argument names double as variable names, which lets the loops below create the
      // matching tensors from the same lists.
      for (const char* in : {"Scale", "Bias", "Mean", "Variance"}) op.Input(in, {in});
      // Y has to be the first output. The statistics hold one value per channel and are not empty
      // for a batch of no images, so counting one of them would fail the case.
      op.Output("Y", {"y"});
      for (const char* out : {"MeanOut", "VarianceOut", "SavedMean", "SavedVariance"}) {
        op.Output(out, {out});
      }
      // is_test makes the kernel use the given Mean and Variance; statistics taken from an empty
      // batch would divide by a count of zero.
      op.SetFloat("epsilon", 1e-5f)
          .SetFloat("momentum", 0.9f)
          .SetBool("is_test", true)
          .SetString("data_layout", "NCHW");
      ZeroCase c{op, {Empty("x", {0, 2, 3, 3}, p), Out("y")}};
      // Each statistic has 2 values, one for each channel of X's {0, 2, 3, 3}.
      for (const char* in : {"Scale", "Bias", "Mean", "Variance"})
        c.tensors.push_back(Values(in, {2}));
      for (const char* out : {"MeanOut", "VarianceOut", "SavedMean", "SavedVariance"}) {
        c.tensors.push_back(Out(out));
      }
      // The outputs of the second loop must each have a tensor in the case, in step with the names
      // declared on the op above.
      return c;
    };
  }
  d["fc"] = [](PrecisionType p) {
    // in_num_col_dims 1 makes the first axis the rows: {0, 6} times {6, 4} plus 4 biases would
    // give {0, 4}.
    mw::OpDef op = MakeOp("")
                       .Input("Input", {"x"})
                       .Input("W", {"w"})
                       .Input("Bias", {"b"})
                       .Output("Out", {"y"})
                       .SetInt("in_num_col_dims", 1);
    // The int8 kernels read int8 weights and their scales.
    if (p == PrecisionType::kInt8) {
      // As for the convolutions, input, weight and output each get one scale.
      op.SetBool("enable_int8", true)
          .SetFloats("Input0_scale", {0.1f})
          .SetFloats("W0_scale", {0.1f})
          .SetFloats("Out0_scale", {0.1f});
    }
    // The bias stays float for the int8 kernels as well.
    return ZeroCase{op,
                    {Empty("x", {0, 6}, p), Values("w", {6, 4}, p), Values("b", {4}), Out("y")}};
  };
  // feed and fetch move one tensor between a tensor array and a variable.
  d["feed"] = [](PrecisionType p) {
    // The source array is named "feed" because RunZeroExtent() looks for exactly that name and
    // puts one entry into it, {0, 3} or, in a negative run, {-1, 3}. Entry 0, selected by col,
    // therefore exists.
    return ZeroCase{MakeOp("").Input("X", {"feed"}).Output("Out", {"y"}).SetInt("col", 0),
                    {Out("y")},
                    {"feed"}};
  };
  d["fetch"] = [](PrecisionType p) {
    // The destination is a tensor array and not a tensor, so ExitEmpty() does not count its
    // elements. What is checked is that the kernel ends normally.
    return ZeroCase{MakeOp("").Input("X", {"x"}).Output("Out", {"fetch"}).SetInt("col", 0),
                    {Empty("x", {0, 3}, p)},
                    {"fetch"}};
  };
  // The fills write a shape with a zero extent; a range is never empty
  // (start equal to end is refused).
  d["fill_constant"] = [](PrecisionType) {
    // There is no input, so the zero extent is given by the shape attribute.
    return ZeroCase{MakeOp("")
                        .Output("Out", {"y"})
                        .SetInt("dtype", 5)
                        .SetInts("shape", {0, 3})
                        .SetFloat("value", 1.f)
                        .SetBool("force_cpu", false),
                    {Out("y")}};
  };
  d["fill_constant_batch_size_like"] = [](PrecisionType p) {
    // The shape's first extent, 1, is a placeholder that the batch of Input replaces: {1, 4}
    // becomes {0, 4}.
    return ZeroCase{MakeOp("")
                        .Input("Input", {"x"})
                        .Output("Out", {"y"})
                        .SetInt("dtype", 5)
                        .SetInts("shape", {1, 4})
                        .SetFloat("value", 1.f),
                    {Empty("x", {0, 3}, p), Out("y")}};
  };
  // Takes its shape from X, so the value 2 is written zero times.
  d["fill_any_like"] = Unary([](mw::OpDef op) { return op.SetFloat("value", 2.f); });
  d["fill_zeros_like"] = Unary(Same);
  d["range"] = [](PrecisionType p) {
    // Values() writes ones, so start, end and step are all 1. That is the refused range, and the
    // reason this row expects a fatal message though none of its operands has a zero extent.
    return ZeroCase{
        MakeOp("").Input("Start", {"s"}).Input("End", {"e"}).Input("Step", {"d"}).Output("Out",
                                                                                          {"y"}),
        {Values("s", {1}, p), Values("e", {1}, p), Values("d", {1}, p), Out("y")}};
  };
  // Keeps rows 1 and 2 of the 3 on the middle axis. The empty axis asks for offset 0 and extent 0,
  // which is the only window that fits.
  d["crop"] = Unary([](mw::OpDef op) {
    return op.SetInts("offsets", {0, 1, 0}).SetInts("shape", {0, 2, 4});
  });
  d["crop_tensor"] = Unary([](mw::OpDef op) {
    return op.SetInts("offsets", {0, 1, 0}).SetInts("shape", {0, 2, 4});
  });
  // Repeats the middle axis twice, to {0, 6, 4}; the empty axis is repeated once.
  d["expand"] = Unary([](mw::OpDef op) { return op.SetInts("expand_times", {1, 2, 1}); });
  // The -1 keeps X's own extent, here 0, and a new axis of 2 is put in front: {2, 0, 3, 4}. A
  // kernel that copies a block twice along the new axis copies blocks of no elements.
  d["expand_v2"] = Unary([](mw::OpDef op) { return op.SetInts("shape", {2, -1, 3, 4}); });
  d["tile"] = Unary([](mw::OpDef op) { return op.SetInts("repeat_times", {1, 2, 1}); });
  // The last axis grows from 1 to the target's 4. Both tensors have the same empty batch, so only
  // that axis is broadcast.
  d["expand_as"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("").Input("X", {"x"}).Input("target_tensor", {"t"}).Output("Out", {"y"}),
                    {Empty("x", {0, 3, 1}, p), Empty("t", {0, 3, 4}, p), Out("y")}};
  };
  // The padding covers three spatial axes, so each 3 becomes 5 while the batch stays empty.
  d["pad3d"] = Unary(
      [](mw::OpDef op) {
        return op.SetInts("paddings", {1, 1, 1, 1, 1, 1})
            .SetString("mode", "constant")
            .SetFloat("value", 0.f)
            .SetString("data_format", "NCDHW");
      },
      {0, 2, 3, 3, 3});
  // Slices the empty axis itself. The start -1 counts from the end, and -1 + 0 is still negative,
  // while the end 1 lies beyond the extent. Both have to be clamped to 0 for the slice to be
  // empty.
  d["slice"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("Input", {"x"})
                        .Output("Out", {"y"})
                        .SetInts("axes", {0})
                        .SetInts("starts", {-1})
                        .SetInts("ends", {1})
                        .SetInts("infer_flags", {1})
                        .SetInts("decrease_axis", {}),
                    {Empty("x", {0, 3, 4}, p), Out("y")}};
  };
  // Walks the empty axis backwards. The start -1 names a last element that does not exist, and the
  // end -100 lies far before the beginning, so the clamping for negative strides is what keeps the
  // count at zero.
  d["strided_slice"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("Input", {"x"})
                        .Output("Out", {"y"})
                        .SetInts("axes", {0})
                        .SetInts("starts", {-1})
                        .SetInts("ends", {-100})
                        .SetInts("strides", {-1})
                        .SetInts("infer_flags", {1})
                        .SetInts("decrease_axis", {}),
                    {Empty("x", {0, 3, 4}, p), Out("y")}};
  };
  // Splits the empty axis in two, 0 / 2 = 0 rows each. The sections list is left empty, so num
  // decides.
  d["split"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Out", {"a", "b"})
                        .SetInt("axis", 0)
                        .SetInt("num", 2)
                        .SetInts("sections", {}),
                    {Empty("x", {0, 3, 4}, p), Out("a"), Out("b")}};
  };
  // The new axis comes first, so the result {2, 0, 3, 4} starts with a nonzero extent.
  d["stack"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("").Input("X", {"a", "b"}).Output("Y", {"y"}).SetInt("axis", 0),
                    {Empty("a", {0, 3, 4}, p), Empty("b", {0, 3, 4}, p), Out("y")}};
  };
  // num matches the 3 elements of axis 1 and the three outputs. Each output would be {0, 4};
  // ExitEmpty() counts the first.
  d["unstack"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Y", {"a", "b", "c"})
                        .SetInt("axis", 1)
                        .SetInt("num", 3),
                    {Empty("x", {0, 3, 4}, p), Out("a"), Out("b"), Out("c")}};
  };
  // assign_value and linspace have kernels only: their records are
  // filled here.
  d["assign_value"] = [](PrecisionType) {
    // The value lists of the record are left alone, since a shape of {0, 3} asks for no value.
    ZeroCase c{MakeOp(""), {Out("y")}};
    c.bind = [](test::OpHarness* h, KernelBase* k) {
      operators::AssignValueParam param;
      param.dtype = 5;
      param.shape = {0, 3};
      param.Out = h->tensor("y");
      // The output is resized by hand, as no operator infers its shape on the bind path.
      param.Out->Resize({0, 3});
      k->SetParam(param);
    };
    // Names the output to be counted; unlike shape or is_empty, this kernel's result has to be
    // empty.
    c.result = "y";
    return c;
  };
  d["linspace"] = [](PrecisionType p) {
    // No extent is zero here: Num is a real tensor whose value 0 asks for no points. A step
    // computed as a distance over Num - 1 would be divided by -1. All three inputs count as
    // operands, one axis each.
    ZeroCase c{MakeOp(""),
               {Values("start", {1}, p), Values("stop", {1}, p), Int32s("num", {0}), Out("y")}};
    c.bind = [](test::OpHarness* h, KernelBase* k) {
      operators::LinspaceParam param;
      param.Start = h->tensor("start");
      param.Stop = h->tensor("stop");
      param.Num = h->tensor("num");
      param.Out = h->tensor("y");
      k->SetParam(param);
    };
    // With zero points asked for, the output must not end up with elements.
    c.result = "y";
    return c;
  };
  // One axis has no points and the other has 3, so both grids would be {0, 3}. The second input
  // does hold data that could be repeated.
  d["meshgrid"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("").Input("X", {"a", "b"}).Output("Out", {"y", "z"}),
                    {Empty("a", {0}, p), Values("b", {3}, p), Out("y"), Out("z")}};
  };  d["unbind"] = [](PrecisionType p) {
    // Axis -2 of a rank of 3 is axis 1, whose extent 3 matches the three outputs. The negative
    // axis has to be wrapped before it is used as an index.
    return ZeroCase{
        MakeOp("").Input("X", {"x"}).Output("Out", {"a", "b", "c"}).SetInt("axis", -2),
        {Empty("x", {0, 3, 4}, p), Out("a"), Out("b"), Out("c")}};
  };
  // mean's Out always holds its one value (NaN over no elements, which its
  // kernel test checks): no output stays empty, only the reads are watched.
  // Bound to its record directly, as the operator's one-element Out is not
  // what this test watches.
  d["mean"] = [](PrecisionType p) {
    // The output is given a value, so Operands() lists it beside X. The negative test then has 3 +
    // 1 = 4 variants, the last one with the -1 in the output's shape.
    ZeroCase c{MakeOp(""), {Empty("x", {0, 3, 4}, p), Values("y", {1})}};
    c.bind = [](test::OpHarness* h, KernelBase* k) {
      operators::MeanParam param;
      param.X = h->tensor("x");
      param.Out = h->tensor("y");
      k->SetParam(param);
    };
    return c;
  };
  // The offsets have 2 * 3 * 3 = 18 channels, a pair for each point of the 3 x 3 filter, and the
  // mask 3 * 3 = 9. Both share the empty batch with the input, while filter and bias hold data.
  d["deformable_conv"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("Input", {"x"})
                        .Input("Filter", {"w"})
                        .Input("Offset", {"off"})
                        .Input("Mask", {"m"})
                        .Input("Bias", {"b"})
                        .Output("Output", {"y"})
                        .SetInts("strides", {1, 1})
                        .SetInts("paddings", {1, 1})
                        .SetInts("dilations", {1, 1})
                        .SetInt("groups", 1)
                        .SetInt("deformable_groups", 1)
                        .SetInt("im2col_step", 1),
                    {Empty("x", {0, 2, 5, 5}, p), Values("w", {2, 2, 3, 3}),
                     Empty("off", {0, 18, 5, 5}, p), Empty("m", {0, 9, 5, 5}, p),
                     Values("b", {2}), Out("y")}};
  };
  // Normalisation: a batch of no images, or no rows.
  d["instance_norm"] = [](PrecisionType p) {
    // Scale has one value for each of the 3 channels. Y is declared first; the saved statistics
    // are further outputs that are not counted.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Scale", {"s"})
                        .Output("Y", {"y"})
                        .Output("SavedMean", {"m"})
                        .Output("SavedVariance", {"v"})
                        .SetFloat("epsilon", 1e-5f),
                    {Empty("x", {0, 3, 4}, p), Values("s", {3}), Out("y"), Out("m"), Out("v")}};
  };
  d["group_norm"] = [](PrecisionType p) {
    // The 4 channels divide evenly into 2 groups, so the empty batch is the one unusual thing
    // about the input.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Y", {"y"})
                        .Output("Mean", {"m"})
                        .Output("Variance", {"v"})
                        .SetFloat("epsilon", 1e-5f)
                        .SetInt("groups", 2),
                    {Empty("x", {0, 4, 3}, p), Out("y"), Out("m"), Out("v")}};
  };
  // Recurrent layers over no rows: no sequence at all.
  d["gru_unit"] = [](PrecisionType p) {
    // The hidden size is 2, so the input has 3 * 2 = 6 columns and the weight is {2, 6}. The
    // counted output is Gate, the first one declared.
    return ZeroCase{MakeOp("")
                        .Input("Input", {"x"})
                        .Input("HiddenPrev", {"h"})
                        .Input("Weight", {"w"})
                        .Output("Gate", {"g"})
                        .Output("ResetHiddenPrev", {"r"})
                        .Output("Hidden", {"y"})
                        .SetInt("gate_activation", 1)
                        .SetInt("activation", 2)
                        .SetBool("origin_mode", false),
                    {Empty("x", {0, 6}, p), Empty("h", {0, 2}, p), Values("w", {2, 6}), Out("g"),
                     Out("r"), Out("y")}};
  };
  d["gru"] = [](PrecisionType p) {
    // The sizes are those of gru_unit, but the rows are grouped by a LoD level, here of no
    // sequences. The first output is BatchGate.
    mw::OpDef op = MakeOp("")
                       .Input("Input", {"x"})
                       .Input("Weight", {"w"})
                       .Output("BatchGate", {"g"})
                       .Output("BatchResetHiddenPrev", {"r"})
                       .Output("BatchHidden", {"bh"})
                       .Output("Hidden", {"y"})
                       .SetString("gate_activation", "sigmoid")
                       .SetString("activation", "tanh")
                       .SetBool("is_reverse", false);
    // The 6 is the number of weight columns and has to change with the weight's shape. The input
    // is float even if the kernel's element type is int8.
    return ZeroCase{Int8Recurrence(op, p, 6),
                    {{"x", {0, 6}, {{0}}, {}, PrecisionType::kFloat}, RecurrentWeight({2, 6}, p),
                     Out("g"), Out("r"), Out("bh"), Out("y")}};
  };
  d["lstm"] = [](PrecisionType p) {
    // With a hidden size of 2 the input and the weight have 4 * 2 = 8 columns. Peepholes are off,
    // so the bias stays at 8 values and has no extra ones for them.
    mw::OpDef op = MakeOp("")
                       .Input("Input", {"x"})
                       .Input("Weight", {"w"})
                       .Input("Bias", {"b"})
                       .Output("Hidden", {"y"})
                       .Output("Cell", {"c"})
                       .Output("BatchGate", {"g"})
                       .Output("BatchCellPreAct", {"a"})
                       .SetBool("use_peepholes", false)
                       .SetBool("is_reverse", false)
                       .SetString("gate_activation", "sigmoid")
                       .SetString("cell_activation", "tanh")
                       .SetString("candidate_activation", "tanh");
    // One scale for each of the 8 weight columns, as in gru.
    return ZeroCase{Int8Recurrence(op, p, 8),
                    {{"x", {0, 8}, {{0}}, {}, PrecisionType::kFloat}, RecurrentWeight({2, 8}, p),
                     Values("b", {1, 8}), Out("y"), Out("c"), Out("g"), Out("a")}};
  };
  // rnn over no time steps (State keeps the initial states).
  d["rnn"] = [](PrecisionType p) {
    // The input is ordered by time, batch and features: no steps, 1 sequence, 3 features. The GRU
    // weights have 3 * 2 = 6 rows, by 3 input and 2 hidden columns, and the biases 6 values. Out
    // is the first output on purpose: State keeps real elements and would fail the count.
    return ZeroCase{MakeOp("")
                        .Input("Input", {"x"})
                        .Input("PreState", {"h"})
                        .Input("WeightList", {"w0", "w1", "b0", "b1"})
                        .Output("Out", {"y"})
                        .Output("DropoutState", {"ds"})
                        .Output("Reserve", {"rs"})
                        .Output("State", {"s"})
                        .SetFloat("dropout_prob", 0.f)
                        .SetBool("is_bidirec", false)
                        .SetInt("input_size", 3)
                        .SetInt("hidden_size", 2)
                        .SetInt("num_layers", 1)
                        .SetString("mode", "GRU")
                        .SetInt("seed", 0),
                    {Empty("x", {0, 1, 3}, p), Values("h", {1, 1, 2}), Values("w0", {6, 3}),
                     Values("w1", {6, 2}), Values("b0", {6}), Values("b1", {6}), Out("y"),
                     Out("ds"), Out("rs"), Out("s")}};
  };
  // The window of 5 channels is wider than the 3 there are, so it has to be cut at both ends.
  d["lrn"] = Unary(
      [](mw::OpDef op) {
        return op.SetInt("n", 5)
            .SetFloat("alpha", 1e-4f)
            .SetFloat("beta", 0.75f)
            .SetFloat("k", 1.f);
      },
      {0, 3, 4, 4});
  // Normalises over axis 1, which has 3 elements; there are no vectors to normalise.
  d["norm"] = Unary([](mw::OpDef op) { return op.SetInt("axis", 1).SetFloat("epsilon", 1e-10f); });
  // Takes the norm over the last axis, given as -1, so the result keeps the empty axis in front.
  d["p_norm"] = Unary([](mw::OpDef op) { return op.SetInt("axis", -1).SetFloat("porder", 2.f); });
  d["inverse"] = [](PrecisionType p) {
    // The matrices are square, as an inverse needs; there are just none of them.
    return ZeroCase{MakeOp("").Input("Input", {"x"}).Output("Output", {"y"}),
                    {Empty("x", {0, 3, 3}, p), Out("y")}};
  };
  // Normalisation covers the axes from 1 on, 3 * 4 = 12 elements for each row, and there is no
  // row.
  d["layer_norm"] = [](PrecisionType p) {
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Y", {"y"})
                        .Output("Mean", {"m"})
                        .Output("Variance", {"v"})
                        .SetInt("begin_norm_axis", 1)
                        .SetFloat("epsilon", 1e-5f),
                    {Empty("x", {0, 3, 4}, p), Out("y"), Out("m"), Out("v")}};
  };
  // Detection: a batch of no images, a feature map of no rows.
  d["box_coder"] = [](PrecisionType p) {
    // The 3 priors match the second axis of the target boxes and do hold values. They come first
    // in the list, so operand 0 of the negative runs is the prior, not the empty target.
    return ZeroCase{MakeOp("")
                        .Input("PriorBox", {"prior"})
                        .Input("TargetBox", {"x"})
                        .Output("OutputBox", {"y"})
                        .SetString("code_type", "decode_center_size")
                        .SetBool("box_normalized", true)
                        .SetInt("axis", 0),
                    {Values("prior", {3, 4}), Empty("x", {0, 3, 4}, p), Out("y")}};
  };
  for (const char* t : {"prior_box", "density_prior_box"}) {
    // Worked out here and captured by value, so the stored function does not need the loop
    // variable.
    const bool density = std::string(t) == "density_prior_box";
    d[t] = [density](PrecisionType p) {
      mw::OpDef op = MakeOp("")
                         .Input("Input", {"x"})
                         .Input("Image", {"img"})
                         .Output("Boxes", {"y"})
                         .Output("Variances", {"v"})
                         .SetFloats("variances", {0.1f, 0.1f, 0.2f, 0.2f})
                         .SetBool("clip", true)
                         .SetFloat("offset", 0.5f);
      // The two ops share inputs, outputs and the general attributes but describe their box sizes
      // differently. Each branch sets only the names its op reads.
      if (density) {
        op.SetFloats("fixed_sizes", {2.f})
            .SetFloats("fixed_ratios", {1.f})
            .SetInts("densities", {1});
      } else {
        op.SetFloats("min_sizes", {2.f})
            .SetFloats("max_sizes", {})
            .SetFloats("aspect_ratios", {1.f})
            .SetBool("flip", true);
      }
      // The zero is in the feature map's height, not in the batch. The image has a real 8 x 8
      // shape but no values, so it does not count as an operand, and the feature map gets a single
      // negative run.
      return ZeroCase{
          op, {Empty("x", {1, 2, 0, 3}, p), Empty("img", {1, 3, 8, 8}, p), Out("y"), Out("v")}};
    };
  }
  for (const char* t : {"multiclass_nms", "multiclass_nms2", "multiclass_nms3"}) {
    // Only the third variant has an output for the number of boxes of each image.
    const bool rois = std::string(t) == "multiclass_nms3";
    d[t] = [rois](PrecisionType p) {
      mw::OpDef op = MakeOp("")
                         .Input("BBoxes", {"x"})
                         .Input("Scores", {"s"})
                         .Output("Out", {"y"})
                         .Output("Index", {"i"})
                         .SetInt("background_label", 0)
                         .SetInt("keep_top_k", 2)
                         .SetInt("nms_top_k", 2)
                         .SetFloat("score_threshold", 0.1f)
                         .SetFloat("nms_threshold", 0.5f)
                         .SetFloat("nms_eta", 1.f)
                         .SetBool("normalized", true);
      // Scores are ordered by image, class and box, so the 3 boxes are the last axis there but the
      // second one of the boxes tensor.
      ZeroCase c{op, {Empty("x", {0, 3, 4}, p), Empty("s", {0, 2, 3}, p), Out("y"), Out("i")}};
      // The extra output and its tensor are added together; an output without a tensor in the case
      // would leave the op naming a variable that was not created.
      if (rois) {
        c.op.Output("NmsRoisNum", {"n"});
        c.tensors.push_back(Out("n"));
      }
      return c;
    };
  }
  // Two-stage tails: a feature map of no rows, a batch of no images, no boxes.
  d["anchor_generator"] = [](PrecisionType p) {
    // The feature map has no rows but 3 columns, so a step computed per column is fine while the
    // grid of anchors is empty. The one size and one ratio would give a single anchor for each
    // cell.
    return ZeroCase{MakeOp("")
                        .Output("Anchors", {"y"})
                        .Input("Input", {"x"})
                        .Output("Variances", {"v"})
                        .SetFloats("anchor_sizes", {32.f})
                        .SetFloats("aspect_ratios", {1.f})
                        .SetFloats("stride", {16.f, 16.f}),
                    {Empty("x", {1, 8, 0, 3}, p), Out("y"), Out("v")}};
  };
  for (const char* t : {"generate_proposals", "generate_proposals_v2"}) {
    // The second version takes the image's height and width, the first one three numbers. The flag
    // selects both the argument name and the second extent of the tensor below, which have to
    // agree.
    const bool v2 = std::string(t) == "generate_proposals_v2";
    d[t] = [v2](PrecisionType p) {
      // The anchors and variances are real {2, 2, 1, 4} tensors that fit the 2 x 2 score map with
      // one anchor for each cell. The proposals come first among the outputs and are the ones
      // counted.
      return ZeroCase{MakeOp("")
                          .Output("RpnRois", {"y"})
                          .Input("Scores", {"x"})
                          .Input("BboxDeltas", {"d"})
                          .Input(v2 ? "ImShape" : "ImInfo", {"im"})
                          .Input("Anchors", {"a"})
                          .Input("Variances", {"v"})
                          .Output("RpnRoiProbs", {"s"})
                          .SetInt("pre_nms_topN", 10)
                          .SetInt("post_nms_topN", 5)
                          .SetFloat("nms_thresh", 0.5f)
                          .SetFloat("min_size", 0.1f)
                          .SetFloat("eta", 1.f),
                      {Empty("x", {0, 1, 2, 2}, p), Empty("d", {0, 4, 2, 2}, p),
                       Empty("im", {0, v2 ? 2 : 3}, p), Values("a", {2, 2, 1, 4}),
                       Values("v", {2, 2, 1, 4}), Out("y"), Out("s")}};
    };
  }
  d["roi_align"] = [](PrecisionType p) {
    // The regions carry the level {0} to assign them to images, of which there are none. They are
    // float whatever `p` is.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("ROIs", {"r"})
                        .Output("Out", {"y"})
                        .SetFloat("spatial_scale", 1.f)
                        .SetInt("pooled_height", 2)
                        .SetInt("pooled_width", 2)
                        .SetInt("sampling_ratio", 2),
                    {Empty("x", {0, 3, 4, 4}, p), {"r", {0, 4}, {{0}}}, Out("y")}};
  };
  d["collect_fpn_proposals"] = [](PrecisionType p) {
    // A single level of boxes with its scores, both without rows. Each score tensor goes with the
    // box tensor of the same position.
    return ZeroCase{MakeOp("")
                        .Output("FpnRois", {"y"})
                        .Input("MultiLevelRois", {"x"})
                        .Input("MultiLevelScores", {"s"})
                        .SetInt("post_nms_topN", 10),
                    {Empty("x", {0, 4}, p), Empty("s", {0, 1}, p), Out("y")}};
  };
  d["distribute_fpn_proposals"] = [](PrecisionType p) {
    // Levels 2 to 3 make two output tensors. RestoreIndex is declared first, so it is the one that
    // is counted.
    return ZeroCase{MakeOp("")
                        .Output("RestoreIndex", {"y"})
                        .Input("FpnRois", {"x"})
                        .Output("MultiFpnRois", {"l2", "l3"})
                        .SetInt("min_level", 2)
                        .SetInt("max_level", 3)
                        .SetInt("refer_level", 3)
                        .SetInt("refer_scale", 224),
                    {Empty("x", {0, 4}, p), Out("y"), Out("l2"), Out("l3")}};
  };
  d["roi_perspective_transform"] = [](PrecisionType p) {
    // Each region has 8 numbers, the x and y of four corners, unlike the 4 of roi_align. The four
    // further outputs need tensors too, though only Out is counted.
    return ZeroCase{MakeOp("")
                        .Output("Out", {"y"})
                        .Input("X", {"x"})
                        .Input("ROIs", {"r"})
                        .Output("Mask", {"m"})
                        .Output("TransformMatrix", {"t"})
                        .Output("Out2InIdx", {"i"})
                        .Output("Out2InWeights", {"w"})
                        .SetFloat("spatial_scale", 1.f)
                        .SetInt("transformed_height", 2)
                        .SetInt("transformed_width", 2),
                    {Empty("x", {0, 3, 4, 4}, p), {"r", {0, 8}, {{0}}}, Out("y"), Out("m"),
                     Out("t"), Out("i"), Out("w")}};
  };
  d["retinanet_detection_output"] = [](PrecisionType p) {
    // One level with 3 anchors: boxes, scores and anchors agree on that 3. The anchors hold
    // values, while everything that belongs to an image has a batch of 0.
    return ZeroCase{MakeOp("")
                        .Output("Out", {"y"})
                        .Input("BBoxes", {"x"})
                        .Input("Scores", {"s"})
                        .Input("Anchors", {"a"})
                        .Input("ImInfo", {"im"})
                        .SetFloat("score_threshold", 0.05f)
                        .SetInt("nms_top_k", 10)
                        .SetFloat("nms_threshold", 0.5f)
                        .SetFloat("nms_eta", 1.f)
                        .SetInt("keep_top_k", 10),
                    {Empty("x", {0, 3, 4}, p), Empty("s", {0, 3, 2}, p), Values("a", {3, 4}),
                     Empty("im", {0, 3}, p), Out("y")}};
  };
  d["box_clip"] = [](PrecisionType p) {
    // ImInfo describes one real image although there is no box to clip to it.
    return ZeroCase{
        MakeOp("").Input("Input", {"x"}).Input("ImInfo", {"info"}).Output("Output", {"y"}),
        {Empty("x", {0, 4}, p), Values("info", {1, 3}), Out("y")}};
  };
  d["polygon_box_transform"] = [](PrecisionType p) {
    // The image has 3 channels of 2 x 2; only the batch is empty.
    return ZeroCase{MakeOp("").Input("Input", {"x"}).Output("Output", {"y"}),
                    {Empty("x", {0, 3, 2, 2}, p), Out("y")}};
  };
  d["matrix_nms"] = [](PrecisionType p) {
    // The same shapes as for multiclass_nms, with a second threshold that is applied after the
    // scores decay. The linear decay is selected, so the sigma is given but belongs to the other
    // form.
    return ZeroCase{MakeOp("")
                        .Input("BBoxes", {"x"})
                        .Input("Scores", {"s"})
                        .Output("Out", {"y"})
                        .Output("Index", {"i"})
                        .Output("RoisNum", {"n"})
                        .SetInt("background_label", 0)
                        .SetInt("keep_top_k", 2)
                        .SetInt("nms_top_k", 2)
                        .SetFloat("score_threshold", 0.1f)
                        .SetFloat("post_threshold", 0.1f)
                        .SetBool("normalized", true)
                        .SetBool("use_gaussian", false)
                        .SetFloat("gaussian_sigma", 2.f),
                    {Empty("x", {0, 3, 4}, p), Empty("s", {0, 2, 3}, p), Out("y"), Out("i"),
                     Out("n")}};
  };
  d["yolo_box"] = [](PrecisionType p) {
    // One anchor and 2 classes need 1 * (5 + 2) = 7 channels, and a 2 x 2 grid would give 4 boxes
    // for each image. ImgSize has a row for each image, so it is empty too, and its int32 type
    // does not follow `p`.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("ImgSize", {"img"})
                        .Output("Boxes", {"y"})
                        .Output("Scores", {"s"})
                        .SetInts("anchors", {10, 13})
                        .SetInt("class_num", 2)
                        .SetFloat("conf_thresh", 0.01f)
                        .SetInt("downsample_ratio", 32),
                    {Empty("x", {0, 7, 2, 2}, p), {"img", {0, 2}, {}, {}, PrecisionType::kInt32}, Out("y"),
                     Out("s")}};
  };
  d["decode_bboxes"] = [](PrecisionType p) {
    // batch_num is an attribute and has to say 0 as well, or the kernel would look for images that
    // Loc does not hold. The prior is {2, 3, 4}: the 3 boxes, then their variances, since these
    // are not encoded in the target.
    return ZeroCase{MakeOp("")
                        .Input("Loc", {"loc"})
                        .Input("Prior", {"prior"})
                        .Output("Bbox", {"y"})
                        .SetInt("batch_num", 0)
                        .SetInt("num_priors", 3)
                        .SetInt("num_loc_classes", 1)
                        .SetBool("share_location", true)
                        .SetBool("variance_encoded_in_target", false)
                        .SetString("code_type", "center_size"),
                    {Empty("loc", {0, 4}, p), Values("prior", {2, 3, 4}), Out("y")}};
  };
  d["correlation"] = [](PrecisionType p) {
    // Both feature maps have the same shape with an empty batch, so there is no pair of images to
    // compare.
    return ZeroCase{MakeOp("")
                        .Input("Input1", {"a"})
                        .Input("Input2", {"b"})
                        .Output("Output", {"y"})
                        .SetInt("pad_size", 0)
                        .SetInt("kernel_size", 1)
                        .SetInt("max_displacement", 1)
                        .SetInt("stride1", 1)
                        .SetInt("stride2", 1)
                        .SetInt("corr_type_multiply", 1),
                    {Empty("a", {0, 2, 3, 3}, p), Empty("b", {0, 2, 3, 3}, p), Out("y")}};
  };  // Resampling, sampling and rearranging: a batch of no images.
  d["affine_channel"] = [](PrecisionType p) {
    // One scale and one bias for each of the 3 channels. They hold data, so a kernel that reads
    // them before its loop over images finds it.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Scale", {"s"})
                        .Input("Bias", {"b"})
                        .Output("Out", {"y"}),
                    {Empty("x", {0, 3, 2, 2}, p), Values("s", {3}), Values("b", {3}), Out("y")}};
  };
  d["affine_grid"] = [](PrecisionType p) {
    // The output's shape is an attribute, and its batch of 0 agrees with the batch of Theta.
    return ZeroCase{MakeOp("")
                        .Input("Theta", {"x"})
                        .Output("Output", {"y"})
                        .SetInts("output_shape", {0, 1, 2, 2}),
                    {Empty("x", {0, 2, 3}, p), Out("y")}};
  };
  d["axpy"] = [](PrecisionType p) {
    // Here the scale comes first and varies by image: {0, 3} goes with the batch and channels of
    // {0, 3, 2, 2}. All three inputs are empty together.
    return ZeroCase{MakeOp("")
                        .Input("Scale", {"s"})
                        .Input("X", {"x"})
                        .Input("Bias", {"b"})
                        .Output("Out", {"y"}),
                    {Empty("s", {0, 3}, p), Empty("x", {0, 3, 2, 2}, p),
                     Empty("b", {0, 3, 2, 2}, p), Out("y")}};
  };
  for (const char* t :
       {"bilinear_interp", "nearest_interp", "bilinear_interp_v2", "nearest_interp_v2"}) {
    // The target size is given directly, so the 3 x 3 images would become 4 x 5, {0, 2, 4, 5}. No
    // ratio has to be worked out from an input without elements.
    d[t] = Unary(
        [](mw::OpDef op) {
          return op.SetInt("out_h", 4)
              .SetInt("out_w", 5)
              .SetBool("align_corners", false)
              .SetString("interp_method", "bilinear");
        },
        {0, 2, 3, 3});
  }
  d["dequantize_log"] = [](PrecisionType p) {
    // The dictionary is a float table for every `p`; only X follows the element type of the
    // kernel.
    return ZeroCase{MakeOp("").Input("X", {"x"}).Input("Dict", {"dict"}).Output("Out", {"y"}),
                    {Empty("x", {0, 4}, p), Values("dict", {128}), Out("y")}};
  };
  // In test mode no random mask is drawn, so the result depends on the input alone.
  d["dropout"] = Unary(
      [](mw::OpDef op) { return op.SetFloat("dropout_prob", 0.5f).SetBool("is_test", true); });
  d["grid_sampler"] = [](PrecisionType p) {
    // The grid holds an x and a y for each output pixel, hence the last extent 2, and has to have
    // the same batch as the images.
    return ZeroCase{MakeOp("").Input("X", {"x"}).Input("Grid", {"g"}).Output("Output", {"y"}),
                    {Empty("x", {0, 2, 3, 3}, p), Empty("g", {0, 3, 3, 2}, p), Out("y")}};
  };
  d["max_pool2d_with_index"] = [](PrecisionType p) {
    // A 2 x 2 window at stride 2 halves 4 x 4 to 2 x 2, both for the values and for the mask of
    // their positions.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Out", {"y"})
                        .Output("Mask", {"m"})
                        .SetInts("ksize", {2, 2})
                        .SetBool("global_pooling", false)
                        .SetInts("strides", {2, 2})
                        .SetInts("paddings", {0, 0}),
                    {Empty("x", {0, 2, 4, 4}, p), Out("y"), Out("m")}};
  };
  d["gather"] = [](PrecisionType p) {
    // No index could be valid on an axis without elements, so the index list is empty as well. It
    // is named "i", so an alias that ends in an index type replaces the int32 given here.
    return ZeroCase{MakeOp("").Input("X", {"x"}).Input("Index", {"i"}).Output("Out", {"y"}),
                    {Empty("x", {0, 3, 4}, p), Int32s("i", {}), Out("y")}};
  };
  d["scatter"] = [](PrecisionType p) {
    // Ids and Updates agree on zero rows. With overwrite off, updates are added to X, so an empty
    // run must not touch X either.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Ids", {"i"})
                        .Input("Updates", {"u"})
                        .Output("Out", {"y"})
                        .SetBool("overwrite", false),
                    {Empty("x", {0, 3}, p),
                     {"i", {0}, {}, {}, PrecisionType::kInt64},
                     Empty("u", {0, 3}, p),
                     Out("y")}};
  };
  d["gather_nd"] = [](PrecisionType p) {
    // Each index row has one coordinate, which selects a row of X. There are no index rows, so
    // none can point outside the empty X.
    return ZeroCase{MakeOp("").Input("X", {"x"}).Input("Index", {"i"}).Output("Out", {"y"}),
                    {Empty("x", {0, 3}, p), Empty("i", {0, 1}, PrecisionType::kInt64), Out("y")}};
  };
  for (const char* t : {"lookup_table", "lookup_table_v2", "lookup_table_dequant"}) {
    // Captures the pointer, not a copy of the text. That is fine because the names are string
    // literals, which live as long as the program.
    d[t] = [t](PrecisionType p) {
      // The older variants expect a trailing extent of 1 on the ids, {0, 1}, while v2 takes them
      // as {0}.
      const std::vector<int64_t> ids =
          std::string(t) == "lookup_table_v2" ? std::vector<int64_t>{0} : std::vector<int64_t>{0, 1};
      // The table itself is real, 4 rows of 3; the ids are what is missing. In a negative run the
      // ids may hold data, and their value 1 is a valid row of the table.
      return ZeroCase{MakeOp("")
                          .Input("W", {"w"})
                          .Input("Ids", {"i"})
                          .Output("Out", {"y"})
                          .SetInt64("padding_idx", -1),
                      {Values("w", {4, 3}, p), Empty("i", ids, PrecisionType::kInt64), Out("y")}};
    };
  }
  d["beam_search"] = [](PrecisionType p) {
    // Ids are int64 here for every `p`; the scores follow the kernel's element type.
    const PrecisionType i64 = PrecisionType::kInt64;
    // The scores carry two LoD levels. The first, {0, 0}, is one source with no candidates, and
    // the second, {0}, holds no candidates at all, which fits the 0 rows. The first output,
    // selected_ids, is counted.
    return ZeroCase{MakeOp("")
                        .Input("pre_ids", {"pi"})
                        .Input("pre_scores", {"ps"})
                        .Input("ids", {"ids"})
                        .Input("scores", {"sc"})
                        .Output("selected_ids", {"si"})
                        .Output("selected_scores", {"ss"})
                        .Output("parent_idx", {"pa"})
                        .SetInt("level", 0)
                        .SetInt("beam_size", 2)
                        .SetInt("end_id", 0)
                        .SetBool("is_accumulated", true),
                    {Empty("pi", {0, 1}, i64), Empty("ps", {0, 1}, p), Empty("ids", {0, 2}, i64),
                     {"sc", {0, 2}, {{0, 0}, {0}}, {}, p}, Out("si"), Out("ss"), Out("pa")}};
  };
  d["beam_search_decode"] = [](PrecisionType) {
    // The steps are in two arrays that are created without entries, so the kernel sees 0 steps and
    // refuses. There is no operand, so the negative test runs it once.
    ZeroCase c{MakeOp("")
                   .Input("Ids", {"ids"})
                   .Input("Scores", {"sc"})
                   .Output("SentenceIds", {"si"})
                   .Output("SentenceScores", {"ss"})
                   .SetInt("beam_size", 2)
                   .SetInt("end_id", 0),
               {Out("si"), Out("ss")}};
    // The names must match the arguments of Ids and Scores above, because the harness creates the
    // variables from this list.
    c.arrays = {"ids", "sc"};
    return c;
  };
  d["gather_tree"] = [](PrecisionType p) {
    // Ids and Parents have the same shape: no time steps, for 2 sources with beams of 3.
    return ZeroCase{
        MakeOp("").Input("Ids", {"ids"}).Input("Parents", {"par"}).Output("Out", {"y"}),
        {Empty("ids", {0, 2, 3}, p), Empty("par", {0, 2, 3}, p), Out("y")}};
  };
  d["scatter_nd_add"] = [](PrecisionType p) {
    // One coordinate for each update, none of them present. The int32 index type is the default
    // for this row and gives way to the one an alias names.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Index", {"i"})
                        .Input("Updates", {"u"})
                        .Output("Out", {"y"}),
                    {Empty("x", {0, 3}, p), Empty("i", {0, 1}, PrecisionType::kInt32),
                     Empty("u", {0, 3}, p), Out("y")}};
  };
  for (const char* t : {"one_hot", "one_hot_v2"}) {
    d[t] = [t](PrecisionType) {
      // The older op takes a trailing extent of 1, which its output replaces by the depth; v2 adds
      // the depth as a new axis. Either way the result is {0, 3}.
      const std::vector<int64_t> dims =
          std::string(t) == "one_hot" ? std::vector<int64_t>{0, 1} : std::vector<int64_t>{0};
      ZeroCase c{
          MakeOp("").Input("X", {"x"}).Output("Out", {"y"}).SetInt("depth", 3).SetInt("dtype", 5),
          {Empty("x", dims, PrecisionType::kInt64), Out("y")}};
      // The input holds the indices in this op, so an alias such as "one_hot_v2_int32" has to
      // change the type of "x" and not of a tensor "i".
      c.index = "x";
      return c;
    };
  }
  d["where_index"] = [](PrecisionType p) {
    // The number of output rows is the number of true elements, which is zero for a condition
    // without elements.
    return ZeroCase{MakeOp("").Input("Condition", {"c"}).Output("Out", {"y"}),
                    {Empty("c", {0, 3}, p), Out("y")}};
  };
  d["where"] = [](PrecisionType p) {
    // The condition is bool for every kernel, while X and Y share the kernel's element type.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Y", {"yy"})
                        .Input("Condition", {"c"})
                        .Output("Out", {"y"}),
                    {Empty("x", {0, 3}, p), Empty("yy", {0, 3}, p),
                     Empty("c", {0, 3}, PrecisionType::kBool), Out("y")}};
  };
  d["unique_with_counts"] = [](PrecisionType p) {
    // Index is an output, but it is given as {0} with a fixed int32 type. Its zero extent makes
    // Operands() list it, so the negative runs also try a -1 there.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Out", {"y"})
                        .Output("Index", {"i"})
                        .Output("Count", {"n"}),
                    {Empty("x", {0}, p), Empty("i", {0}, PrecisionType::kInt32), Out("y"),
                     Out("n")}};
  };
  // An upscale factor of 2 takes 2 * 2 = 4 channels for each output channel, so 8 channels give
  // {0, 2, 4, 4}.
  d["pixel_shuffle"] =
      Unary([](mw::OpDef op) { return op.SetInt("upscale_factor", 2); }, {0, 8, 2, 2});
  d["argsort"] = [](PrecisionType p) {
    // Both outputs have the shape of X; the sorted values are declared first and are counted.
    return ZeroCase{MakeOp("").Input("X", {"x"}).Output("Out", {"y"}).Output("Indices", {"i"}),
                    {Empty("x", {0, 3, 4}, p), Out("y"), Out("i")}};
  };
  // Flips the empty axis together with a real one of 4. Computing the last index of the empty axis
  // as extent - 1 gives -1, which must not be used for a read.
  d["flip"] = Unary([](mw::OpDef op) { return op.SetInts("axis", {0, 2}); });
  d["assign"] = Unary([](mw::OpDef op) { return op; });
  // The new level {0} ends at row 0, which agrees with X's zero rows. A level that ends anywhere
  // else would claim rows X does not have.
  d["lod_reset"] = Unary([](mw::OpDef op) { return op.SetInts("target_lod", {0}); });
  // LoD sequences: splitting nothing releases both sides; merging two
  // sides without data is fatal; decoding no positions is refused.
  d["split_lod_tensor"] = [](PrecisionType p) {
    // The mask has one bool for each row of X, so there are no rows for either side.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Mask", {"m"})
                        .Output("OutTrue", {"t"})
                        .Output("OutFalse", {"f"})
                        .SetInt("level", 0),
                    {Empty("x", {0, 3, 4}, p), Empty("m", {0, 1}, PrecisionType::kBool), Out("t"),
                     Out("f")}};
  };
  d["merge_lod_tensor"] = [](PrecisionType p) {
    // All inputs are without data, so the kernel stops at its demand for at least one initialised
    // side. In the negative runs the operands beside the -1 do hold data.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("Mask", {"m"})
                        .Input("InTrue", {"t"})
                        .Input("InFalse", {"f"})
                        .Output("Out", {"y"})
                        .SetInt("level", 0),
                    {Empty("x", {0, 3, 4}, p), Empty("m", {0, 1}, PrecisionType::kBool),
                     Empty("t", {0, 3, 4}, p), Empty("f", {0, 3, 4}, p), Out("y")}};
  };
  d["crf_decoding"] = [](PrecisionType p) {
    // The transition table has 3 + 2 = 5 rows for 3 tags, the extra two for the start and the end.
    // The table is valid, so the refusal comes from the emission's zero rows.
    return ZeroCase{MakeOp("")
                        .Input("Emission", {"e"})
                        .Input("Transition", {"w"})
                        .Output("ViterbiPath", {"y"}),
                    {Empty("e", {0, 3}, p), Values("w", {5, 3}), Out("y")}};
  };
  d["ctc_align"] = [](PrecisionType p) {
    // InputLength has one row for each sequence, none here, and has the same element type as the
    // input.
    return ZeroCase{MakeOp("")
                        .Input("Input", {"x"})
                        .Input("InputLength", {"n"})
                        .Output("Output", {"y"})
                        .Output("OutputLength", {"k"})
                        .SetInt("blank", 0)
                        .SetBool("merge_repeated", true)
                        .SetInt("padding_value", 0),
                    {Empty("x", {0, 4}, p), Empty("n", {0, 1}, p), Out("y"), Out("k")}};
  };
  d["im2sequence"] = [](PrecisionType p) {
    // A 2 x 2 kernel at stride 1 fits 3 * 3 = 9 times into a 4 x 4 image, and each step has 3 * 2
    // * 2 = 12 values. Without images there are no steps.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Out", {"y"})
                        .SetInts("kernels", {2, 2})
                        .SetInts("strides", {1, 1})
                        .SetInts("paddings", {0, 0, 0, 0}),
                    {Empty("x", {0, 3, 4, 4}, p), Out("y")}};
  };
  d["select_input"] = [](PrecisionType p) {
    // The mask holds 0 and is written out, because Values() would put a 1 there and a 1 would
    // select a second input that the op does not have.
    return ZeroCase{MakeOp("").Input("X", {"x"}).Input("Mask", {"m"}).Output("Out", {"y"}),
                    {Empty("x", {0, 3, 4}, p), {"m", {1}, {}, {0}, PrecisionType::kInt32},
                     Out("y")}};
  };
  d["write_to_array"] = [](PrecisionType p) {
    // Writes at position 0 of an array that starts without entries, so the kernel has to grow it.
    // The output is an array, and ExitEmpty() does not count its elements.
    ZeroCase c{MakeOp("").Input("X", {"x"}).Input("I", {"i"}).Output("Out", {"arr"}),
               {Empty("x", {0, 3, 4}, p), {"i", {1}, {}, {0}, PrecisionType::kInt64}}};
    // Creates the destination. Any name but "feed" gives an array without entries.
    c.arrays = {"arr"};
    return c;
  };
  d["read_from_array"] = [](PrecisionType p) {
    // The index 0 is the one valid position, as the callback puts a single entry into the array.
    ZeroCase c{MakeOp(""), {{"i", {1}, {}, {0}, PrecisionType::kInt64}, Out("y")}};
    c.bind = [p](test::OpHarness* h, KernelBase* k) {
      operators::ReadFromArrayParam param;
      // The entry keeps its zero extent in the negative run too, since MakeNegative() changes only
      // the tensors listed in the case.
      param.X = h->AddTensorArray("arr", {Empty("e", {0, 3}, p)});
      param.I = h->tensor("i");
      param.Out = h->tensor("y");
      k->SetParam(param);
    };
    // The tensor read from the array must have no elements, like its entry.
    c.result = "y";
    return c;
  };
  d["tensor_array_to_tensor"] = [](PrecisionType p) {
    ZeroCase c{MakeOp(""), {Out("y"), Out("idx")}};
    c.bind = [p](test::OpHarness* h, KernelBase* k) {
      operators::TensorArrayToTensorParam param;
      param.X = h->AddTensorArray("arr", {Empty("e", {0, 3}, PrecisionType::kFloat)});
      param.Out = h->tensor("y");
      // Stacking one {0, 3} entry adds an axis in front, hence {1, 0, 3}. The shape is set here
      // because the bind path runs no shape inference.
      param.Out->Resize({1, 0, 3});
      param.OutIndex = h->tensor("idx");
      // One array entry needs one value in the index output. This output holds an element, so "y"
      // is the one named as the result.
      param.OutIndex->Resize({1});
      param.use_stack = true;
      k->SetParam(param);
    };
    c.result = "y";
    return c;
  };
  // Reverses the empty first axis and, through -1, the last axis of 4.
  d["reverse"] = Unary([](mw::OpDef op) { return op.SetInts("axis", {0, -1}); });
  d["reverse/def_tensor_array"] = [](PrecisionType p) {
    // The case has no tensors at all: the data is in arrays made by the callback. The key names
    // the alias, so this row serves just that kernel and the plain "reverse" row serves the
    // others.
    ZeroCase c{MakeOp(""), {}};
    c.bind = [p](test::OpHarness* h, KernelBase* k) {
      operators::ReverseParam param;
      param.X_array = h->AddTensorArray("arr", {Empty("e", {0, 3}, p)});
      // The output array is created without entries, and no result is named for it.
      param.Out_array = h->AddTensorArray("out");
      k->SetParam(param);
    };
    return c;
  };
  d["index_select"] = [](PrecisionType p) {
    // Selects along axis 1, where the indices 2 and 0 lie within the extent of 3, so the result
    // would be {0, 2, 4}. The index tensor holds real data here, unlike in the gather row.
    return ZeroCase{MakeOp("").Input("X", {"x"}).Input("Index", {"n"}).Output("Out", {"y"}).SetInt(
                        "dim", 1),
                    {Empty("x", {0, 3, 4}, p),
                     {"n", {2}, {}, {2, 0}, PrecisionType::kInt64},
                     Out("y")}};
  };
  d["top_k"] = [](PrecisionType p) {
    // Takes 2 of the 4 elements on the last axis, which would give {0, 3, 2}.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Output("Out", {"y"})
                        .Output("Indices", {"i"})
                        .SetInt("k", 2),
                    {Empty("x", {0, 3, 4}, p), Out("y"), Out("i")}};
  };
  d["top_k_v2"] = [](PrecisionType p) {
    // Works on the empty axis, so K is a tensor with the value 0: asking for one element or more
    // would exceed the extent. K counts as an operand because it holds a value.
    return ZeroCase{MakeOp("")
                        .Input("X", {"x"})
                        .Input("K", {"k"})
                        .Output("Out", {"y"})
                        .Output("Indices", {"i"})
                        .SetInt("axis", 0),
                    {Empty("x", {0, 3, 4}, p), Int32s("k", {0}), Out("y"), Out("i")}};
  };
  // Control flow, comparisons, logic and counters: operands without
  // elements. A loop's condition without data is fatal; a block whose input
  // holds no memory is skipped.
  for (const char* t : {"while", "conditional_block"}) {
    // The two ops run a block of a program and share this setup, but fill different records.
    const bool loop = std::string(t) == "while";
    d[t] = [loop](PrecisionType) {
      // The condition is bool whatever the kernel's place says, so the element type passed in is
      // ignored.
      ZeroCase c{MakeOp(""), {Empty("x", {0, 3, 4}, PrecisionType::kBool)}};
      c.bind = [loop](test::OpHarness* h, KernelBase* k) {
        // The program has a root block and a child whose parent is block 0, both without ops. The
        // records point at block 1, the child, so that a valid block is there if the kernel gets
        // that far.
        mw::ProgramBuilder prog;
        prog.AddBlock();
        prog.AddBlock(0);
        // Held by shared_ptr and handed to the record, so the program lives on after this callback
        // returns and is still there when Launch() runs.
        std::shared_ptr<const fbs::ProgramDescView> desc =
            test_models::ProgramView(prog.Serialize());
        if (loop) {
          // The loop gets its condition both as a tensor and by the name "x"; the two must refer
          // to the same variable in the scope.
          operators::WhileParam param;
          param.cond = h->tensor("x");
          param.block_idx = 1;
          param.program_desc = desc;
          param.exec_scope = h->scope();
          param.cond_name = "x";
          k->SetParam(param);
        } else {
          operators::ConditionalBlockParam param;
          param.cond = h->tensor("x");
          // Lists the empty tensor as an input of the block, the condition under which the kernel
          // skips the block instead of running it.
          param.inputs = {h->scope()->FindVar("x")};
          param.block_idx = 1;
          param.program_desc = desc;
          param.exec_scope = h->scope();
          k->SetParam(param);
        }
      };
      // No result is named: "while" has to stop with its refusal, and "conditional_block" just has
      // to end.
      return c;
    };
  }
  for (const char* t :
       {"equal", "not_equal", "less_than", "less_equal", "greater_than", "greater_equal"}) {
    // The comparisons read elements of the kernel's own type, so both operands follow `p`.
    d[t] = Binary([](mw::OpDef op) { return op.SetInt("axis", -1).SetBool("force_cpu", false); });
  }
  // Elements() returns bool for these by their name prefix, whatever their place or alias.
  for (const char* t : {"logical_and", "logical_or", "logical_xor"}) d[t] = Binary(Same);
  d["logical_not"] = Unary(Same);
  d["increment"] = Unary([](mw::OpDef op) { return op.SetFloat("step", 1.f); });
  return d;
}

// The element type a kernel reads: named by its alias where the alias names
// one, else its place's precision (any: float).
PrecisionType Elements(const KernelKey& key) {
  // Tested before the alias table, because these ops read bool even where the place or alias
  // suggests another type. rfind with position 0 can match only at the start, so it is a prefix
  // test: "logical_and" passes.
  if (key.op_type == "reduce_all" || key.op_type == "reduce_any" ||
      key.op_type.rfind("logical_", 0) == 0) {
    return PrecisionType::kBool;
  }
  // floordiv's float-place kernel named "def" divides int32 elements.
  if (key.op_type == "elementwise_floordiv" && key.alias == "def" &&
      key.place.precision == PrecisionType::kFloat) {
    // An exception by op, alias and place together: without it the alias "def" would fall through
    // to the place's precision and give float operands.
    return PrecisionType::kInt32;
  }
  // Built once, on the first call. The names are whole aliases and not patterns, so a new alias
  // needs its own row here unless its place's precision is already right. For conversions the
  // source type counts: "int64_to_int32" reads int64. For "ids_int32" the elements are float, and
  // Indices() takes care of the ids.
  static const std::map<std::string, PrecisionType> by_alias = {
      {"fp32", PrecisionType::kFloat},
      {"int64", PrecisionType::kInt64},
      {"i64", PrecisionType::kInt64},
      {"reduce_prod_i64", PrecisionType::kInt64},
      {"int32", PrecisionType::kInt32},
      {"int32_mod", PrecisionType::kInt32},
      {"int16", PrecisionType::kInt16},
      {"uint8", PrecisionType::kUInt8},
      {"float32", PrecisionType::kFloat},
      {"def_float", PrecisionType::kFloat},
      {"def_int32", PrecisionType::kInt32},
      {"int32_def", PrecisionType::kInt32},
      {"int32_precision", PrecisionType::kInt32},
      {"unstack_int32", PrecisionType::kInt32},
      {"int32_slice", PrecisionType::kInt32},
      {"array_int32_slice", PrecisionType::kInt32},
      {"def_int64", PrecisionType::kInt64},
      {"int64_def", PrecisionType::kInt64},
      {"array_def_int64", PrecisionType::kInt64},
      {"def_int8", PrecisionType::kInt8},
      {"def_bool", PrecisionType::kBool},
      {"bool_slice", PrecisionType::kBool},
      {"array_bool_slice", PrecisionType::kBool},
      {"fp32_to_int8", PrecisionType::kFloat},
      {"fp32_to_int32", PrecisionType::kFloat},
      {"fp32_to_int64", PrecisionType::kFloat},
      {"int8_to_fp32", PrecisionType::kInt8},
      {"int32_to_fp32", PrecisionType::kInt32},
      {"int32_to_int64", PrecisionType::kInt32},
      {"int64_to_fp32", PrecisionType::kInt64},
      {"int64_to_int32", PrecisionType::kInt64},
      {"sum_i32", PrecisionType::kInt32},
      {"sum_i64", PrecisionType::kInt64},
      {"sum_fp32", PrecisionType::kFloat},
      {"argsort_fp32", PrecisionType::kFloat},
      {"argsort_int32", PrecisionType::kInt32},
      {"argsort_int64", PrecisionType::kInt64},
      {"flip_fp32", PrecisionType::kFloat},
      {"flip_i64", PrecisionType::kInt64},
      {"int8", PrecisionType::kInt8},
      // Elements, then indices.
      {"int8_int64", PrecisionType::kInt8},
      {"int8_int32", PrecisionType::kInt8},
      {"float_int32", PrecisionType::kFloat},
      {"float32_int64", PrecisionType::kFloat},
      {"int32_int32", PrecisionType::kInt32},
      {"int32_int64", PrecisionType::kInt32},
      {"int64_int32", PrecisionType::kInt64},
      {"int64_int64", PrecisionType::kInt64},
      {"ids_int32", PrecisionType::kFloat},
      {"ids_int64", PrecisionType::kFloat},
      {"one_hot_v2_int32", PrecisionType::kInt32}};
  // An alias that is missing from the table is no error: it falls through to the place.
  auto it = by_alias.find(key.alias);
  if (it != by_alias.end()) return it->second;
  const PrecisionType p = key.place.precision;
  // A place that accepts any precision says nothing about the elements, so float is used.
  return p == PrecisionType::kAny ? PrecisionType::kFloat : p;
}

// The index type an alias names last ("float_int32": int32 indices);
// kUnk when it names none.
PrecisionType Indices(const KernelKey& key) {
  // This looks at the last part of the alias alone, so it also answers for names such as
  // "fp32_to_int32". That has no effect in a case without a tensor of the name ZeroCase::index.
  const std::string& a = key.alias;
  auto ends = [&a](const char* tail) {
    const std::string t = tail;
    // The comparison of sizes is strict and also keeps the subtraction from wrapping. The alias
    // "int32" has 5 characters against the 6 of "_int32" and does not match, so a plain element
    // type is not taken for an index type.
    return a.size() > t.size() && a.compare(a.size() - t.size(), t.size(), t) == 0;
  };
  if (ends("_int32")) return PrecisionType::kInt32;
  if (ends("_int64")) return PrecisionType::kInt64;
  return PrecisionType::kUnk;
}

// Exits 3 when the output `name` holds elements, else 0 after printing a
// marker; with `any_result` the result is not looked at.
[[noreturn]] void ExitEmpty(test::OpHarness& h, const std::string& name, bool any_result) {
  // A variable that does not exist, or that holds something other than a tensor, such as a tensor
  // array, passes without a count.
  Variable* var = h.scope()->FindVar(name);
  if (!any_result && var != nullptr && var->IsType<TensorZent>() &&
      var->Get<TensorZent>().numel() != 0) {
    // Printed before the exit so that the death test's report shows which output held elements and
    // how many.
    std::fprintf(stderr, "output %s holds %lld elements\n", name.c_str(),
                 static_cast<long long>(var->Get<TensorZent>().numel()));
    // Neither test accepts an exit code of 3: one wants 0 or SIGABRT, the other exactly 0 when no
    // refusal is listed.
    std::exit(3);
  }
  // Both tests match this text, one in full and one by "nothing done". It shows that the child
  // came through Launch(), so an exit with code 0 from elsewhere does not pass.
  std::fprintf(stderr, "zero extent: nothing done\n");
  std::exit(0);
}

// The operands of a case: the tensors that hold values or have a zero
// extent (outputs have neither).
std::vector<TensorSpec*> Operands(ZeroCase* c) {
  // The pointers lead into c->tensors and become invalid if that vector grows or the case is
  // moved. The order is that of the list, which gives Negative::operand its meaning.
  std::vector<TensorSpec*> operands;
  for (TensorSpec& t : c->tensors) {
    // Values or a zero extent is enough. The answer depends on the present contents, so calling
    // this again after MakeNegative() could give another list.
    if (!t.values.empty() || std::count(t.dims.begin(), t.dims.end(), 0) > 0) {
      operands.push_back(&t);
    }
  }
  return operands;
}

// Operand `n.operand` gets -1 for its extent `n.axis` (the unknown extent a
// reshape of an empty tensor keeps), 2 for its zero extents elsewhere, and
// no values; every other operand holds data: the empty ones get 2 for
// their zero extents and values of 1 without a LoD. So a kernel may join,
// broadcast or index the -1 with data.
struct Negative {
  // A position in the list Operands() returns, not in ZeroCase::tensors. The two differ when an
  // output stands before an input.
  size_t operand;
  // Must be below the rank of that operand. For a case without operands, {0, 0} is passed and
  // neither field is used.
  size_t axis;
};
void MakeNegative(ZeroCase* c, const Negative& n) {
  // Taken once, before any change: the loop below removes the zero extents and clears values,
  // which is what Operands() goes by.
  std::vector<TensorSpec*> operands = Operands(c);
  for (size_t i = 0; i < operands.size(); ++i) {
    TensorSpec* t = operands[i];
    // Noted before the dims change, to tell an operand that never had data from one with chosen
    // values, such as the indices {2, 0} of index_select.
    const bool empty = t->values.empty();
    // For {0, 3, 4} with axis 1 this and the next step give {2, -1, 4}, while an operand beside it
    // becomes {2, 3, 4}.
    for (int64_t& d : t->dims) d = d == 0 ? 2 : d;
    if (i == n.operand) {
      t->dims[n.axis] = -1;
      // A list of values could not match a shape with a -1. The LoD and the element type of this
      // operand stay as they were.
      t->values.clear();
      continue;
    }
    // Rebuilt through Values(), which leaves out the LoD, as a level such as {0} would no longer
    // fit the 2 rows. Operands that had values keep both their values and their LoD.
    if (empty) *t = Values(t->name, t->dims, t->precision);
  }
}

// In a child process: attach, infer, launch; then the result still has zero
// elements. A kernel without an operator is bound to its record directly.
// With `negative`, an operand has a -1 extent instead (MakeNegative),
// the entry a feed reads has -1 rows, and the kernel only has to end.
void RunZeroExtent(const KernelKey& key, const CaseFn& fn,
                   std::optional<Negative> negative = std::nullopt) {
  // The case is built anew in the child, from the element type this one kernel reads.
  ZeroCase c = fn(Elements(key));
  // Has to happen before the harness is made from c.op, since the rows leave the type empty.
  c.op.type = key.op_type;
  if (negative) MakeNegative(&c, *negative);
  // Lets the alias decide between int32 and int64 indices. It overrides the type the row gave,
  // also when the tensor of that name is an output.
  if (Indices(key) != PrecisionType::kUnk) {
    for (TensorSpec& t : c.tensors) {
      if (t.name == c.index) t.precision = Indices(key);
    }
  }
  // Constructed after all changes to the case.
  test::OpHarness h(c.op);
  for (const TensorSpec& t : c.tensors) h.AddTensor(t);
  // The direct path ends in ExitEmpty(), which does not return, so the operator path below is not
  // reached from here.
  if (c.bind) {
    std::unique_ptr<KernelBase> kernel =
        test::CreateRegisteredKernel(key.op_type, key.place, key.alias);
    // A kernel listed by the registry but not created ends the child with SIGABRT, which differs
    // from the normal exit expected of a kernel that does nothing.
    if (kernel == nullptr) std::abort();
    c.bind(&h, kernel.get());
    kernel->Launch();
    ExitEmpty(h, c.result, negative.has_value());
  }
  // The arrays exist before Attach(), which looks up the variables that the op names.
  for (const std::string& a : c.arrays) {
    if (a == "feed") {
      // The entry gets the extent under test, since MakeNegative() does not reach into arrays: {0,
      // 3} normally, {-1, 3} in a negative run.
      h.AddTensorArray(a, {Empty("entry", {negative ? -1 : 0, 3}, Elements(key))});
    } else {
      h.AddTensorArray(a);
    }
  }
  // A refusal by the operator counts as a stop. The "[F " in the message is the mark the negative
  // test looks for, and the abort gives the signal it accepts; with a plain zero extent and no row
  // in Refusals() the same stop is a failure.
  if (!h.Attach() || !h.CheckShape()) {
    std::fprintf(stderr, "[F the operator refuses the zero extent\n");
    std::abort();
  }
  // Gives the outputs their shapes from the empty inputs, so the count in ExitEmpty() looks at
  // what the operator inferred unless the kernel resized it. It has to come after the shape check
  // and before the launch.
  h.InferShape();
  std::unique_ptr<KernelBase> kernel =
      test::CreateRegisteredKernel(key.op_type, key.place, key.alias);
  if (kernel == nullptr) std::abort();
  // The kernel gets the record the operator filled in Attach(); without this step it would run on
  // a record with no tensors.
  h.op()->BindParamToKernel(kernel.get());
  kernel->Launch();
  // The result (the first output) has no elements either.
  ExitEmpty(h, c.op.outputs.front().arguments->front(), negative.has_value());
}

// The kernels (op type, "op/alias" or "op/alias place") whose text refuses
// a zero extent, with the fatal line each gives; every other kernel does
// nothing.
const std::map<std::string, std::string>& Refusals() {
  // Some texts contain a shape or a count from their row in Descriptions(), for example {0,3,4},
  // so the two have to be changed together. A row that no kernel uses fails the first test.
  static const std::map<std::string, std::string> r = {
      // An argmax over an axis of no elements has nothing to pick.
      {"arg_max", "arg_max: axis 0 of X {0,3,4} has no element to pick"},
      {"beam_search_decode",
       "Check failed: (step_num > 0UL): 0!>0 beam search steps should be larger than 0"},
      // Inputs that all hold no data leave the element type unknown.
      {"concat/def arm/any/NCHW", "Concat does not implement for the input type:1"},
      {"crf_decoding", "emission_dims[0] != 0 test error!"},
      {"merge_lod_tensor", "Check failed: in_true->IsInitialized() || in_false->IsInitialized(): "},
      // A range from 1 to 1 is refused, not empty.
      {"range", "The step should be greater than 0 while start < end."},
      {"sequence_expand_as", "Check failed: (y_lod[0].size() > 1u): 1!>1 "},
      {"sequence_pad",
       "The size of SequencePadOp Input(X)'s lod info can't be less than 2. But the size we "
       "received is 1"},
      {"while", "the condition {0,3,4} holds no data"},
  };
  return r;
}

// The refusal of `key` ("" when it has none); records which rows were used.
std::string RefusalOf(const KernelKey& key, std::set<std::string>* used) {
  // Goes from the most exact name to the least, and the first hit wins. So "concat/def
  // arm/any/NCHW" concerns one kernel on one place, while "range" covers every kernel of that op.
  for (const std::string& name : {key.op_type + "/" + key.alias + " " + key.place.DebugString(),
                                  key.op_type + "/" + key.alias, key.op_type}) {
    auto it = Refusals().find(name);
    if (it != Refusals().end()) {
      // Notes the name that matched, not the kernel, so that the test can find rows which never
      // matched.
      used->insert(name);
      return it->second;
    }
  }
  // An empty text tells the caller that the kernel is expected to do nothing and exit normally.
  return "";
}

// Runs each registered kernel in a child process on its zero-extent case and demands one of two
// ends: exit code 0 with the marker, or SIGABRT with the text listed for it.
TEST(ZeroExtentDeathTest, EveryRegisteredKernelDoesNothingOrStops) {
  const KernelCreatorRegistry& registry = KernelCreatorRegistry::Global();
  const std::map<std::string, CaseFn> descriptions = Descriptions();
  std::set<std::string> used;
  int kernels = 0;
  for (const std::string& op_type : registry.OpTypes()) {
    if (descriptions.count(op_type) == 0) {
      // Reported without stopping, so one run names every op type that still needs a row.
      ADD_FAILURE() << op_type << " has kernels but no row in Descriptions()";
      continue;
    }
    for (const KernelKey& key : registry.Keys(op_type)) {
      // Kernels registered just for tests have no row to be held to.
      if (key.test_only) continue;
      SCOPED_TRACE(op_type + "/" + key.alias + " " + key.place.DebugString());
      // A row for this one alias wins over the general row of the op, as with
      // "reverse/def_tensor_array".
      auto own = descriptions.find(op_type + "/" + key.alias);
      // The row of the op type is known to exist from the check above, so at() cannot throw. Both
      // branches refer into the const map, so nothing is copied.
      const CaseFn& fn = own != descriptions.end() ? own->second : descriptions.at(op_type);
      const std::string refusal = RefusalOf(key, &used);
      if (refusal.empty()) {
        // The kernel runs in a child, so a crash there fails this one check and the loop goes on.
        // A kernel that aborts fails it too, because no refusal is listed for it.
        EXPECT_EXIT(RunZeroExtent(key, fn), ::testing::ExitedWithCode(0),
                    "zero extent: nothing done");
      } else {
        // The texts contain characters such as brackets that mean something in a regular
        // expression, so they go through LiteralPattern(). Both the signal and the message are
        // required: a crash or another fatal line does not pass.
        EXPECT_EXIT(RunZeroExtent(key, fn), ::testing::KilledBySignal(SIGABRT),
                    test::LiteralPattern(refusal));
      }
      ++kernels;
    }
  }
  // A registry that is empty or barely filled would let the loops pass without testing anything;
  // this floor catches that.
  EXPECT_GT(kernels, 40);
  // Keeps the table in step with the kernels: a row whose kernel was renamed or removed would
  // otherwise stay unnoticed.
  for (const auto& row : Refusals()) {
    EXPECT_EQ(used.count(row.first), 1u) << row.first << " names no registered kernel";
  }
}

#if defined(__aarch64__)
// Under qemu every child costs far more: sample the runs.
constexpr size_t kNegativeStride = 4;
#else
// With 1 the remainder is 0 on every count, so no run is left out. A stride of 4 keeps runs 4, 8,
// 12 and so on.
constexpr size_t kNegativeStride = 1;
#endif

// The same cases with a -1 extent, on each axis of each operand in turn:
// every kernel stops with the library's fatal message or ends; none reads
// or writes past an operand (the address sanitizer's suite runs this).
TEST(ZeroExtentDeathTest, EveryRegisteredKernelStopsOrEndsOnANegativeExtent) {
  const KernelCreatorRegistry& registry = KernelCreatorRegistry::Global();
  const std::map<std::string, CaseFn> descriptions = Descriptions();
  size_t runs = 0;
  // Decides from the raw wait status: a normal exit with code 0, or SIGABRT from a fatal check.
  // SIGSEGV, any other signal and any other exit code fail, which includes the nonzero exit of an
  // address sanitizer report. The exit code and the signal number are meaningful only after the
  // matching WIF test.
  auto stopped_or_ended = [](int status) {
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
           (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
  };
  for (const std::string& op_type : registry.OpTypes()) {
    if (descriptions.count(op_type) == 0) continue;  // the test above fails
    for (const KernelKey& key : registry.Keys(op_type)) {
      if (key.test_only) continue;
      SCOPED_TRACE(op_type + "/" + key.alias + " " + key.place.DebugString());
      auto own = descriptions.find(op_type + "/" + key.alias);
      const CaseFn& fn = own != descriptions.end() ? own->second : descriptions.at(op_type);
      // Built in the parent only to learn how many operands there are and their ranks. The child
      // builds its own case and changes that one.
      ZeroCase c = fn(Elements(key));
      // The pointers lead into `c`, which therefore has to stay in place until the list of
      // negatives is complete.
      const std::vector<TensorSpec*> operands = Operands(&c);
      // A -1 meets data on any axis where the case has operands beside it;
      // alone, its numel is negative on every axis, and one run tells. Cases
      // without operands (a feed's array, the bound records) run once.
      const bool alone = operands.size() == 1;
      std::vector<Negative> negatives;
      for (size_t i = 0; i < operands.size(); ++i) {
        const size_t rank = operands[i]->dims.size();
        // A lone operand gets axis 0 alone, and none if its rank is 0. So a Unary() row has 1
        // variant, while a Binary() row has 2 * 3 = 6.
        const size_t axes = alone ? std::min<size_t>(rank, 1) : rank;
        for (size_t axis = 0; axis < axes; ++axis) negatives.push_back({i, axis});
      }
      // The pair has no operand to act on, so MakeNegative() leaves the tensors alone, but the run
      // still counts as negative: a feed gets its -1 entry, and the result is not counted.
      if (negatives.empty()) negatives.push_back({0, 0});
      for (const Negative& n : negatives) {
        // The count goes on across kernels and op types, so a stride above 1 spreads the sample
        // over the whole registry. It is raised before the test, so with a stride of 4 the first
        // run kept is the fourth.
        if (++runs % kNegativeStride != 0) continue;
        // Names the variant in a failure, since the kernel's own trace is the same for all of
        // them.
        SCOPED_TRACE("-1 on axis " + std::to_string(n.axis) + " of operand " +
                     std::to_string(n.operand));
        // The output has to show how the child ended: the marker of ExitEmpty() or the "[F " that
        // starts a fatal line. An abort without such a line fails, although its signal alone would
        // be accepted.
        EXPECT_EXIT(RunZeroExtent(key, fn, n), stopped_or_ended, "nothing done|\\[F ");
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
