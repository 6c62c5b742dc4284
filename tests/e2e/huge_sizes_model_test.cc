// Models whose data or attributes ask for sizes no memory holds, run through
// the predictor: a tensor-array index, a mask length, a grid size, a LoD of
// repetitions, images without boxes and a filled shape. Each ends in the
// library's own fatal line before anything is allocated (so under
// AddressSanitizer as well), never in an exception; a beam far wider than
// its candidates keeps them all.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/model_values.h"
#include "tests/support/op_harness.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "utils/data_storage.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::FeedInput;

constexpr int32_t kInt32Max = 2147483647;

// Every model here gets its tensors from feeds or makes them while running, so the container is
// written without a single parameter.
std::string Bytes(const mw::ProgramBuilder& prog) {
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// x and the index i in; the array element at i read back out.
std::string WriteToArrayModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1});
  b.AddTensorVar("i", mw::var_type::kInt64, {1});
  b.AddTensorVar("read", mw::var_type::kFP32, {-1});
  b.AddVar("arr", mw::var_type::kLoDTensorArray);
  b.AddFeed("x", 0);
  b.AddFeed("i", 1);
  b.AddOp("write_to_array").Input("X", {"x"}).Input("I", {"i"}).Output("Out", {"arr"});
  b.AddOp("read_from_array").Input("X", {"arr"}).Input("I", {"i"}).Output("Out", {"read"});
  b.AddFetch("read", 0);
  return Bytes(prog);
}

// The mask has one row per length in x and maxlen columns. 1024 lengths with maxlen 2^31 - 1 need
// 1024 * 2147483647 * 4 = 8796093018112 bytes, though the input itself takes only 4096.
std::string SequenceMaskModel(int32_t maxlen) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1});
  b.AddTensorVar("y", mw::var_type::kFP32, {-1, -1});
  b.AddFeed("x", 0);
  b.AddOp("sequence_mask")
      .Input("X", {"x"})
      .Output("Y", {"y"})
      .SetInt("maxlen", maxlen)
      .SetInt("out_dtype", 5);
  b.AddFetch("y", 0);
  return Bytes(prog);
}

// output_shape is N, C, H, W. The grid holds an x and a y for each of the H * W positions of an
// image, so its size comes from the attribute and not from theta's data.
std::string AffineGridModel(std::vector<int32_t> output_shape) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("theta", mw::var_type::kFP32, {-1, 2, 3});
  b.AddTensorVar("grid", mw::var_type::kFP32, {-1, -1, -1, 2});
  b.AddFeed("theta", 0);
  b.AddOp("affine_grid")
      .Input("Theta", {"theta"})
      .Output("Output", {"grid"})
      .SetInts("output_shape", output_shape)
      .SetBool("align_corners", true);
  b.AddFetch("grid", 0);
  return Bytes(prog);
}

// ref_level 0 selects the level of Y's LoD whose sequence lengths say how often each sequence of X
// is repeated. Y's values play no part, so a feed without data is enough.
std::string SequenceExpandModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 1});
  b.AddTensorVar("y", mw::var_type::kFP32, {-1, -1});
  b.AddTensorVar("out", mw::var_type::kFP32, {-1, 1});
  b.AddFeed("x", 0);
  b.AddFeed("y", 1);
  b.AddOp("sequence_expand")
      .Input("X", {"x"})
      .Input("Y", {"y"})
      .Output("Out", {"out"})
      .SetInt("ref_level", 0);
  b.AddFetch("out", 0);
  return Bytes(prog);
}

// Scores [N, C, M] and BBoxes [N, M, 4] in, the detections out.
std::string NmsModel(const std::string& type) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("boxes", mw::var_type::kFP32, {-1, -1, 4});
  b.AddTensorVar("scores", mw::var_type::kFP32, {-1, -1, -1});
  b.AddTensorVar("out", mw::var_type::kFP32, {-1, 6});
  b.AddTensorVar("index", mw::var_type::kInt32, {-1, 1});
  b.AddFeed("boxes", 0);
  b.AddFeed("scores", 1);
  // The chain ends in a reference to the operator, so the setters below add to this same one. Both
  // NMS types share these inputs and limits; -1 leaves the box counts uncapped and sets no class
  // aside as background.
  mw::OpDef& op = b.AddOp(type)
                      .Input("BBoxes", {"boxes"})
                      .Input("Scores", {"scores"})
                      .Output("Out", {"out"})
                      .Output("Index", {"index"})
                      .SetInt("background_label", -1)
                      .SetFloat("score_threshold", 0.f)
                      .SetInt("nms_top_k", -1)
                      .SetInt("keep_top_k", -1)
                      .SetBool("normalized", true);
  // matrix_nms lowers the scores of overlapping boxes and filters them afterwards, so it takes a
  // second score threshold; multiclass_nms drops boxes by their overlap.
  if (type == "matrix_nms") {
    op.SetFloat("post_threshold", 0.f)
        .SetBool("use_gaussian", false)
        .SetFloat("gaussian_sigma", 2.f);
  } else {
    op.SetFloat("nms_threshold", 0.5f).SetFloat("nms_eta", 1.f);
  }
  b.AddFetch("out", 0);
  return Bytes(prog);
}

