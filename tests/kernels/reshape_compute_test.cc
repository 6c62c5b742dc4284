// The reshape family on the host (reshape, reshape2, flatten, flatten2,
// squeeze, squeeze2, unsqueeze, unsqueeze2), each attached by its operator:
// a deep copy unless "inplace", one shared buffer and offset with it; the
// inferred dims; the output's own LoD for the reshape kernel and the
// input's for squeeze and unsqueeze; the input's precision; zero elements.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::MakeOp;
using test::OpHarness;

const Place kHostAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);

struct Case {
  std::string label;
  mw::OpDef op;  // X = "x", Out = "y"; XShape = "xs" where the type has it
  std::vector<int64_t> in_dims;
  std::vector<int64_t> out_dims;
  // The reshape kernel keeps the output's LoD, squeeze and unsqueeze take
  // the input's.
  bool output_keeps_its_lod;
};

mw::OpDef Op(const std::string& type) {
  mw::OpDef op = MakeOp(type).Input("X", {"x"}).Output("Out", {"y"});
  if (type.back() == '2') op.Output("XShape", {"xs"});
  return op;
}

// Every op type of the family, from [2, 3, 4] (or [2, 1, 3, 4] to squeeze).
std::vector<Case> Cases() {
  return {
      {"reshape", Op("reshape").SetInts("shape", {4, -1}), {2, 3, 4}, {4, 6}, true},
      {"reshape2", Op("reshape2").SetInts("shape", {0, 12}), {2, 3, 4}, {2, 12}, true},
      {"flatten", Op("flatten").SetInt("axis", 2), {2, 3, 4}, {6, 4}, true},
      {"flatten2", Op("flatten2").SetInt("axis", 0), {2, 3, 4}, {1, 24}, true},
      {"squeeze", Op("squeeze").SetInts("axes", {1}), {2, 1, 3, 4}, {2, 3, 4}, false},
      {"squeeze2", Op("squeeze2"), {2, 1, 3, 4}, {2, 3, 4}, false},
      {"unsqueeze", Op("unsqueeze").SetInts("axes", {0}), {2, 3, 4}, {1, 2, 3, 4}, false},
      {"unsqueeze2", Op("unsqueeze2").SetInts("axes", {-1}), {2, 3, 4}, {2, 3, 4, 1}, false},
  };
}

const LoD kInputLoD = {{0, 1, 2}};
const LoD kOutputLoD = {{0, 5}};

// The case attached with the "inplace" attribute as given (absent when
// null), its kernel bound, shapes inferred.
class Family {
 public:
  Family(const Case& c, const bool* inplace, PrecisionType precision = PrecisionType::kFloat)
      : h_(WithInplace(c.op, inplace)) {
    std::vector<double> values(static_cast<size_t>(DDim(c.in_dims).Product()));
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i) - 7;
    h_.AddTensor({"x", c.in_dims, kInputLoD, values, precision});
    h_.AddTensor({"y", {}, kOutputLoD});
    h_.AddTensor({"xs", {}});
    EXPECT_TRUE(h_.Attach());
    EXPECT_TRUE(h_.CheckShape());
    kernel_ = test::CreateRegisteredKernel(c.op.type, kHostAny);
    h_.op()->BindParamToKernel(kernel_.get());
  }

  // Shape inference, then the kernel, as an instruction runs them.
  void Run() {
    h_.InferShape();
    // Whatever inference did to the LoD, the kernel must keep the output's.
    h_.tensor("y")->set_lod(kOutputLoD);
    kernel_->Launch();
  }

  TensorZent* x() { return h_.tensor("x"); }
  TensorZent* y() { return h_.tensor("y"); }
  OpHarness& harness() { return h_; }

 private:
  static mw::OpDef WithInplace(mw::OpDef op, const bool* inplace) {
    if (inplace != nullptr) op.SetBool("inplace", *inplace);
    return op;
  }

  OpHarness h_;
  std::unique_ptr<KernelBase> kernel_;
};

