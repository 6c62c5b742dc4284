// Shapes that change between runs, through the predictor: operators whose
// shape check refuses some input shape, one per row, run once on an
// accepted shape and then on a refused one, and the second run ends in
// that operator's own fatal check (for a soft check, its information line
// and "Check failed: op_->CheckShape()"), never in a memory error or a
// message from further on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/op_harness.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using mw::var_type::kBool;
using mw::var_type::kFP32;
using mw::var_type::kInt32;
using mw::var_type::kInt64;

// A fed input: its element type, the accepted dims and LoD of the first
// run and the refused ones of the second; every element holds `value`.
struct Feed {
  // Must be the name the case's operator gives its input. A feed's column is its position in
  // Case::feeds, not this name.
  std::string name;
  int32_t type;
  // Their product is the number of elements fed. They reach the operator only through the fed
  // tensor, since ModelBytes declares each variable as {-1}.
  std::vector<int64_t> dims;
  // An empty list stands for a rank-0 tensor, not for a missing value: the product over no dims is
  // 1, so one element is fed.
  std::vector<int64_t> refused_dims;
  LoD lod;
  // Used as it stands in the second run. It does not fall back to lod, so a feed that should keep
  // its offsets has to give them twice, as the ROIs of roi_align do with {{0, 1}}, {{0, 1}}.
  LoD refused_lod;
  // Converted to the element type when fed: 2.f becomes the int32 2 for the Num input of linspace,
  // and for bool anything but 0 is true.
  float value = 0.f;
};

struct Case {
  // Printed with a failure of the row; the rows of a table share one loop, so without it the
  // failing operator would be hard to tell.
  std::string label;
  mw::OpDef op;  // names the feeds and the outputs
  std::vector<Feed> feeds;
  std::vector<std::string> outputs;  // float tensors; the first is fetched
  // Matched against the child's stderr, behind the text that marks the end of the first run.
  // Parentheses, braces, brackets and | of the wanted text need a backslash, doubled in a C++
  // literal; an unescaped dot matches any character, the dot itself included.
  std::string message;               // regular expression
};

// A feed whose LoD stays and whose dims change.
Feed Dims(const std::string& name, std::vector<int64_t> dims, std::vector<int64_t> refused,
          int32_t type = kFP32, float value = 0.f) {
  // The offsets are empty in both runs, so only the dims can be what the operator refuses. For
  // example, dims {2, 3} and then {3} feed six elements, then three.
  return {name, type, dims, std::move(refused), {}, {}, value};
}
// A feed whose dims stay and whose LoD changes.
Feed Lod(const std::string& name, std::vector<int64_t> dims, LoD lod, LoD refused,
         int32_t type = kFP32) {
  return {name, type, dims, dims, std::move(lod), std::move(refused)};
}
// A feed that does not change.
Feed Same(const std::string& name, std::vector<int64_t> dims, int32_t type = kFP32,
          float value = 0.f, LoD lod = {}) {
  // Both runs get equal dims and equal offsets. A case needs at least one feed that does change,
  // or its second run would be accepted like the first.
  return {name, type, dims, dims, lod, lod, value};
}

// The soft check's information line, then the runtime's fatal check.
std::string Soft(const std::string& line) { return line + ".*Check failed: op_->CheckShape\\(\\)"; }

// Writes a program of feeds, the one operator and a fetch. Nothing from the refused half of a feed
// enters it, so one model serves both runs.
std::string ModelBytes(const Case& c) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  // The declared shape is a single unknown extent whatever the real rank, so the model itself
  // promises the operator no rank; only the element type is true to the feed.
  for (const Feed& f : c.feeds) b.AddTensorVar(f.name, f.type, {-1});
  for (const std::string& out : c.outputs) b.AddTensorVar(out, kFP32, {-1});
  for (size_t i = 0; i < c.feeds.size(); ++i) b.AddFeed(c.feeds[i].name, static_cast<int>(i));
  // AddOp returns a reference to the operator just added, and assigning to it replaces the whole
  // operator with the case's, including a kernel type the row has set, as ctc_align does.
  b.AddOp(c.op.type) = c.op;
  // Relies on outputs holding at least one name. Further outputs still need their variables above,
  // because the operator names them, but they are not fetched.
  b.AddFetch(c.outputs.front(), 0);
  return mw::ContainerWriter(2).set_program(prog).ToBytes();
}

// Fills each input again on every call, unchanged ones too, so the second run gets a complete set
// of inputs and differs from the first just in dims and offsets. The feed column is the index in
// c.feeds, the same one ModelBytes uses.
void FeedAll(DizirPredictor& predictor, const Case& c, bool refused) {
  for (size_t i = 0; i < c.feeds.size(); ++i) {
    const Feed& f = c.feeds[i];
    const std::vector<int64_t>& dims = refused ? f.refused_dims : f.dims;
    // Starts at 1 so that rank 0 yields one element; a zero extent yields none, as for {0, 1}, the
    // InFalse of merge_lod_tensor.
    int64_t n = 1;
    for (int64_t d : dims) n *= d;
    const int col = static_cast<int>(i);
    if (f.type == kInt64) {
      // The round parentheses matter: they build n copies of the value, where braces would build a
      // list of two numbers.
      test::FeedInput(predictor, col, std::vector<int64_t>(n, static_cast<int64_t>(f.value)), dims);
    } else if (f.type == kBool) {
      // std::vector<bool> packs its elements into bits and has no array of bool to copy from, so
      // this type is written straight into the tensor, resized first so that the storage fits the
      // dims.
      TensorZent* t = predictor.GetInput(col);
      t->Resize(dims);
      bool* data = t->mutable_data<bool>();
      for (int64_t e = 0; e < n; ++e) data[e] = f.value != 0.f;
    } else if (f.type == kInt32) {
      test::FeedInput(predictor, col, std::vector<int32_t>(n, static_cast<int32_t>(f.value)), dims);
    } else {
      test::FeedInput(predictor, col, std::vector<float>(n, f.value), dims);
    }
    // Set even when empty: clearing the offsets of the first run is what gets the second one
    // refused where the LoD goes away, as for sequence_pool, whose {{0, 1, 3}} becomes {}.
    predictor.GetInput(col)->set_lod(refused ? f.refused_lod : f.lod);
  }
}