// 2^40 images without boxes: no data, but one entry each in the results.
void FeedImagesWithoutBoxes(DizirPredictor& p) {
  const int64_t images = int64_t{1} << 40;
  TensorZent* boxes = p.GetInput(0);
  // The zero dimension makes the element count 0 whatever the image count, so the feed itself
  // needs no memory and the first large request comes from the operator.
  boxes->Resize({images, 0, 4});
  boxes->mutable_data<float>();
  TensorZent* scores = p.GetInput(1);
  scores->Resize({images, 1, 0});
  scores->mutable_data<float>();
}

// No operator reads x; it only gives the model a feed. The size of the result rests on the shape
// attribute alone.
std::string FillConstantModel(std::vector<int32_t> shape) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1});
  b.AddTensorVar("filled", mw::var_type::kFP32, {-1, -1, -1});
  b.AddFeed("x", 0);
  test::AddFillConstant(b, "filled", 5, shape, 1.f);
  b.AddFetch("filled", 0);
  return Bytes(prog);
}

std::string BeamSearchModel(int32_t beam_size) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("pre_ids", mw::var_type::kInt64, {-1, 1});
  b.AddTensorVar("pre_scores", mw::var_type::kFP32, {-1, 1});
  b.AddTensorVar("ids", mw::var_type::kInt64, {-1, -1});
  b.AddTensorVar("scores", mw::var_type::kFP32, {-1, -1});
  b.AddTensorVar("sel_ids", mw::var_type::kInt64, {-1, 1});
  b.AddTensorVar("sel_scores", mw::var_type::kFP32, {-1, 1});
  b.AddTensorVar("parents", mw::var_type::kInt32, {-1});
  // Feed columns 0 to 3 follow the order of this list, and the test fills the inputs by the same
  // numbers, so reordering the names would break it.
  int col = 0;
  for (const char* in : {"pre_ids", "pre_scores", "ids", "scores"}) b.AddFeed(in, col++);
  // With is_accumulated the scores are totals for the whole path and pre_scores are not added to
  // them. A prefix whose last id is end_id has ended and is not extended.
  b.AddOp("beam_search")
      .Input("pre_ids", {"pre_ids"})
      .Input("pre_scores", {"pre_scores"})
      .Input("ids", {"ids"})
      .Input("scores", {"scores"})
      .Output("selected_ids", {"sel_ids"})
      .Output("selected_scores", {"sel_scores"})
      .Output("parent_idx", {"parents"})
      .SetInt("level", 0)
      .SetInt("beam_size", beam_size)
      .SetInt("end_id", 9)
      .SetBool("is_accumulated", true);
  col = 0;
  for (const char* out : {"sel_ids", "sel_scores", "parents"}) b.AddFetch(out, col++);
  return Bytes(prog);
}

// The model and the feed are functions so that both run inside the death test's child process. The
// message is plain text, made into a pattern only where it is compared.
struct HugeCase {
  const char* name;
  std::function<std::string()> model;
  std::function<void(DizirPredictor&)> feed;
  std::string message;
};

