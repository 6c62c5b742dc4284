/*
 * Checks how a KernelContext holds its device context and what an ARMContext reports. The holder
 * tests obtain a context by target or by first use, then expect the same object again, or a failed
 * check when another type is asked for. The ARMContext tests set a run mode or reserve workspace
 * through the device info and read the result back through the context. Both belong to the calling
 * thread, so they must be set on the thread that reads them, before the read.
 */
#include "core/context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using test::ScopedDevice;

TEST(KernelContextFactory, ContextsPerTarget) {
  std::unique_ptr<KernelContext> host = KernelContextFactory::Global().NewContext(TARGET(kHost));
  host->GetHostContext();
  std::unique_ptr<KernelContext> arm = KernelContextFactory::Global().NewContext(TARGET(kARM));
  ARMContext& a = arm->GetArmContext();
  EXPECT_EQ(&a, &arm->GetArmContext());
}

TEST(KernelContextDeathTest, WrongTargetOrType) {
  EXPECT_DEATH(KernelContextFactory::Global().NewContext(TARGET(kOpenCL)),
               "unsupported target opencl");
  std::unique_ptr<KernelContext> host = KernelContextFactory::Global().NewContext(TARGET(kHost));
  EXPECT_DEATH(host->GetArmContext(),
               "Error: the data type stored in 'Any' struct is different from the data type");
  KernelContext empty;
  // This first call fixes the stored type as ARMContext, so the host request below fails its type
  // check instead of replacing the context.
  empty.GetArmContext();
  EXPECT_DEATH(empty.GetHostContext(), "Check failed: \\*\\(type_->ptype_info\\) == typeid\\(T\\)");
}

TEST(KernelContext, EmptyHolderTakesTheFirstType) {
  KernelContext ctx;
  ARMContext* first = &ctx.GetArmContext();
  EXPECT_EQ(first, &ctx.GetArmContext());
}

TEST(ArmContext, ThreadsOfTheCallingThread) {
  ScopedDevice dev;
  ARMContext ctx;
  dev.info().SetRunMode(kPowerFull, 4);
  EXPECT_EQ(ctx.threads(), 4);
  dev.info().SetRunMode(kPowerHigh, 2);
  EXPECT_EQ(ctx.threads(), 2);
  // A thread that never chose its cores has one worker.
  int fresh = 0;
  std::thread([&] { fresh = ARMContext().threads(); }).join();
  EXPECT_EQ(fresh, 1);
}

TEST(ArmContextConcurrent, ThreadsAndWorkspacePerThread) {
  ScopedDevice dev;
  dev.info().SetRunMode(kPowerFull, 4);
  int other_threads = 0;
  int8_t* other_ws = nullptr;
  std::thread other([&] {
    // Changes the count of this second thread only: it reads 3 while the first thread must keep
    // its 4.
    dev.info().SetRunMode(kPowerLow, 3);
    ARMContext ctx;
    other_threads = ctx.threads();
    dev.info().ReserveWorkspace(64);
    other_ws = ctx.WorkspaceData<int8_t>();
    memset(other_ws, 1, dev.info().llc_size() + 64);
  });
  ARMContext ctx;
  dev.info().ReserveWorkspace(64);
  int8_t* mine = ctx.WorkspaceData<int8_t>();
  // Each thread fills llc_size() + 64 bytes, the cache-sized part plus its own reservation. The
  // other one writes 1, so mine[0] must still be 2 after the join.
  memset(mine, 2, dev.info().llc_size() + 64);
  const int my_threads = ctx.threads();
  other.join();
  EXPECT_EQ(my_threads, 4);
  EXPECT_EQ(other_threads, 3);
  EXPECT_NE(mine, other_ws);
  EXPECT_EQ(mine[0], 2);
}

TEST(ArmContext, WorkspaceDataHoldsTheReservation) {
  ScopedDevice dev;
  dev.info().SetRunMode(kPowerHigh, 1);
  ARMContext ctx;
  const int64_t n = int64_t{3} * dev.info().llc_size();
  ASSERT_TRUE(dev.info().ReserveWorkspace(n));
  float* f = ctx.WorkspaceData<float>();
  int8_t* b = ctx.WorkspaceData<int8_t>();
  int32_t* i = ctx.WorkspaceData<int32_t>();
  EXPECT_EQ(static_cast<void*>(f), static_cast<void*>(b));
  EXPECT_EQ(static_cast<void*>(i), static_cast<void*>(b));
  EXPECT_EQ(b, ctx.WorkspaceData<int8_t>());
  EXPECT_EQ(b, DeviceInfo::workspace()->data<int8_t>());
  EXPECT_GE(DeviceInfo::workspace()->buffer()->space(),
            static_cast<size_t>(dev.info().llc_size() + n));
  memset(b, 0x5a, dev.info().llc_size() + n);  // the whole area is writable
  // With n = 3 * llc_size() the area spans 4 * llc_size() bytes, and this reads the last of them.
  EXPECT_EQ(b[dev.info().llc_size() + n - 1], 0x5a);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