// Checks both halves of a case in one child process: the accepted run has to finish, and the
// refused run has to end the process with the case's message. A second shape that is accepted
// fails the test, because the child then does not die.
void ExpectRefusedOnTheSecondRun(const Case& c) {
  SCOPED_TRACE(c.label);
  const std::string bytes = ModelBytes(c);
  // The text printed between the two runs guards their order. The pattern wants it ahead of the
  // message, so a process that dies in the first run does not match, even with the right message.
  // In a POSIX expression, .* also spans the line breaks between the two.
  EXPECT_DEATH(
      {
        DizirPredictor predictor(bytes, true);
        FeedAll(predictor, c, false);
        predictor.Run();
        std::fprintf(stderr, "accepted shapes ran\n");
        FeedAll(predictor, c, true);
        predictor.Run();
      },
      "accepted shapes ran.*" + c.message);
}

using test::MakeOp;

// Serves operators with an input X and an output Out. Rows built with it must feed "x" and list
// "y" among the outputs; further outputs and attributes are chained on.
mw::OpDef XOut(const std::string& type) {
  return MakeOp(type).Input("X", {"x"}).Output("Out", {"y"});
}

// The condition that softmax, log_softmax and unbind are expected to print, escaped for the
// pattern. With axis 1 and rank 1 the lower bound holds (1 >= -1) and the upper one fails (1 < 1).
const char kAxisInRank[] =
    "param_.axis >= -static_cast<int>\\(x_rank\\) && param_.axis < static_cast<int>\\(x_rank\\) "
    "test error!";

// Axes checked against the input's rank.
TEST(ShapeRecheckModel, AxesOutsideTheRankOfALaterInput) {
  // The attribute is fixed in the model while the rank of an input changes, so an axis that fits
  // in the first run no longer fits in the second. Rows with Soft expect an information line
  // followed by the failed CheckShape; the others expect a message without that second part.
  test::ScopedDevice dev;
  // Rows with axis or dim 1 go from rank 2 to rank 1, where 0 is the last axis. Transpose and
  // expand go the other way: their two-entry attribute does not cover the rank 3 of {2, 3, 1},
  // although the six elements stay. expand_as keeps X and changes the target instead. The slices
  // go to rank 7, one above the highest accepted rank, with the same two elements. Flatten has to
  // go down to rank 1, since axis 2 is refused only when it is past the rank.
  const std::vector<Case> cases = {
      {"index_select dim 1",
       MakeOp("index_select")
           .Input("X", {"x"})
           .Input("Index", {"i"})
           .Output("Out", {"y"})
           .SetInt("dim", 1),
       {Dims("x", {4, 5}, {4}), Same("i", {2}, kInt64)},
       {"y"},
       Soft(
           "param_.dim < static_cast<int>\\(\\(param_.X\\)->dims\\(\\).size\\(\\)\\) test error!")},
      {"arg_max axis 1",
       XOut("arg_max").SetInt64("axis", 1),
       {Dims("x", {2, 3}, {3})},
       {"y"},
       Soft("param_.Axis < static_cast<int>\\(\\(param_.X\\)->dims\\(\\).size\\(\\)\\) test "
            "error!")},
      {"argsort axis 1",
       XOut("argsort").Output("Indices", {"i"}).SetInt("axis", 1),
       {Dims("x", {2, 3}, {3})},
       {"y", "i"},
       "axis'\\(1\\) must be less than num_dims\\(1\\)"},
      {"softmax axis 1",
       XOut("softmax").SetInt("axis", 1),
       {Dims("x", {2, 3}, {3})},
       {"y"},
       Soft(kAxisInRank)},
      {"log_softmax axis 1",
       XOut("log_softmax").SetInt("axis", 1),
       {Dims("x", {2, 3}, {3})},
       {"y"},
       Soft(kAxisInRank)},
      {"cumsum axis 1",
       XOut("cumsum").SetInt("axis", 1).SetBool("exclusive", false).SetBool("reverse", false),
       {Dims("x", {2, 3}, {3})},
       {"y"},
       "axis: 1, x_dims: \\{3\\}"},
      {"unbind axis 1",
       MakeOp("unbind").Input("X", {"x"}).Output("Out", {"a", "b"}).SetInt("axis", 1),
       {Dims("x", {2, 2}, {2})},
       {"a", "b"},
       Soft(kAxisInRank)},
      {"split axis 1",
       MakeOp("split")
           .Input("X", {"x"})
           .Output("Out", {"a", "b"})
           .SetInt("axis", 1)
           .SetInt("num", 2)
           .SetInts("sections", {}),
       {Dims("x", {2, 4}, {4})},
       {"a", "b"},
       "1!<1"},
      {"squeeze axis 1",
       XOut("squeeze").SetInts("axes", {1}),
       {Dims("x", {2, 1}, {2})},
       {"y"},
       "The squeeze axis should be less than input tensor's rank."},
      {"reverse axis 1",
       XOut("reverse").SetInts("axis", {1}),
       {Dims("x", {2, 3}, {3})},
       {"y"},
       "Check failed: \\(axis < static_cast<int>\\(\\(param_.X\\)->dims\\(\\).size\\(\\)\\)\\)"},
      {"reduce_sum dim 2",
       XOut("reduce_sum").SetInts("dim", {2}).SetBool("keep_dim", false),
       {Dims("x", {2, 3, 4}, {4})},
       {"y"},
       Soft("dims\\[i\\] <= x_rank && dims\\[i\\] >= -x_rank test error!")},
      {"transpose",
       XOut("transpose").SetInts("axis", {1, 0}),
       {Dims("x", {2, 3}, {2, 3, 1})},
       {"y"},
       Soft("x_rank == axis_size test error!")},
      {"transpose2",
       XOut("transpose2").Output("XShape", {"s"}).SetInts("axis", {1, 0}),
       {Dims("x", {2, 3}, {2, 3, 1})},
       {"y", "s"},
       "Check failed: \\(x_rank == axis_size\\): 3!==2"},
      {"flatten axis 2",
       XOut("flatten").SetInt("axis", 2),
       {Dims("x", {2, 3}, {2})},
       {"y"},
       "Flatten op axis 2 is past the rank of X"},
      {"expand",
       XOut("expand").SetInts("expand_times", {2, 1}),
       {Dims("x", {2, 3}, {2, 3, 1})},
       {"y"},
       "The number of expand_times size must be qual to the rank of Input\\(X\\)."},
      {"expand_as",
       MakeOp("expand_as").Input("X", {"x"}).Input("target_tensor", {"t"}).Output("Out", {"y"}),
       {Same("x", {2, 3}), Dims("t", {4, 3}, {4, 3, 1})},
       {"y"},
       "The number of expand_times size must be qual to the rank of Input\\(X\\)."},
      {"slice rank 7",
       MakeOp("slice")
           .Input("Input", {"x"})
           .Output("Out", {"y"})
           .SetInts("axes", {0})
           .SetInts("starts", {0})
           .SetInts("ends", {1}),
       {Dims("x", {1, 2}, {1, 1, 1, 1, 1, 1, 2})},
       {"y"},
       "The rank of input X should be less than 7"},
      {"strided_slice rank 7",
       MakeOp("strided_slice")
           .Input("Input", {"x"})
           .Output("Out", {"y"})
           .SetInts("axes", {0})
           .SetInts("starts", {0})
           .SetInts("ends", {1})
           .SetInts("strides", {1}),
       {Dims("x", {1, 2}, {1, 1, 1, 1, 1, 1, 2})},
       {"y"},
       "should be less than 7."},
  };
  // Each row dies in its own child process, so one failing row does not keep the rest from being
  // run.
  for (const Case& c : cases) ExpectRefusedOnTheSecondRun(c);
}

