/*
 * Builds programs that chain tensor operators (indexing, ordering, slicing, expanding and padding,
 * resampling) and returns each as serialised bytes. Later operators read the results of earlier
 * ones, so each is added after those it depends on, and an early error can show in several fetched
 * outputs. Where a kernel type is set, its alias and precision go with the types of the variables
 * involved, so changing a variable's type means revisiting it. Feed and fetch numbers fix the
 * caller's input and output order.
 */
#include "tools/networks/tensor_models.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace networks {

namespace mw = model_writer;

// ids are row numbers of table and must lie in [0, rows); the fed cols are column numbers in [0,
// cols). For ids 3 1 3, uniq is 3 1 in order of first appearance, pos is 0 1 0 (the place of each
// id in uniq) and counts is 2 1.
std::string GatherScatterModel(int64_t rows, int64_t cols) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("table", mw::var_type::kFP32, {rows, cols});
  b.AddTensorVar("ids", mw::var_type::kInt64, {-1, 1});
  b.AddTensorVar("cols", mw::var_type::kInt32, {-1});
  b.AddTensorVar("mask", mw::var_type::kBool, {rows, cols});
  b.AddTensorVar("uniq", mw::var_type::kInt64, {-1});
  b.AddTensorVar("pos", mw::var_type::kInt32, {-1, 1});
  b.AddTensorVar("counts", mw::var_type::kInt32, {-1});
  b.AddTensorVar("rows", mw::var_type::kFP32, {-1, cols});
  b.AddTensorVar("urows", mw::var_type::kFP32, {-1, cols});
  b.AddTensorVar("picked", mw::var_type::kFP32, {-1, -1});
  b.AddTensorVar("sums", mw::var_type::kFP32, {rows, cols});
  b.AddTensorVar("added", mw::var_type::kFP32, {rows, cols});
  b.AddTensorVar("onehot", mw::var_type::kFP32, {-1, 1, rows});
  b.AddTensorVar("coords", mw::var_type::kInt64, {-1, 2});
  b.AddTensorVar("at", mw::var_type::kFP32, {-1});
  b.AddTensorVar("chosen", mw::var_type::kFP32, {rows, cols});
  const auto host = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  };
  const auto host_any = [](mw::OpDef& op, const char* alias) {
    op.KernelType(alias, TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  };
  const auto host_float = [](mw::OpDef& op, const char* alias) {
    op.KernelType(alias, TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  host(b.AddFeed("table", 0));
  host(b.AddFeed("ids", 1));
  host(b.AddFeed("cols", 2));
  host(b.AddFeed("mask", 3));
  host_any(b.AddOp("unique_with_counts")
               .Input("X", {"ids"})
               .Output("Out", {"uniq"})
               .Output("Index", {"pos"})
               .Output("Count", {"counts"}),
           "def");
  // The alias follows the index type: int64 for ids and uniq, int32 for cols further down.
  host_float(
      b.AddOp("gather").Input("X", {"table"}).Input("Index", {"ids"}).Output("Out", {"rows"}),
      "int64int64");
  host_float(
      b.AddOp("gather").Input("X", {"table"}).Input("Index", {"uniq"}).Output("Out", {"urows"}),
      "int64int64");
  // Axis 1 picks columns from the rows already gathered, so picked is {number of ids, number of
  // cols}.
  host_float(b.AddOp("gather")
                 .Input("X", {"rows"})
                 .Input("Index", {"cols"})
                 .Output("Out", {"picked"})
                 .SetInt("axis", 1),
             "int32int32");
  // With overwrite false the updates are added to table. uniq names a row once however often its
  // id was fed, so for ids 3 1 3 rows 3 and 1 both come out as 2 * table.
  b.AddOp("scatter")
      .Input("X", {"table"})
      .Input("Ids", {"uniq"})
      .Input("Updates", {"urows"})
      .Output("Out", {"sums"})
      .SetBool("overwrite", false)
      .KernelType("ids_int64", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  // Here ids keep their duplicates and each occurrence adds its row again: for ids 3 1 3 row 3
  // becomes 3 * table and row 1 becomes 2 * table.
  host_float(b.AddOp("scatter_nd_add")
                 .Input("X", {"table"})
                 .Input("Index", {"ids"})
                 .Input("Updates", {"rows"})
                 .Output("Out", {"added"}),
             "float32_int64");
  // There are at most `rows` distinct ids, so a depth of rows covers every value of pos. The depth
  // is appended as a new last axis, hence {-1, 1, rows}.
  host_any(b.AddOp("one_hot_v2")
               .Input("X", {"pos"})
               .Output("Out", {"onehot"})
               .SetInt("depth", rows)
               .SetInt("dtype", 5),
           "one_hot_v2_int32");
  // Gives one {row, column} pair per nonzero element of sums, at which gather_nd then reads added.
  // The lengths of coords and at therefore depend on the values, and an all-zero table leaves both
  // empty.
  host_any(b.AddOp("where_index").Input("Condition", {"sums"}).Output("Out", {"coords"}), "def");
  host_any(
      b.AddOp("gather_nd").Input("X", {"added"}).Input("Index", {"coords"}).Output("Out", {"at"}),
      "def");
  // Takes table where mask is true and added elsewhere; the two differ only in rows named by some
  // id.
  host_any(b.AddOp("where")
               .Input("X", {"table"})
               .Input("Y", {"added"})
               .Input("Condition", {"mask"})
               .Output("Out", {"chosen"}),
           "def");
  int fetch = 0;
  for (const char* name :
       {"picked", "sums", "added", "uniq", "counts", "onehot", "coords", "at", "chosen"}) {
    host(b.AddFetch(name, fetch++));
  }
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// n must be at least 2 for the top_k of 2 below, and the fed kk at most n. key holds sort keys for
// the rows of scores; its sorted indices select those rows, so it must not be longer than scores
// has rows.
std::string OrderingModel(int64_t n) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("scores", mw::var_type::kFP32, {-1, n});
  b.AddTensorVar("kk", mw::var_type::kInt32, {1});
  b.AddTensorVar("key", mw::var_type::kFP32, {-1});
  for (const char* v : {"tv", "sv", "kv", "picked", "flipped", "rev", "key_sorted"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {});
  }
  for (const char* v : {"ti", "si", "ki", "key_idx"}) b.AddTensorVar(v, mw::var_type::kInt64, {});
  b.AddFeed("scores", 0);
  b.AddFeed("kk", 1);
  b.AddFeed("key", 2);
  const TargetType host = TARGET(kHost);
  b.AddOp("top_k_v2")
      .Input("X", {"scores"})
      .Input("K", {"kk"})
      .Output("Out", {"tv"})
      .Output("Indices", {"ti"})
      .SetInt("axis", -1)
      .KernelType("def", host, PRECISION(kFloat), DATALAYOUT(kNCHW));
  b.AddOp("argsort")
      .Input("X", {"scores"})
      .Output("Out", {"sv"})
      .Output("Indices", {"si"})
      .SetInt("axis", -1)
      .SetBool("descending", true)
      .KernelType("argsort_fp32", host, PRECISION(kFloat), DATALAYOUT(kAny));
  // Ascending, as descending is not set: key 0.3 0.1 0.2 gives key_idx 1 2 0, and index_select
  // then emits rows 1, 2 and 0 of scores.
  b.AddOp("argsort")
      .Input("X", {"key"})
      .Output("Out", {"key_sorted"})
      .Output("Indices", {"key_idx"})
      .SetInt("axis", 0)
      .KernelType("argsort_fp32", host, PRECISION(kFloat), DATALAYOUT(kAny));
  b.AddOp("index_select")
      .Input("X", {"scores"})
      .Input("Index", {"key_idx"})
      .Output("Out", {"picked"})
      .SetInt("dim", 0)
      .KernelType("fp32", host, PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddOp("flip")
      .Input("X", {"picked"})
      .Output("Out", {"flipped"})
      .SetInts("axis", {1})
      .KernelType("flip_fp32", host, PRECISION(kAny), DATALAYOUT(kNCHW));
  // ki counts columns of flipped, not of scores: index j stands for column n - 1 - j, so with n =
  // 5 index 0 is column 4.
  b.AddOp("top_k")
      .Input("X", {"flipped"})
      .Output("Out", {"kv"})
      .Output("Indices", {"ki"})
      .SetInt("k", 2)
      .KernelType("def", host, PRECISION(kFloat), DATALAYOUT(kNCHW));
  // Reverses rows and columns together: {{1, 2}, {3, 4}} becomes {{4, 3}, {2, 1}}.
  b.AddOp("reverse")
      .Input("X", {"scores"})
      .Output("Out", {"rev"})
      .SetInts("axis", {0, -1})
      .KernelType("fp32", host, PRECISION(kAny), DATALAYOUT(kNCHW));
  const char* fetched[] = {"tv", "ti", "si", "picked", "flipped", "kv", "ki", "rev"};
  // The bound is the length of the array above and must change with it, or added names are not
  // fetched.
  for (int i = 0; i < 8; ++i) b.AddFetch(fetched[i], i);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// x needs at least 2 channels, as plane is channel 1, and 3 columns, as the crop takes columns 1
// and 2. With 5 rows of 4 columns the strided slice keeps rows 0, 2 and 4 (its end of 100 is
// clipped to 5) and reverses the columns to 3 2 1 0, of which the crop leaves 2 1. An end of -1
// under stride -1 means past column 0; read as the last column it would leave nothing.
std::string SlicingModel(int64_t cols) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, -1, -1, -1});
  b.AddTensorVar("ids", mw::var_type::kInt64, {-1, cols});
  // Read at run time in place of the constant starts {0} of the second slice: with cols = 5 and
  // start = 2, tail holds columns 2 to 4.
  b.AddTensorVar("start", mw::var_type::kInt64, {1});
  // Three axes, not four: the first slice leaves a channel axis of size 1, which decrease_axis
  // removes.
  b.AddTensorVar("plane", mw::var_type::kFP32, {-1, -1, -1});
  b.AddTensorVar("flipped", mw::var_type::kFP32, {-1, -1, -1});
  b.AddTensorVar("cropped", mw::var_type::kFP32, {-1, -1, 2});
  b.AddTensorVar("tail", mw::var_type::kInt64, {-1, -1});
  const auto host = [](mw::OpDef& op, const char* alias, PrecisionType p, DataLayoutType l) {
    op.KernelType(alias, TARGET(kHost), p, l);
  };
  host(b.AddFeed("x", 0), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFeed("ids", 1), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFeed("start", 2), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  // plane = x[:, 1, :, :]
  b.AddOp("slice")
      .Input("Input", {"x"})
      .Output("Out", {"plane"})
      .SetInts("axes", {1})
      .SetInts("starts", {1})
      .SetInts("ends", {2})
      .SetInts("decrease_axis", {1})
      .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  // flipped = every second row of plane, each row reversed
  b.AddOp("strided_slice")
      .Input("Input", {"plane"})
      .Output("Out", {"flipped"})
      .SetInts("axes", {1, 2})
      .SetInts("starts", {0, -1})
      .SetInts("ends", {100, -1})
      .SetInts("strides", {2, -1})
      .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  // cropped = columns 1 and 2 of flipped
  b.AddOp("crop_tensor")
      .Input("X", {"flipped"})
      .Output("Out", {"cropped"})
      .SetInts("shape", {-1, -1, 2})
      .SetInts("offsets", {0, 0, 1})
      .KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kAny));
  // tail = ids[:, start:]
  b.AddOp("slice")
      .Input("Input", {"ids"})
      .Input("StartsTensor", {"start"})
      .Output("Out", {"tail"})
      .SetInts("axes", {1})
      .SetInts("starts", {0})
      .SetInts("ends", {static_cast<int32_t>(cols)})
      .SetInts("infer_flags", {-1})
      .KernelType("def_int64", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  host(b.AddFetch("cropped", 0), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFetch("tail", 1), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// For x {2, 1, 4} the shapes run e {2, 3, 4}, t {2, 6, 4}, ex {2, 6, 8}, s0 and s1 {2, 3, 8}, st
// {2, 2, 3, 8}. x needs three axes, the middle one 1 or 3 and the last 1 or 4, to broadcast to
// {-1, 3, 4}.
std::string ExpandPadModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  const auto f32 = mw::var_type::kFP32;
  for (const char* v : {"x", "e", "t", "ex", "ea", "s0", "s1", "st", "u0", "u1", "p2", "y", "p3"}) {
    b.AddTensorVar(v, f32, {});
  }
  for (const char* v : {"z", "ze", "z0", "z1"}) b.AddTensorVar(v, mw::var_type::kInt64, {});
  b.AddFeed("x", 0);
  b.AddFeed("y", 1);
  b.AddFeed("z", 2);
  const auto host_any = [](mw::OpDef& op, const std::string& alias, PrecisionType p,
                           DataLayoutType l) -> mw::OpDef& {
    return op.KernelType(alias, TargetType::kHost, p, l);
  };
  constexpr PrecisionType kF = PrecisionType::kFloat;
  constexpr DataLayoutType kAnyL = DataLayoutType::kAny;
  constexpr DataLayoutType kNchw = DataLayoutType::kNCHW;
  host_any(b.AddOp("expand_v2").Input("X", {"x"}).Output("Out", {"e"}).SetInts("shape", {-1, 3, 4}),
           "def", kF, kAnyL);
  host_any(
      b.AddOp("tile").Input("X", {"e"}).Output("Out", {"t"}).SetInts("repeat_times", {1, 2, 1}),
      "def_float", kF, kNchw);
  host_any(
      b.AddOp("expand").Input("X", {"t"}).Output("Out", {"ex"}).SetInts("expand_times", {1, 1, 2}),
      "def", PrecisionType::kAny, kAnyL);
  // Expands x to the shape of ex in one step; each axis of ex must be a multiple of that of x, as
  // {2, 6, 8} is of {2, 1, 4}.
  host_any(
      b.AddOp("expand_as").Input("X", {"x"}).Input("target_tensor", {"ex"}).Output("Out", {"ea"}),
      "def", kF, kAnyL);
  // Empty sections leave num to decide: 6 rows along axis 1 become 3 and 3. tile repeated e along
  // that axis, so both halves are equal, and so are u0 and u1.
  host_any(b.AddOp("split")
               .Input("X", {"ex"})
               .Output("Out", {"s0", "s1"})
               .SetInt("axis", 1)
               .SetInt("num", 2)
               .SetInts("sections", {}),
           "def", kF, kNchw);
  host_any(b.AddOp("stack").Input("X", {"s0", "s1"}).Output("Y", {"st"}).SetInt("axis", 0), "def",
           kF, kAnyL);
  host_any(b.AddOp("unstack")
               .Input("X", {"st"})
               .Output("Y", {"u0", "u1"})
               .SetInt("axis", 0)
               .SetInt("num", 2),
           "def", kF, kAnyL);
  // Reads the stack because pad2d needs four axes. The paddings are top, bottom, left, right: {2,
  // 2, 3, 8} becomes {2, 2, 4, 11}, its border filled with 0.5.
  host_any(b.AddOp("pad2d")
               .Input("X", {"st"})
               .Output("Out", {"p2"})
               .SetString("mode", "constant")
               .SetFloat("pad_value", 0.5f)
               .SetInts("paddings", {1, 0, 2, 1})
               .SetString("data_format", "NCHW"),
           "def", kF, kNchw);
  // The paddings are left, right, top, bottom, front, back: y {1, 1, 2, 2, 2} becomes {1, 1, 3, 3,
  // 4}. Reflection does not repeat the edge element, so a padding of 1 needs an axis of at least
  // 2.
  host_any(b.AddOp("pad3d")
               .Input("X", {"y"})
               .Output("Out", {"p3"})
               .SetString("mode", "reflect")
               .SetFloat("value", 0.f)
               .SetInts("paddings", {1, 1, 1, 0, 0, 1})
               .SetString("data_format", "NCDHW"),
           "def", kF, kNchw);
  // -1 keeps z's own size, so z {1, 4, 5} becomes {2, 4, 5} and the split below returns two copies
  // of z.
  host_any(
      b.AddOp("expand_v2").Input("X", {"z"}).Output("Out", {"ze"}).SetInts("shape", {2, -1, -1}),
      "def_int64", kF, kAnyL);
  host_any(b.AddOp("split")
               .Input("X", {"ze"})
               .Output("Out", {"z0", "z1"})
               .SetInt("axis", 0)
               .SetInt("num", 2)
               .SetInts("sections", {}),
           "int64", kF, kNchw);
  int col = 0;
  for (const char* v : {"u0", "u1", "ea", "p2", "p3", "z0", "z1"}) b.AddFetch(v, col++);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

namespace resample_model {

// up and near branch off x on their own, while grid, sampled, ac and dropped form a chain that
// ends at x's shape {1, kC, kH, kW}, as axpy needs to add x back. Variables declared with a final
// true are parameters; each has an AddParam below with the same name and shape.
std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1, kC, kH, kW});
  b.AddTensorVar("out_size", mw::var_type::kInt32, {2}, true);
  b.AddTensorVar("theta", mw::var_type::kFP32, {1, 2, 3}, true);
  b.AddTensorVar("cs", mw::var_type::kFP32, {kC}, true);
  b.AddTensorVar("cb", mw::var_type::kFP32, {kC}, true);
  b.AddTensorVar("as", mw::var_type::kFP32, {1, kC}, true);
  for (const char* v : {"up", "near", "grid", "sampled", "ac", "dropped", "ax"}) {
    b.AddTensorVar(v, mw::var_type::kFP32, {});
  }
  b.AddFeed("x", 0);
  const auto arm = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  // The scales are height then width: 4 x 4 becomes 6 x 8. These align settings sample at pixel
  // centres, (i + 0.5) / scale - 0.5, so output column 1 reads from column 0.25.
  arm(b.AddOp("bilinear_interp_v2")
          .Input("X", {"x"})
          .Output("Out", {"up"})
          .SetFloats("scale", {1.5f, 2.f})
          .SetBool("align_corners", false)
          .SetInt("align_mode", 0)
          .SetString("interp_method", "bilinear"));
  // out_size asks for height 7 and width 9. Aligned corners step by (in - 1) / (out - 1), so 5
  // columns would be read in steps of 0.5 and the outermost pixels match.
  arm(b.AddOp("nearest_interp")
          .Input("X", {"x"})
          .Input("OutSize", {"out_size"})
          .Output("Out", {"near"})
          .SetBool("align_corners", true)
          .SetString("interp_method", "nearest"));
  // Yields an x, y pair per output pixel in coordinates where the image spans [-1, 1]. Without
  // aligned corners a width of 4 starts from x = -0.75, -0.25, 0.25, 0.75 before theta applies.
  // grid_sampler must use the same setting, or even an identity theta would shift the image.
  arm(b.AddOp("affine_grid")
          .Input("Theta", {"theta"})
          .Output("Output", {"grid"})
          .SetInts("output_shape", {1, kC, kH, kW})
          .SetBool("align_corners", false));
  arm(b.AddOp("grid_sampler")
          .Input("X", {"x"})
          .Input("Grid", {"grid"})
          .Output("Output", {"sampled"})
          .SetBool("align_corners", false)
          .SetString("padding_mode", "border")
          .SetString("mode", "bilinear"));
  arm(b.AddOp("affine_channel")
          .Input("X", {"sampled"})
          .Input("Scale", {"cs"})
          .Input("Bias", {"cb"})
          .Output("Out", {"ac"})
          .SetString("data_layout", "NCHW"));
  // is_test turns off the random dropping, so the fetched ax is repeatable.
  arm(b.AddOp("dropout")
          .Input("X", {"ac"})
          .Output("Out", {"dropped"})
          .SetFloat("dropout_prob", 0.25f)
          .SetBool("is_test", true));
  // Computes as * dropped + x with one factor per channel.
  arm(b.AddOp("axpy")
          .Input("Scale", {"as"})
          .Input("X", {"dropped"})
          .Input("Bias", {"x"})
          .Output("Out", {"ax"}));
  b.AddFetch("up", 0);
  b.AddFetch("near", 1);
  b.AddFetch("grid", 2);
  b.AddFetch("ax", 3);
  mw::ContainerWriter writer(2);
  writer.set_program(prog)
      .AddParam(mw::MakeParam("out_size", {2}, std::vector<int32_t>{7, 9}))
      .AddParam(mw::MakeParam("theta", {1, 2, 3}, kTheta))
      .AddParam(mw::MakeParam("cs", {kC}, kChannelScale))
      .AddParam(mw::MakeParam("cb", {kC}, kChannelBias))
      .AddParam(mw::MakeParam("as", {1, kC}, kAxpyScale));
  return writer.ToBytes();
}

}  // namespace resample_model

}  // namespace networks
}  // namespace zent
}  // namespace morvik