TEST(HugeSizesModel, SizesNoMemoryHoldsEndInTheFatalLine) {
  // The limit is asked for at run time rather than written out. The text stops right after the
  // number with its bracket open, so the rest of the fatal line is not checked.
  const std::string memory = " are more than the memory (" + std::to_string(DataBytesLimit());
  const std::vector<HugeCase> cases = {
      {"an array index of 2^31 - 1", WriteToArrayModel,
       [](DizirPredictor& p) {
         FeedInput<float>(p, 0, {1.f, 2.f}, {2});
         // Storing at index 2^31 - 1 needs an array of index + 1 = 2147483648 elements, one more
         // than an int32_t can count.
         FeedInput<int64_t>(p, 1, {kInt32Max}, {1});
       },
       "Check failed: fits_memory: write_to_array Out: 2147483648 elements of " +
           std::to_string(sizeof(TensorZent)) + " bytes" + memory},
      // 1024 sequences of 2^31 - 1 floats each.
      {"a mask length of 2^31 - 1", [] { return SequenceMaskModel(kInt32Max); },
       [](DizirPredictor& p) { FeedInput<float>(p, 0, std::vector<float>(1024, 3.f), {1024}); },
       "Check failed: fits_memory: tensor memory: " +
           std::to_string(uint64_t{1024} * kInt32Max * 4) + " bytes" + memory},
      {"a grid of 2^32 positions",
       [] {
         // 65536 * 65536 is 2^32, which a 32-bit product would wrap to 0. This case expects the
         // operator's own message, without the memory limit.
         return AffineGridModel({1, 1, 65536, 65536});
       },
       [](DizirPredictor& p) {
         FeedInput<float>(p, 0, {1, 0, 0, 0, 1, 0}, {1, 2, 3});
       },
       "affine_grid: grid of 65536 x 65536 positions too large"},
      // An empty sequence repeated 2^40 times: no rows out, but one offset
      // per repetition in Out's LoD.
      {"2^40 repetitions in the reference LoD", SequenceExpandModel,
       [](DizirPredictor& p) {
         TensorZent* x = p.GetInput(0);
         x->Resize({0, 1});
         x->mutable_data<float>();
         x->set_lod({{0, 0}});
         TensorZent* y = p.GetInput(1);
         // 2^40 rows of width 0 hold no data, yet agree with the last offset of the LoD set below.
         // That LoD is one sequence of length 2^40, so Out needs 2^40 + 1 = 1099511627777 offsets.
         y->Resize({int64_t{1} << 40, 0});
         y->mutable_data<float>();
         y->set_lod({{0, uint64_t{1} << 40}});
       },
       "Check failed: fits_memory: sequence_expand Out LoD: 1099511627777 elements of 8 bytes" +
           memory},
      {"2^40 images for matrix_nms", [] { return NmsModel("matrix_nms"); }, FeedImagesWithoutBoxes,
       "Check failed: fits_memory: matrix_nms RoisNum: 1099511627776 elements of 4 bytes" + memory},
      {"2^40 images for multiclass_nms", [] { return NmsModel("multiclass_nms"); },
       FeedImagesWithoutBoxes,
       "Check failed: fits_memory: multiclass_nms images: 1099511627777 elements of 8 bytes" +
           memory},
      {"a filled shape of 2^48 floats",
       [] {
         return FillConstantModel({65536, 65536, 65536});
       },
       [](DizirPredictor& p) { FeedInput<float>(p, 0, {1.f}, {1}); },
       "Check failed: fits_memory: tensor memory: " + std::to_string(uint64_t{4} << 48) + " bytes" +
           memory},
  };
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The device, the predictor and its run belong to the child process, so the parent lives on to
    // the next case. The child has to die with the message on stderr; a normal return or an
    // exception fails the case.
    EXPECT_DEATH(
        {
          test::ScopedDevice dev;
          dev.Threads(2);
          DizirPredictor predictor(c.model(), true);
          c.feed(predictor);
          predictor.Run();
        },
        test::LiteralPattern(c.message));
  }
}

// The beam size is an attribute: a beam of 2^31 - 1 keeps every candidate,
// as a beam exactly as wide as the candidates does.
TEST(HugeSizesModel, ABeamWiderThanItsCandidatesKeepsThemAll) {
  test::ScopedDevice dev;
  dev.Threads(2);
  // 3 is the number of items that survive: one from the ended row and two from the open one. Both
  // widths are held to the same expected values.
  for (int32_t beam : {3, kInt32Max}) {
    SCOPED_TRACE(beam);
    DizirPredictor predictor(BeamSearchModel(beam), true);
    FeedInput<int64_t>(predictor, 0, {9, 4}, {2, 1});
    FeedInput<float>(predictor, 1, {-0.5f, -1.f}, {2, 1});
    FeedInput<int64_t>(predictor, 2, {7, 7, 30, 31}, {2, 2});
    // Row 0's scores of 0.9 are the highest, so they would show up in the result if the ended
    // prefix were still extended.
    FeedInput<float>(predictor, 3, {0.9f, 0.9f, -0.7f, -2.f}, {2, 2});
    predictor.GetInput(3)->set_lod({{0, 2}, {0, 1, 2}});
    predictor.Run();
    // Row 0 continues an ended prefix (id 9): its one item; row 1 both.
    EXPECT_EQ(test::ElementsOf<int64_t>(predictor.GetOutput(0)), (std::vector<int64_t>{9, 30, 31}));
    // -0.5 is the ended row's own pre_score carried over. -0.7 and -2 come out as they were fed,
    // without row 1's pre_score of -1 added.
    EXPECT_EQ(test::ElementsOf<float>(predictor.GetOutput(1)),
              (std::vector<float>{-0.5f, -0.7f, -2.f}));
    EXPECT_EQ(test::ElementsOf<int32_t>(predictor.GetOutput(2)), (std::vector<int32_t>{0, 1, 1}));
    // The second level marks the items kept per prefix: offsets 0 to 1 for row 0 and 1 to 3 for
    // row 1, matching the parents 0, 1, 1.
    EXPECT_EQ(predictor.GetOutput(0)->lod(), (LoD{{0, 2}, {0, 1, 3}}));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