// Embedding lookups: a rank-0 Ids used to be read past its end.
TEST(ShapeRecheckModel, LookupsOfALaterRankZeroIds) {
  test::ScopedDevice dev;
  // The lookups differ only in type name, so their rows share these names and must feed "w" and
  // "ids".
  const auto lookup = [](const std::string& type) {
    return MakeOp(type)
        .Input("W", {"w"})
        .Input("Ids", {"ids"})
        .Output("Out", {"y"})
        .SetInt64("padding_idx", -1);
  };
  // Ids of dims {} still hold one element, a 0 that would be a valid row of the table, so it is
  // the rank alone that gets refused. The last row keeps its ids and flattens the table instead:
  // {6, 5} and {30} both hold 30 floats, but {30} has no second dim to give the row width.
  const std::vector<Case> cases = {
      {"lookup_table",
       lookup("lookup_table"),
       {Same("w", {6, 5}), Dims("ids", {3, 1}, {}, kInt64)},
       {"y"},
       Soft("ids_rank > 0 check failed!")},
      {"lookup_table_dequant",
       lookup("lookup_table_dequant"),
       {Same("w", {6, 4}), Dims("ids", {3, 1}, {}, kInt64)},
       {"y"},
       Soft("ids_rank > 0 check failed!")},
      {"lookup_table_v2 table",
       lookup("lookup_table_v2"),
       {Dims("w", {6, 5}, {30}), Same("ids", {3}, kInt64)},
       {"y"},
       Soft("table_dims.size\\(\\) == 2 check failed!")},
  };
  for (const Case& c : cases) ExpectRefusedOnTheSecondRun(c);
}

