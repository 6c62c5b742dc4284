// Running a registered ARM kernel outside a program: the kernel of a key and
// alias from the registry, bound to a parameter record and an ARM context
// as the runtime binds them, and float tensors filled from and read into
// vectors.
//
//   operators::SoftmaxParam p;
//   p.x = &x;
//   p.output = &out;
//   auto k = test::ArmKernel("softmax", PrecisionType::kFloat, p);
//   k->Launch();
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace test {

// The kernel registered under (op_type, kARM, precision, kNCHW) with the
// alias, holding a copy of `param` and an ARM context; null (and a test
// failure) when the registry has none.
template <typename P>
std::unique_ptr<KernelBase> ArmKernel(const std::string& op_type, PrecisionType precision,
                                      const P& param, const std::string& alias = "def") {
  std::unique_ptr<KernelBase> k = CreateRegisteredKernel(
      op_type, Place(TargetType::kARM, precision, DataLayoutType::kNCHW), alias);
  if (k != nullptr) k->SetParam(param);
  return k;
}

// Gives the tensor the dims and the values (of T).
template <typename T>
void SetTensor(TensorZent* t, const std::vector<int64_t>& dims, const std::vector<T>& values) {
  t->Resize(dims);
  T* data = t->mutable_data<T>();
  EXPECT_EQ(static_cast<int64_t>(values.size()), t->numel());
  std::copy(values.begin(), values.end(), data);
}

// The tensor's elements as T.
template <typename T>
std::vector<T> Values(const TensorZent& t) {
  return std::vector<T>(t.data<T>(), t.data<T>() + t.numel());
}

// Sizes the output to `dims` and fills it with the canary before a launch.
inline void PrepareOutput(TensorZent* out, const std::vector<int64_t>& dims) {
  out->Resize(dims);
  FillCanary(out->mutable_data<float>(), static_cast<size_t>(out->numel()));
}

// A product's result: bit for bit on small integers, within a relative 1e-5
// on random data.
inline ::testing::AssertionResult ProductMatches(const std::vector<float>& want,
                                                 const std::vector<float>& got, bool random) {
  return random ? ExpectNear(want, got, 1e-5f) : BitEqual(want, got);
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