TEST(ReshapeFamilyCompute, CopiesUnlessInplace) {
  const bool no = false;
  for (const Case& c : Cases()) {
    for (const bool* inplace : {static_cast<const bool*>(nullptr), &no}) {
      SCOPED_TRACE(c.label + (inplace ? " inplace=false" : " no inplace attribute"));
      Family f(c, inplace);
      f.Run();
      TensorZent* x = f.x();
      TensorZent* y = f.y();
      EXPECT_EQ(y->dims(), DDim(c.out_dims));
      EXPECT_EQ(y->lod(), c.output_keeps_its_lod ? kOutputLoD : kInputLoD);
      EXPECT_EQ(y->precision(), PrecisionType::kFloat);
      EXPECT_NE(y->buffer(), x->buffer());
      const std::vector<float> before = test::Values<float>(*x);
      EXPECT_EQ(test::Values<float>(*y), before);
      x->mutable_data<float>()[3] = 99.f;
      EXPECT_EQ(test::Values<float>(*y), before) << "the output owns its copy";
      EXPECT_EQ(x->dims(), DDim(c.in_dims)) << "the input keeps its shape";
    }
  }
}

TEST(ReshapeFamilyCompute, InplaceSharesTheBufferAndOffset) {
  const bool yes = true;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.label);
    Family f(c, &yes);
    // x becomes a view of rows 1 .. of a larger tensor: a non-zero offset.
    TensorZent whole;
    std::vector<int64_t> big = c.in_dims;
    big[0] += 1;
    whole.Resize(DDim(big));
    float* w = whole.mutable_data<float>();
    for (int64_t i = 0; i < whole.numel(); ++i) w[i] = static_cast<float>(i);
    *f.x() = whole.Slice<float>(1, big[0]);
    f.x()->set_precision(PrecisionType::kFloat);
    f.x()->set_lod(kInputLoD);
    f.Run();
    TensorZent* x = f.x();
    TensorZent* y = f.y();
    EXPECT_EQ(y->dims(), DDim(c.out_dims));
    EXPECT_EQ(y->lod(), c.output_keeps_its_lod ? kOutputLoD : kInputLoD);
    EXPECT_EQ(y->buffer(), x->buffer());
    EXPECT_EQ(y->offset(), x->offset());
    EXPECT_GT(y->offset(), 0u);
    const int64_t row = x->numel() / x->dims()[0];
    EXPECT_EQ(y->data<float>()[0], static_cast<float>(row));
    x->mutable_data<float>()[0] = -5.f;
    EXPECT_EQ(y->data<float>()[0], -5.f) << "writes through the input are seen by the output";
  }
}

TEST(ReshapeFamilyCompute, PrecisionComesFromTheInput) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.label);
    Family f(c, nullptr, PrecisionType::kInt64);
    f.Run();
    EXPECT_EQ(f.y()->precision(), PrecisionType::kInt64);
    EXPECT_EQ(f.y()->memory_size(), f.x()->memory_size());
    EXPECT_EQ(test::Values<int64_t>(*f.y()), test::Values<int64_t>(*f.x()));
  }
}

TEST(ReshapeFamilyCompute, ZeroElementsGiveAnEmptyOutputOfTheInferredDims) {
  const std::vector<Case> cases = {
      {"unsqueeze", Op("unsqueeze").SetInts("axes", {1}), {0, 3}, {0, 1, 3}, false},
      {"squeeze2", Op("squeeze2"), {1, 0, 3}, {0, 3}, false},
      {"flatten", Op("flatten").SetInt("axis", 1), {3, 0, 2}, {3, 0}, true},
      {"reshape2", Op("reshape2").SetInts("shape", {0, 0}), {0, 4}, {0, 4}, true},
  };
  for (const Case& c : cases) {
    for (const bool inplace : {false, true}) {
      SCOPED_TRACE(c.label + (inplace ? " inplace" : ""));
      Family f(c, &inplace);
      f.Run();
      EXPECT_EQ(f.y()->dims(), DDim(c.out_dims));
      EXPECT_EQ(f.y()->numel(), 0);
      EXPECT_EQ(f.y()->memory_size(), 0u);
    }
  }
}

TEST(ReshapeFamilyCompute, FollowsTheInputAcrossRuns) {
  const Case c = Cases()[2];  // flatten at axis 2
  Family f(c, nullptr);
  f.Run();
  f.x()->Resize({3, 5, 2});
  float* d = f.x()->mutable_data<float>();
  for (int i = 0; i < 30; ++i) d[i] = static_cast<float>(2 * i);
  f.Run();
  EXPECT_EQ(f.y()->dims(), DDim({15, 2}));
  EXPECT_EQ(test::Values<float>(*f.y()), test::Values<float>(*f.x()));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