// Ranks and extents of images, matrices and their weights.
TEST(ShapeRecheckModel, ImagesAndMatricesOfALaterShape) {
  // In the convolution and pooling rows the refused dims lose an extent of 1, so the element count
  // stays (9 for both {1, 1, 3, 3} and {1, 3, 3}) and just the rank is wrong. The normalizations
  // take 2 to 5 dims and so have to go down to rank 1.
  test::ScopedDevice dev;
  // Shared by conv2d and conv2d_transpose, whose rows feed a 1x1 filter with one channel in and
  // out and change only the image.
  const auto conv = [](const std::string& type) {
    return MakeOp(type)
        .Input("Input", {"x"})
        .Input("Filter", {"w"})
        .Output("Output", {"y"})
        .SetInts("strides", {1, 1})
        .SetInts("paddings", {0, 0})
        .SetInts("dilations", {1, 1})
        .SetInt("groups", 1);
  };
  const mw::OpDef pool = XOut("pool2d")
                             .SetString("pooling_type", "max")
                             .SetInts("ksize", {2, 2})
                             .SetBool("global_pooling", false)
                             .SetInts("strides", {1, 1})
                             .SetInts("paddings", {0, 0});
  // Both convolutions are expected to print this condition. Each | has to be escaped: a bare one
  // would split the pattern into alternatives, and a match on one half would be enough.
  const std::string rank_4_or_5 =
      Soft("in_dims.size\\(\\) == 4 \\|\\| in_dims.size\\(\\) == 5 test error!");
  // Other rows break an extent. For matmul, {2, 4} times {3, 2} has inner sizes 4 and 3. For
  // gru_unit the input width has to be three times the frame size: 3 for frame size 1, then 4. For
  // inverse, {1, 2} is not square, and the value 1 makes the accepted 1x1 matrix invertible. mul
  // and fc split X after its first dim, so rank 1 leaves nothing for the columns.
  const std::vector<Case> cases = {
      {"conv2d",
       conv("conv2d"),
       {Dims("x", {1, 1, 3, 3}, {1, 3, 3}), Same("w", {1, 1, 1, 1})},
       {"y"},
       rank_4_or_5},
      {"conv2d_transpose",
       conv("conv2d_transpose"),
       {Dims("x", {1, 1, 3, 3}, {1, 3, 3}), Same("w", {1, 1, 1, 1})},
       {"y"},
       rank_4_or_5},
      {"deformable_conv",
       MakeOp("deformable_conv")
           .Input("Input", {"x"})
           .Input("Offset", {"o"})
           .Input("Mask", {"m"})
           .Input("Filter", {"w"})
           .Output("Output", {"y"})
           .SetInts("strides", {1, 1})
           .SetInts("paddings", {0, 0})
           .SetInts("dilations", {1, 1})
           .SetInt("groups", 1)
           .SetInt("deformable_groups", 1)
           .SetInt("im2col_step", 1)
           .SetBool("with_act", false)
           .SetString("act_type", "relu"),
       {Dims("x", {1, 1, 3, 3}, {1, 3, 3}), Same("o", {1, 2, 3, 3}), Same("m", {1, 1, 3, 3}),
        Same("w", {1, 1, 1, 1})},
       {"y"},
       Soft("in_dims.size\\(\\) == 4 test error!")},
      {"pool2d",
       pool,
       {Dims("x", {1, 1, 4, 4}, {1, 4, 4})},
       {"y"},
       Soft("x_dims.size\\(\\) == 4 \\|\\| x_dims.size\\(\\) == 5 test error!")},
      {"max_pool2d_with_index",
       XOut("max_pool2d_with_index")
           .Output("Mask", {"m"})
           .SetInts("ksize", {2, 2})
           .SetBool("global_pooling", false)
           .SetInts("strides", {1, 1})
           .SetInts("paddings", {0, 0}),
       {Dims("x", {1, 1, 4, 4}, {1, 4, 4})},
       {"y", "m"},
       Soft("x_dims.size\\(\\) == 4 \\|\\| x_dims.size\\(\\) == 5 test error!")},
      {"batch_norm",
       MakeOp("batch_norm")
           .Input("X", {"x"})
           .Input("Scale", {"s"})
           .Input("Bias", {"b"})
           .Input("Mean", {"m"})
           .Input("Variance", {"v"})
           .Output("Y", {"y"})
           .SetFloat("epsilon", 1e-5f)
           .SetFloat("momentum", 0.9f)
           .SetString("data_layout", "NCHW")
           .SetBool("is_test", true),
       {Dims("x", {1, 2, 3, 3}, {2}), Same("s", {2}, kFP32, 1.f), Same("b", {2}), Same("m", {2}),
        Same("v", {2}, kFP32, 1.f)},
       {"y"},
       "Input X must have 2 to 5 dimensions."},
      {"instance_norm",
       MakeOp("instance_norm")
           .Input("X", {"x"})
           .Output("Y", {"y"})
           .Output("SavedMean", {"m"})
           .Output("SavedVariance", {"v"})
           .SetFloat("epsilon", 1e-5f),
       {Dims("x", {1, 2, 3}, {2})},
       {"y", "m", "v"},
       "Input X must have 2 to 5 dimensions."},
      {"group_norm",
       MakeOp("group_norm")
           .Input("X", {"x"})
           .Output("Y", {"y"})
           .Output("Mean", {"m"})
           .Output("Variance", {"v"})
           .SetFloat("epsilon", 1e-5f)
           .SetInt("groups", 1),
       {Dims("x", {1, 2, 3}, {2})},
       {"y", "m", "v"},
       "Input X must have 2 to 5 dimensions."},
      {"lrn",
       XOut("lrn")
           .SetInt("n", 3)
           .SetFloat("alpha", 1e-4f)
           .SetFloat("beta", 0.75f)
           .SetFloat("k", 1.f),
       {Dims("x", {1, 2, 3, 3}, {1, 2, 3})},
       {"y"},
       "Check failed: \\(in_dims.size\\(\\) == 4\\): 3!==4"},
      {"pad2d",
       XOut("pad2d")
           .SetInts("paddings", {0, 0, 0, 0})
           .SetString("mode", "constant")
           .SetFloat("pad_value", 0.f)
           .SetString("data_format", "NCHW"),
       {Dims("x", {1, 1, 2, 2}, {1, 2, 2})},
       {"y"},
       "The input of pad2d must be four-dimensional."},
      {"pad3d",
       XOut("pad3d")
           .SetInts("paddings", {0, 0, 0, 0, 0, 0})
           .SetString("mode", "constant")
           .SetFloat("value", 0.f)
           .SetString("data_format", "NCDHW"),
       {Dims("x", {1, 1, 1, 2, 2}, {1, 1, 2, 2})},
       {"y"},
       "4!==5"},
      {"pixel_shuffle",
       XOut("pixel_shuffle").SetInt("upscale_factor", 2),
       {Dims("x", {1, 4, 1, 1}, {1, 4, 1})},
       {"y"},
       Soft("x_dims.size\\(\\) == 4 check failed!")},
      {"unfold",
       MakeOp("unfold")
           .Input("X", {"x"})
           .Output("Y", {"y"})
           .SetInts("kernel_sizes", {1, 1})
           .SetInts("strides", {1, 1})
           .SetInts("paddings", {0, 0, 0, 0})
           .SetInts("dilations", {1, 1}),
       {Dims("x", {1, 1, 3, 3}, {1, 3, 3})},
       {"y"},
       "Check failed: \\(x_dims.size\\(\\) == 4\\): 3!==4"},
      {"grid_sampler",
       MakeOp("grid_sampler").Input("X", {"x"}).Input("Grid", {"g"}).Output("Output", {"y"}),
       {Same("x", {1, 1, 2, 2}), Dims("g", {1, 2, 2, 2}, {1, 2, 2})},
       {"y"},
       "Grid must have 4 dimensions."},
      {"affine_channel",
       MakeOp("affine_channel")
           .Input("X", {"x"})
           .Input("Scale", {"s"})
           .Input("Bias", {"b"})
           .Output("Out", {"y"}),
       {Dims("x", {1, 2, 2, 2}, {1, 2, 2}), Same("s", {2}), Same("b", {2})},
       {"y"},
       Soft("x_dims.size\\(\\) == 4 test error!")},
      {"affine_grid",
       MakeOp("affine_grid")
           .Input("Theta", {"x"})
           .Output("Output", {"y"})
           .SetInts("output_shape", {1, 1, 2, 2}),
       {Dims("x", {1, 2, 3}, {1, 3, 3})},
       {"y"},
       Soft("x_dims\\[1\\] == 2 && x_dims\\[2\\] == 3 test error!")},
      {"correlation",
       MakeOp("correlation")
           .Input("Input1", {"a"})
           .Input("Input2", {"b"})
           .Output("Output", {"y"})
           .SetInt("pad_size", 0)
           .SetInt("kernel_size", 1)
           .SetInt("max_displacement", 0)
           .SetInt("stride1", 1)
           .SetInt("stride2", 1)
           .SetInt("corr_type_multiply", 1),
       {Dims("a", {1, 1, 2, 2}, {1, 2, 2}), Same("b", {1, 1, 2, 2})},
       {"y"},
       "Input\\(X\\) of CorrelationOp must be 4 dims."},
      {"polygon_box_transform",
       MakeOp("polygon_box_transform").Input("Input", {"x"}).Output("Output", {"y"}),
       {Dims("x", {1, 2, 2, 2}, {1, 2, 2})},
       {"y"},
       "polygon_box_transform only support 4-D input."},
      {"mul",
       MakeOp("mul")
           .Input("X", {"x"})
           .Input("Y", {"w"})
           .Output("Out", {"y"})
           .SetInt("x_num_col_dims", 1)
           .SetInt("y_num_col_dims", 1),
       {Dims("x", {2, 3}, {6}), Same("w", {3, 2})},
       {"y"},
       Soft("x_dims.size\\(\\) > static_cast<size_t>\\(param_.x_num_col_dims\\) check failed!")},
      {"matmul",
       MakeOp("matmul")
           .Input("X", {"x"})
           .Input("Y", {"w"})
           .Output("Out", {"y"})
           .SetBool("transpose_X", false)
           .SetBool("transpose_Y", false)
           .SetFloat("alpha", 1.f),
       {Dims("x", {2, 3}, {2, 4}), Same("w", {3, 2})},
       {"y"},
       "not supported x_dims\\(\\{2,4\\}\\) and y_dims\\(\\{3,2\\}\\)"},
      {"matmul_v2",
       MakeOp("matmul_v2")
           .Input("X", {"x"})
           .Input("Y", {"w"})
           .Output("Out", {"y"})
           .SetBool("trans_x", false)
           .SetBool("trans_y", false),
       {Dims("x", {3}, {}), Same("w", {3})},
       {"y"},
       "a rank-0 operand"},
      {"fc",
       MakeOp("fc")
           .Input("Input", {"x"})
           .Input("W", {"w"})
           .Output("Out", {"y"})
           .SetInt("in_num_col_dims", 1),
       {Dims("x", {2, 3}, {3}), Same("w", {3, 4})},
       {"y"},
       Soft("input_dims.size\\(\\) > static_cast<size_t>\\(param_.in_num_col_dims\\) check "
            "failed!")},
      {"gru_unit",
       MakeOp("gru_unit")
           .Input("Input", {"x"})
           .Input("HiddenPrev", {"h"})
           .Input("Weight", {"w"})
           .Output("Gate", {"g"})
           .Output("ResetHiddenPrev", {"r"})
           .Output("Hidden", {"y"})
           .SetInt("gate_activation", 1)
           .SetInt("activation", 2)
           .SetBool("origin_mode", false),
       {Dims("x", {1, 3}, {1, 4}), Same("h", {1, 1}), Same("w", {1, 3})},
       {"y", "g", "r"},
       Soft("input_size == frame_size \\* 3 check failed!")},
      {"inverse",
       MakeOp("inverse").Input("Input", {"x"}).Output("Output", {"y"}),
       {Dims("x", {1, 1}, {1, 2}, kFP32, 1.f)},
       {"y"},
       Soft("input_dims\\[input_rank - 2\\] == input_dims\\[input_rank - 1\\] test error!")},
      {"negative",
       XOut("negative"),
       {Dims("x", {2, 2}, {2})},
       {"y"},
       Soft("param_.X->dims\\(\\).size\\(\\) > 1UL check failed!")},
      {"axpy",
       MakeOp("axpy")
           .Input("Scale", {"s"})
           .Input("X", {"x"})
           .Input("Bias", {"b"})
           .Output("Out", {"y"}),
       {Same("s", {1, 2}), Same("x", {1, 2, 2, 2}), Dims("b", {1, 2, 2, 2}, {1, 2, 2})},
       {"y"},
       Soft("x_dims == param_.Bias->dims\\(\\) test error!")},
      {"linspace",
       MakeOp("linspace")
           .Input("Start", {"a"})
           .Input("Stop", {"b"})
           .Input("Num", {"n"})
           .Output("Out", {"y"})
           .SetInt("dtype", 5),
       {Dims("a", {1}, {}), Same("b", {1}, kFP32, 1.f), Same("n", {1}, kInt32, 2.f)},
       {"y"},
       "The shape of input start must be 1."},
  };
  for (const Case& c : cases) ExpectRefusedOnTheSecondRun(c);
}

