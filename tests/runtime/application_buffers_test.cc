// Null memory from the application is refused where it is handed in, not
// copied into a string or written to later.
#include <gtest/gtest.h>

#include <string>

#include "api/morvik_api.h"
#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace {

using zent_api_dranex::CxxModelBuffer;
using zent_api_dranex::MobileConfig;

// EXPECT_DEATH runs its statement in a child process and matches the pattern against stderr, so
// config stays usable for the next case. Each message must name the byte count.
TEST(ApplicationBuffersDeathTest, NullWithBytesIsFatal) {
  MobileConfig config;
  EXPECT_DEATH(config.set_model_from_buffer(nullptr, 16), "set_model_from_buffer: null data of 16");
  EXPECT_DEATH(config.set_model_buffer(nullptr, 8, "p", 1), "null model buffer of 8 bytes");
  // A valid model buffer does not excuse the parameter buffer: each pointer is checked with its
  // own size.
  EXPECT_DEATH(config.set_model_buffer("m", 1, nullptr, 4), "null parameter buffer of 4 bytes");
  EXPECT_DEATH(CxxModelBuffer(nullptr, 3, "p", 1), "CxxModelBuffer: null program buffer of 3");
  EXPECT_DEATH(CxxModelBuffer("m", 1, nullptr, 2), "CxxModelBuffer: null params buffer of 2");
  TensorZent t;
  t.Resize({4});
  // The handle is built from the address of t, so t must outlive it.
  zent_api_dranex::Tensor handle(static_cast<void*>(&t));
  EXPECT_DEATH(handle.ShareExternalMemory(nullptr, 16, TargetType::kHost),
               "ShareExternalMemory: null memory of 16 bytes");
}

// The counterpart: null is accepted when the size is zero.
TEST(ApplicationBuffers, NullWithoutBytesIsEmpty) {
  MobileConfig config;
  config.set_model_from_buffer(nullptr, 0);
  // Even an empty buffer counts as choosing memory as the model's source.
  EXPECT_TRUE(config.is_model_from_memory());
  const CxxModelBuffer buffer(nullptr, 0, nullptr, 0);
  EXPECT_TRUE(buffer.is_empty());
  TensorZent t;
  zent_api_dranex::Tensor handle(static_cast<void*>(&t));
  handle.ShareExternalMemory(nullptr, 0, TargetType::kHost);
  EXPECT_EQ(t.memory_size(), 0u);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
