// The host print kernel with standard output captured: the text byte for
// byte, the phase filter, the first_n budget, summarize, LoD, the omitted
// lines, every printable element type and the unprintable ones; the copy to
// Out on every run; a tensor short of its elements is fatal.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernels/host/print_compute.h"
#include "operators/params/print.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// Drives the registered print kernel on host tensors and checks both the text it writes to
// standard output and the tensor it leaves in Out. Record builds a param, PrintOnce wraps it in a
// new kernel, and Launch captures the text of a single run. The first_n test needs state to carry
// over between runs, so it holds its kernels itself and calls Launch on them. The param points at
// the test's own tensors, so these have to outlive every run.
const Place kHostAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);

// A record printing everything but the layout, on every run.
operators::PrintParam Record(const TensorZent* in, TensorZent* out) {
  operators::PrintParam p;
  p.in = in;
  p.out = out;
  p.name = "x";
  // -1 prints all elements; SummarizeAndLoD shows that 0 and -2 give empty brackets instead.
  p.summarize = -1;
  p.print_tensor_layout = false;
  return p;
}

std::string Launch(KernelBase* k) {
  // gtest allows one stdout capture at a time, so each one is closed by GetCapturedStdout before
  // the next launch opens another.
  testing::internal::CaptureStdout();
  k->Launch();
  return testing::internal::GetCapturedStdout();
}

std::string PrintOnce(const operators::PrintParam& p) {
  // A new kernel per call means nothing held in the kernel itself carries over from an earlier
  // print.
  auto k = test::HostKernelFor("print", kHostAny, p);
  return Launch(k.get());
}

TEST(PrintCompute, TheSixLinesOfAFloatTensor) {
  TensorZent x, y;
  test::SetTensor<float>(&x, {3}, {1.5f, 2.f, 0.25f});
  operators::PrintParam p = Record(&x, &y);
  p.message = "dbg";
  p.print_tensor_lod = false;
  // The comparison covers the whole text, so the order of the lines and the two spaces between
  // values are fixed too.
  EXPECT_EQ(PrintOnce(p),
            "Variable: x\n"
            "  - message: dbg\n"
            "  - place: host\n"
            "  - shape: {3}\n"
            "  - dtype: float\n"
            "  - data: [ 1.5  2  0.25]\n");
  EXPECT_EQ(test::Values<float>(y), (std::vector<float>{1.5f, 2.f, 0.25f}));
  EXPECT_EQ(y.dims(), DDim({3}));
  p.print_tensor_layout = true;
  p.print_tensor_shape = false;
  p.print_tensor_type = false;
  p.print_tensor_name = false;
  // An empty message drops its line altogether rather than printing an empty one.
  p.message = "";
  EXPECT_EQ(PrintOnce(p),
            "  - place: host\n"
            "  - layout: NCHW\n"
            "  - data: [ 1.5  2  0.25]\n");
  p.print_tensor_name = true;
  p.name = "";
  // The name flag is on but the name is empty, so no "Variable:" line appears. rfind with position
  // 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(PrintOnce(p).rfind("  - place: host\n", 0), 0u);
}

TEST(PrintCompute, PhaseFilter) {
  struct Case {
    bool is_forward;
    std::string phase;
    bool prints;
  };
  // The lower-case "forward" row prints on a backward run where "FORWARD" does not: matching is
  // case-sensitive, and a phase that is not recognised filters nothing, just like an empty one.
  const std::vector<Case> cases = {
      {true, "FORWARD", true},   {true, "BACKWARD", false}, {true, "BOTH", true},
      {true, "", true},          {false, "FORWARD", false}, {false, "BACKWARD", true},
      {false, "forward", true},  {false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.is_forward ? "forward " : "backward ") + c.phase);
    TensorZent x, y;
    test::SetTensor<float>(&x, {2}, {4.f, 5.f});
    operators::PrintParam p = Record(&x, &y);
    p.is_forward = c.is_forward;
    p.print_phase = c.phase;
    EXPECT_EQ(!PrintOnce(p).empty(), c.prints);
    // Checked for the silenced rows as well, since the filter stops the text but not the copy to
    // Out.
    EXPECT_EQ(test::Values<float>(y), (std::vector<float>{4.f, 5.f}));
  }
}

TEST(PrintCompute, FirstNRunsPrintAndOutIsRefreshedOnEveryRun) {
  TensorZent x, y;
  test::SetTensor<float>(&x, {2}, {0.f, 0.f});
  operators::PrintParam p = Record(&x, &y);
  p.first_n = 2;
  p.print_phase = "BACKWARD";
  p.is_forward = false;
  auto k = test::HostKernelFor("print", kHostAny, p);
  // Runs silenced by the phase filter do not count.
  operators::PrintParam silent = p;
  silent.is_forward = true;
  auto quiet = test::HostKernelFor("print", kHostAny, silent);
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // The input is changed in place; the param points at x, so the next launch reads the new value
    // without a new kernel.
    x.mutable_data<float>()[0] = static_cast<float>(run);
    // The quiet kernel runs before k each time. If its silent runs were charged to a budget shared
    // with k, two runs would be used up after run 0 and k would print nothing in run 1.
    EXPECT_EQ(Launch(quiet.get()), "");
    const std::string text = Launch(k.get());
    EXPECT_EQ(!text.empty(), run < 2);
    // Run 0 must show "[ 0  0]" and run 1 "[ 1  0]"; runs 2 and 3 are past first_n and print
    // nothing.
    if (run < 2) { EXPECT_NE(text.find("[ " + std::to_string(run) + "  0]"), std::string::npos); }
    EXPECT_EQ(test::Values<float>(y), (std::vector<float>{static_cast<float>(run), 0.f}));
  }
}

