// The outcome of a model that uses an operator type with no kernel in this
// library, through the predictor. The model feeds "x" [1, 4] to a "print"
// (host kernel) writing "p", then runs the operator under test, then
// fetches "p". The operator's inputs name "p" (or "x"); every other
// variable it names is declared here as a float tensor.
//
//   mw::OpDef op = test::MakeOp("topk_pooling").Input("X", {"p"}).Input("Y", {"p"})
//                      .Output("Out", {"out"}).SetInt("top_k", 2).SetInt("feat_map_num", 1);
//   test::ExpectNoKernelOutcomes(op);   // runs death tests
//
// Without a kernel-type attribute the build warns "No kernels found for
// <type>" and the run ends in "Check failed: kernel_: kernel null" after the
// print has run (its text, sent to stderr, precedes the failure) and before
// the operator's CheckShape; with the attribute, for each target given, the
// predictor's creation ends in "Check failed: (kernels.size() > 0)" and
// "kernel for '<type>' is not supported by Morvik-Zent.".
#pragma once

#include <string>
#include <vector>

#include "api/morvik_place.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace test {

// The model bytes; with `kernel_target` the operator names a "def" kernel of
// that target (float, NCHW).
std::string NoKernelModelBytes(const model_writer::OpDef& op,
                               const TargetType* kernel_target = nullptr);

// Creates a predictor on the bytes, feeds x and runs once, with the
// process's standard output joined to its standard error.
void CreateAndRun(const std::string& bytes);

// Both outcomes, the named kernel for each of `targets`.
void ExpectNoKernelOutcomes(const model_writer::OpDef& op,
                            const std::vector<TargetType>& targets = {TargetType::kARM,
                                                                       TargetType::kVRX});

}  // namespace test
}  // namespace zent
}  // namespace morvik
