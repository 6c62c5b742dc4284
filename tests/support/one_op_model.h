// A model of one operator between feeds and fetches, for the tests of how
// a program treats an operator type: its inputs are fed (in order, with
// their LoD), its outputs fetched.
//
//   test::OneOpModel m{MakeOp("sequence_reverse").Input("X", {"x"}).Output("Y", {"y"}),
//                      {{"x", {4, 2}, {{0, 1, 4}}}}, {"y"}};
//   DizirPredictor p(m.Bytes(/*kernel_type=*/false), true);
//   m.Feed(&p);
//   p.Run();
//
// ExpectNoKernelOutcomes checks the two outcomes of an op type without a
// kernel: with a kernel-type attribute building the predictor ends with
// "kernel for '<type>' is not supported by Morvik-Zent."; without one the
// build warns "No kernels found for <type>" and the run ends on
// "Check failed: kernel_: kernel null".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "core/dim.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace test {

// A fed input: fp32 values 1, 2, 3, ... of `dims`, or int64 ones.
struct FedInput {
  std::string name;
  std::vector<int64_t> dims;
  LoD lod = {};
  bool int64 = false;
};

struct OneOpModel {
  model_writer::OpDef op;
  std::vector<FedInput> inputs;
  std::vector<std::string> outputs;
  // Variables the operator names besides inputs and outputs (fp32, dims
  // left open).
  std::vector<std::string> extra_vars = {};

  // The model; with kernel_type the operator names a host float kernel.
  std::string Bytes(bool kernel_type) const;
  // Writes every input into the predictor.
  void Feed(DizirPredictor* predictor) const;
};

// The two outcomes described above, in death tests.
void ExpectNoKernelOutcomes(const OneOpModel& model);

}  // namespace test
}  // namespace zent
}  // namespace morvik