TEST(PrintCompute, SummarizeAndLoD) {
  TensorZent x, y;
  std::vector<float> ten(10);
  for (int i = 0; i < 10; ++i) ten[i] = static_cast<float>(i);
  test::SetTensor(&x, {2, 5}, ten);
  // A limit above the element count is cut to the count, so 20 prints the ten values there are.
  // The {2, 5} shape leaves no trace in the list, which is flat.
  const std::vector<std::pair<int, std::string>> cases = {
      {3, "[ 0  1  2]"},
      {20, "[ 0  1  2  3  4  5  6  7  8  9]"},
      {0, "[]"},
      {-1, "[ 0  1  2  3  4  5  6  7  8  9]"},
      {-2, "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("summarize " + std::to_string(c.first));
    operators::PrintParam p = Record(&x, &y);
    p.summarize = c.first;
    const std::string text = PrintOnce(p);
    EXPECT_NE(text.find("  - data: " + c.second + "\n"), std::string::npos) << text;
  }
  // Offsets within a level are separated by a comma and a space, but levels follow each other with
  // nothing between them.
  const std::vector<std::pair<LoD, std::string>> lods = {
      {{}, "  - lod: {}\n"},
      {{{0, 2, 5}}, "  - lod: {{0, 2, 5}}\n"},
      {{{0, 1}, {0, 2}}, "  - lod: {{0, 1}{0, 2}}\n"},
  };
  for (const auto& l : lods) {
    x.set_lod(l.first);
    const std::string text = PrintOnce(Record(&x, &y));
    // Cutting at the place line leaves what comes before it: the name and the LoD, with no message
    // line because Record sets no message.
    EXPECT_EQ(text.substr(0, text.find("  - place")), "Variable: x\n" + l.second);
    EXPECT_EQ(y.lod(), l.first);
  }
}

TEST(PrintCompute, ElementTypes) {
  struct Case {
    std::string label;
    std::function<void(TensorZent*)> fill;
    std::string lines;
  };
  // The int8 value 65 must come out as a number and not as the character A, and the int64 value
  // does not fit in 32 bits. An unprintable type still gets its dtype line, followed by a notice
  // in place of the data.
  const std::vector<Case> cases = {
      {"float", [](TensorZent* t) { test::SetTensor<float>(t, {2}, {-1.25f, 1e7f}); },
       "  - dtype: float\n  - data: [ -1.25  1e+07]\n"},
      {"int8", [](TensorZent* t) { test::SetTensor<int8_t>(t, {2}, {65, -3}); },
       "  - dtype: int8_t\n  - data: [ 65  -3]\n"},
      {"int16", [](TensorZent* t) { test::SetTensor<int16_t>(t, {2}, {-300, 7}); },
       "  - dtype: int16_t\n  - data: [ -300  7]\n"},
      {"int32", [](TensorZent* t) { test::SetTensor<int32_t>(t, {1}, {123456}); },
       "  - dtype: int32_t\n  - data: [ 123456]\n"},
      {"int64", [](TensorZent* t) { test::SetTensor<int64_t>(t, {1}, {-5000000000LL}); },
       "  - dtype: int64_t\n  - data: [ -5000000000]\n"},
      {"bool", [](TensorZent* t) { test::SetTensor<bool>(t, {3}, {true, false, true}); },
       "  - dtype: bool\n  - data: [ 1  0  1]\n"},
      {"uint8", [](TensorZent* t) { test::SetTensor<uint8_t>(t, {2}, {65, 66}); },
       "  - dtype: uint8_t\n\tdata: unprintable type: uint8_t\n"},
      {"double", [](TensorZent* t) { test::SetTensor<double>(t, {1}, {0.5}); },
       "  - dtype: double\n\tdata: unprintable type: double\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TensorZent x, y;
    c.fill(&x);
    operators::PrintParam p = Record(&x, &y);
    p.print_tensor_lod = false;
    p.print_tensor_shape = false;
    EXPECT_EQ(PrintOnce(p), "Variable: x\n  - place: host\n" + c.lines);
    EXPECT_EQ(y.precision(), x.precision());
    // Holds for uint8 and double as well, so a type that cannot be printed is still copied to Out
    // in full.
    EXPECT_EQ(y.memory_size(), x.memory_size());
  }
}

TEST(PrintComputeDeathTest, ATensorShortOfItsElementsIsFatal) {
  TensorZent unfilled, y;
  unfilled.Resize({4});
  // Shape and precision ask for four floats, 16 bytes, but no data was ever written to the tensor.
  unfilled.set_precision(PrecisionType::kFloat);
  EXPECT_DEATH(PrintOnce(Record(&unfilled, &y)), "holds fewer bytes than its elements");
  TensorZent shrunk;
  test::SetTensor<int32_t>(&shrunk, {2}, {1, 2});
  // Two int32 values take 8 bytes and the new shape needs 12. Resize changes the shape alone, so
  // the kernel must notice the gap before it reads.
  shrunk.Resize({3});
  EXPECT_DEATH(PrintOnce(Record(&shrunk, &y)), "holds fewer bytes than its elements");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