// Boxes, anchors and detections.
TEST(ShapeRecheckModel, DetectionInputsOfALaterShape) {
  // A box is four numbers in the last dim. box_clip narrows it to 3, while box_coder, roi_align,
  // collect_fpn_proposals and retinanet_detection_output widen it to 5, all at an unchanged rank.
  // yolo_box does the same to the pair in ImgSize, from {1, 2} to {1, 3}.
  test::ScopedDevice dev;
  // The remaining rows change a rank. multiclass_nms takes scores of rank 2 or 3 and is refused at
  // rank 4, while matrix_nms takes rank 3 only and is refused at rank 2. gather_tree compares its
  // two inputs: parents of {2, 1} no longer match ids of {2, 1, 1}. Feeds that change their dims
  // but need offsets in both runs are written as plain braces with the LoD given twice, because
  // Dims leaves it empty.
  const std::vector<Case> cases = {
      {"box_clip",
       MakeOp("box_clip").Input("Input", {"x"}).Input("ImInfo", {"i"}).Output("Output", {"y"}),
       {Dims("x", {2, 4}, {2, 3}), Same("i", {1, 3}, kFP32, 8.f)},
       {"y"},
       Soft("input_dims\\[input_box_size - 1\\] == 4 test error!")},
      {"box_coder",
       MakeOp("box_coder")
           .Input("PriorBox", {"p"})
           .Input("TargetBox", {"t"})
           .Output("OutputBox", {"y"})
           .SetString("code_type", "decode_center_size")
           .SetBool("box_normalized", true),
       {Dims("p", {2, 4}, {2, 5}), Same("t", {1, 2, 4})},
       {"y"},
       Soft("prior_box_dims\\[1\\] == 4 test error!")},
      {"anchor_generator",
       MakeOp("anchor_generator")
           .Input("Input", {"x"})
           .Output("Anchors", {"y"})
           .Output("Variances", {"v"})
           .SetFloats("anchor_sizes", {32})
           .SetFloats("aspect_ratios", {1})
           .SetFloats("stride", {16, 16})
           .SetFloats("variances", {0.1f, 0.1f, 0.2f, 0.2f}),
       {Dims("x", {1, 1, 2, 2}, {1, 2, 2})},
       {"y", "v"},
       Soft("input_dims.size\\(\\) == 4 test error!")},
      {"roi_align",
       MakeOp("roi_align")
           .Input("X", {"x"})
           .Input("ROIs", {"r"})
           .Output("Out", {"y"})
           .SetFloat("spatial_scale", 1.f)
           .SetInt("pooled_height", 1)
           .SetInt("pooled_width", 1)
           .SetInt("sampling_ratio", 1),
       {Same("x", {1, 1, 4, 4}), {"r", kFP32, {1, 4}, {1, 5}, {{0, 1}}, {{0, 1}}}},
       {"y"},
       Soft("rois_dims\\[1\\] == 4 test error!")},
      {"yolo_box",
       MakeOp("yolo_box")
           .Input("X", {"x"})
           .Input("ImgSize", {"s"})
           .Output("Boxes", {"y"})
           .Output("Scores", {"c"})
           .SetInts("anchors", {1, 1})
           .SetInt("class_num", 1)
           .SetFloat("conf_thresh", 0.5f)
           .SetInt("downsample_ratio", 32),
       {Same("x", {1, 6, 2, 2}), Dims("s", {1, 2}, {1, 3}, kInt32, 64.f)},
       {"y", "c"},
       Soft("dim_imgsize\\[1\\] == 2 test error!")},
      {"multiclass_nms",
       MakeOp("multiclass_nms")
           .Input("BBoxes", {"b"})
           .Input("Scores", {"s"})
           .Output("Out", {"y"})
           .SetInt("background_label", -1)
           .SetInt("keep_top_k", 1)
           .SetInt("nms_top_k", 1)
           .SetFloat("score_threshold", 0.5f)
           .SetFloat("nms_threshold", 0.5f)
           .SetFloat("nms_eta", 1.f),
       {Same("b", {1, 2, 4}), Dims("s", {1, 1, 2}, {1, 1, 2, 1})},
       {"y"},
       Soft("score_size == 2 \\|\\| score_size == 3 test error!")},
      {"matrix_nms",
       MakeOp("matrix_nms")
           .Input("BBoxes", {"b"})
           .Input("Scores", {"s"})
           .Output("Out", {"y"})
           .Output("Index", {"i"})
           .SetInt("background_label", -1)
           .SetFloat("score_threshold", 0.5f)
           .SetFloat("post_threshold", 0.5f)
           .SetInt("nms_top_k", 1)
           .SetInt("keep_top_k", 1)
           .SetBool("normalized", true)
           .SetBool("use_gaussian", false)
           .SetFloat("gaussian_sigma", 2.f),
       {Same("b", {1, 2, 4}), Dims("s", {1, 1, 2}, {1, 2})},
       {"y", "i"},
       Soft("score_size == 3 test error!")},
      {"roi_perspective_transform",
       MakeOp("roi_perspective_transform")
           .Input("X", {"x"})
           .Input("ROIs", {"r"})
           .Output("Out", {"y"})
           .Output("Mask", {"m"})
           .Output("TransformMatrix", {"t"})
           .Output("Out2InIdx", {"i"})
           .Output("Out2InWeights", {"w"})
           .SetFloat("spatial_scale", 1.f)
           .SetInt("transformed_height", 2)
           .SetInt("transformed_width", 2),
       {Dims("x", {1, 1, 4, 4}, {1, 4, 4}), {"r", kFP32, {1, 8}, {1, 8}, {{0, 1}}, {{0, 1}}}},
       {"y", "m", "t", "i", "w"},
       "The format of input tensor must be NCHW."},
      {"decode_bboxes",
       MakeOp("decode_bboxes")
           .Input("Loc", {"l"})
           .Input("Prior", {"p"})
           .Output("Bbox", {"y"})
           .SetInt("batch_num", 1)
           .SetInt("num_priors", 1)
           .SetInt("num_loc_classes", 1)
           .SetBool("share_location", true)
           .SetBool("variance_encoded_in_target", false)
           .SetString("code_type", "center_size"),
       {Dims("l", {1, 4}, {1, 1, 4}), Same("p", {2, 1, 4}, kFP32, 0.5f)},
       {"y"},
       "Check failed: \\(param_.loc_data->dims\\(\\).size\\(\\) == 2\\): 3!==2"},
      {"where_index",
       MakeOp("where_index").Input("Condition", {"x"}).Output("Out", {"y"}),
       {Dims("x", {2}, {}, kFP32, 1.f)},
       {"y"},
       "Check failed: \\(param_.input->dims\\(\\).size\\(\\) >= 1\\): 0!>=1"},
      {"generate_proposals",
       MakeOp("generate_proposals")
           .Input("Scores", {"s"})
           .Input("BboxDeltas", {"d"})
           .Input("ImInfo", {"i"})
           .Input("Anchors", {"a"})
           .Input("Variances", {"v"})
           .Output("RpnRois", {"y"})
           .Output("RpnRoiProbs", {"p"})
           .Output("RpnRoisNum", {"n"})
           .SetInt("pre_nms_topN", 4)
           .SetInt("post_nms_topN", 2)
           .SetFloat("nms_thresh", 0.5f)
           .SetFloat("min_size", 0.f)
           .SetFloat("eta", 1.f),
       {Dims("s", {1, 1, 1, 1}, {1, 1, 1}), Same("d", {1, 4, 1, 1}), Same("i", {1, 3}, kFP32, 8.f),
        Same("a", {1, 1, 1, 4}, kFP32, 2.f), Same("v", {1, 1, 1, 4}, kFP32, 1.f)},
       {"y", "p", "n"},
       Soft("scores_dims.size\\(\\) == 4 test error!")},
      {"collect_fpn_proposals",
       MakeOp("collect_fpn_proposals")
           .Input("MultiLevelRois", {"r"})
           .Input("MultiLevelScores", {"s"})
           .Output("FpnRois", {"y"})
           .SetInt("post_nms_topN", 1),
       {{"r", kFP32, {1, 4}, {1, 5}, {{0, 1}}, {{0, 1}}}, Same("s", {1, 1}, kFP32, 1.f, {{0, 1}})},
       {"y"},
       Soft("dims\\[1\\] == 4 test error!")},
      {"retinanet_detection_output",
       MakeOp("retinanet_detection_output")
           .Input("BBoxes", {"b"})
           .Input("Scores", {"s"})
           .Input("Anchors", {"a"})
           .Input("ImInfo", {"i"})
           .Output("Out", {"y"})
           .SetFloat("score_threshold", 0.5f)
           .SetInt("nms_top_k", 1)
           .SetFloat("nms_threshold", 0.5f)
           .SetFloat("nms_eta", 1.f)
           .SetInt("keep_top_k", 1),
       {Dims("b", {1, 1, 4}, {1, 1, 5}), Same("s", {1, 1, 1}), Same("a", {1, 4}),
        Same("i", {1, 3}, kFP32, 8.f)},
       {"y"},
       Soft("bbox_dims\\[2\\] == 4 test error!")},
      {"gather_tree",
       MakeOp("gather_tree").Input("Ids", {"i"}).Input("Parents", {"p"}).Output("Out", {"y"}),
       {Same("i", {2, 1, 1}, kInt32), Dims("p", {2, 1, 1}, {2, 1}, kInt32)},
       {"y"},
       "ids_dims: \\{2,1,1\\}, parents_dims: \\{2,1\\}"},
  };
  for (const Case& c : cases) ExpectRefusedOnTheSecondRun(c);
}

