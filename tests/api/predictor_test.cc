// The predictor implementation on a described device: it keeps what the
// configuration's device accepted and applies it on the thread that runs.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "api/dizir_api_impl.h"
#include "api/morvik_api.h"
#include "core/device_info.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ScopedDevice;
using zent_api_dranex::CreateMorvikPredictor;
using zent_api_dranex::MobileConfig;
using zent_api_dranex::MorvikPredictor;

std::string IdentityModel() {
  mw::ProgramBuilder program;
  mw::BlockDef& b = program.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 2});
  b.AddFeed("x", 0);
  b.AddFetch("x", 0);
  return mw::ContainerWriter(2).set_program(program).ToBytes();
}

TEST(Predictor, RunsWithTheConfiguredCoresOnTheCallingThread) {
  ScopedDevice dev;
  dev.Cores(2, 4);  // little 0-3, big 4-5; the high mode takes big cores from the last
  MobileConfig config(kPowerHigh, 4);
  config.set_model_from_buffer(IdentityModel());
  std::shared_ptr<MorvikPredictor> predictor = CreateMorvikPredictor(config);
  auto* impl = dynamic_cast<DizirPredictorImpl*>(predictor.get());
  ASSERT_NE(impl, nullptr);
  // What the device accepted, not what was asked.
  EXPECT_EQ(impl->mode(), kPowerHigh);
  EXPECT_EQ(impl->threads(), 2);

  // A later change of the configuration leaves the predictor alone.
  config.set_power_mode(kPowerNoBind);
  config.set_threads(1);
  const size_t binds_before = dev.bound().size();

  std::unique_ptr<zent_api_dranex::Tensor> in = predictor->GetInput(0);
  in->Resize({1, 2});
  in->mutable_data<float>()[1] = 2.5f;
  PowerMode runner_mode = kPowerNoBind;
  std::vector<int> runner_ids;
  std::thread runner([&] {
    predictor->Run();
    runner_mode = DeviceInfo::mode();
    runner_ids = DeviceInfo::active_ids();
  });
  runner.join();
  EXPECT_EQ(runner_mode, kPowerHigh);
  EXPECT_EQ(runner_ids, (std::vector<int>{5, 4}));
  ASSERT_EQ(dev.bound().size(), binds_before + 1);
  EXPECT_EQ(dev.bound().back(), (std::vector<int>{5, 4}));
  EXPECT_EQ(predictor->GetOutput(0)->data<float>()[1], 2.5f);

  // This thread keeps its own settings.
  EXPECT_EQ(DeviceInfo::mode(), kPowerNoBind);
  EXPECT_EQ(DeviceInfo::active_ids().size(), 1u);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