// Sequences: the LoD is part of the shape.
TEST(ShapeRecheckModel, SequencesOfALaterLod) {
  // The sequence_pool, sequence_conv and ctc_align rows keep the data and take only the offsets
  // away, and the expand rows regroup them, so a check on dims alone would accept them.
  // crf_decoding and gru do the reverse: their offsets are written twice unchanged, and the dims
  // are what is refused.
  test::ScopedDevice dev;
  // For sequence_expand_as the two rows of X need two sequences in Y: {0, 1, 3} has 3 - 1 = 2, {0,
  // 3} has one, though both cover three rows. For sequence_expand the second LoD of X has two
  // levels, where one is the limit. In merge_lod_tensor the mask is all true, so InTrue brings
  // both rows and InFalse has none. ctc_align is given no length input, so the offsets are its
  // only source of lengths.
  const std::vector<Case> cases = {
      {"sequence_pool",
       XOut("sequence_pool").Output("MaxIndex", {"m"}).SetString("pooltype", "SUM"),
       {Lod("x", {3, 2}, {{0, 1, 3}}, {})},
       {"y", "m"},
       "sequence_pool: X has no LoD"},
      {"sequence_expand_as",
       MakeOp("sequence_expand_as").Input("X", {"x"}).Input("Y", {"r"}).Output("Out", {"y"}),
       {Same("x", {2, 2}), Lod("r", {3, 1}, {{0, 1, 3}}, {{0, 3}})},
       {"y"},
       Soft("static_cast<size_t>\\(x_dims\\[0\\]\\) == y_lod\\[0\\].size\\(\\) - 1 check failed!")},
      {"sequence_expand",
       MakeOp("sequence_expand")
           .Input("X", {"x"})
           .Input("Y", {"r"})
           .Output("Out", {"y"})
           .SetInt("ref_level", -1),
       {Lod("x", {2, 2}, {{0, 1, 2}}, {{0, 1}, {0, 1, 2}}),
        Same("r", {3, 1}, kFP32, 0.f, {{0, 1, 3}})},
       {"y"},
       Soft("x_lod.size\\(\\) <= 1 test error!")},
      {"sequence_conv",
       MakeOp("sequence_conv")
           .Input("X", {"x"})
           .Input("Filter", {"w"})
           .Output("Out", {"y"})
           .SetInt("contextStart", -1)
           .SetInt("contextLength", 3)
           .SetInt("contextStride", 1),
       {Lod("x", {3, 2}, {{0, 3}}, {}), Same("w", {6, 2})},
       {"y"},
       Soft("lod.size\\(\\) == 1UL check failed!")},
      {"sequence_unpad",
       MakeOp("sequence_unpad").Input("X", {"x"}).Input("Length", {"n"}).Output("Out", {"y"}),
       {Same("x", {2, 3, 1}), Dims("n", {2}, {2, 1}, kInt64, 1.f)},
       {"y"},
       "Rank of Length should be 1"},
      {"crf_decoding",
       MakeOp("crf_decoding")
           .Input("Emission", {"e"})
           .Input("Transition", {"w"})
           .Output("ViterbiPath", {"y"}),
       {{"e", kFP32, {3, 2}, {3, 2, 1}, {{0, 3}}, {{0, 3}}}, Same("w", {4, 2})},
       {"y"},
       Soft("emission_dims.size\\(\\) == 2 test error!")},
      {"split_lod_tensor",
       MakeOp("split_lod_tensor")
           .Input("X", {"x"})
           .Input("Mask", {"m"})
           .Output("OutTrue", {"t"})
           .Output("OutFalse", {"f"})
           .SetInt("level", 0),
       {Same("x", {2, 1}), Dims("m", {2, 1}, {2}, kBool, 1.f)},
       {"t", "f"},
       Soft("mask_dims.size\\(\\) == 2 test error!")},
      {"merge_lod_tensor",
       MakeOp("merge_lod_tensor")
           .Input("X", {"x"})
           .Input("Mask", {"m"})
           .Input("InTrue", {"t"})
           .Input("InFalse", {"f"})
           .Output("Out", {"y"})
           .SetInt("level", 0),
       {Same("x", {2, 1}), Dims("m", {2, 1}, {2}, kBool, 1.f), Same("t", {2, 1}),
        Same("f", {0, 1})},
       {"y"},
       Soft("mask_dims.size\\(\\) == 2 test error!")},
      {"gru",
       MakeOp("gru")
           .Input("Input", {"x"})
           .Input("Weight", {"w"})
           .Output("BatchGate", {"g"})
           .Output("BatchResetHiddenPrev", {"r"})
           .Output("BatchHidden", {"b"})
           .Output("Hidden", {"y"})
           .SetString("gate_activation", "sigmoid")
           .SetString("activation", "tanh")
           .SetBool("is_reverse", false),
       {{"x", kFP32, {2, 3}, {2, 4}, {{0, 2}}, {{0, 2}}}, Same("w", {1, 3})},
       {"y", "g", "r", "b"},
       Soft("input_size == frame_size \\* 3 check failed!")},
      {"ctc_align",
       MakeOp("ctc_align")
           .Input("Input", {"x"})
           .Output("Output", {"y"})
           .SetInt("blank", 0)
           .SetBool("merge_repeated", true)
           .SetInt("padding_value", 0)
           .KernelType("def", TargetType::kHost, PrecisionType::kInt32, DataLayoutType::kNCHW),
       {Lod("x", {3, 1}, {{0, 3}}, {}, kInt32)},
       {"y"},
       Soft("!input_lod.empty\\(\\) \\|\\| input_length != nullptr test error!")},
  };
  // Rows share no model or predictor, so they can be added or reordered freely. A new one needs a
  // first shape that runs to the end, a second that is refused, and the message of that refusal.
  for (const Case& c : cases) ExpectRefusedOnTheSecondRun(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
