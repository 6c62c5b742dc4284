// The registration rows of the feed, fetch, reshape-family, transpose,
// arg_max and detection kernels: one creator per row recording its own op type and alias,
// the name text of each kernel, and the fatal read of a parameter holder
// that is empty or holds another record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernels/host/multiclass_nms_compute.h"
#include "kernels/host/reshape_compute.h"
#include "operators/params/io.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

constexpr TargetType kHost = TargetType::kHost;
constexpr TargetType kARM = TargetType::kARM;
constexpr PrecisionType kAny = PrecisionType::kAny;

struct Row {
  std::string op_type;
  Place place;
  std::vector<std::string> aliases;
  std::string name;
};

TEST(KernelRegistrations, EachRowCreatesItsOwnNamedKernel) {
  const Place host(kHost, kAny, DataLayoutType::kAny);
  const Place arm(kARM, kAny, DataLayoutType::kNCHW);
  const Place arm_float(kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);
  const Place host_float(kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
  const std::vector<Row> rows = {
      {"feed", host, {"def"}, "feed:host/any/any"},
      {"fetch", host, {"def"}, "fetch:host/any/any"},
      {"reshape", host, {"def"}, "reshape:host/any/any"},
      {"reshape2", host, {"def"}, "reshape2:host/any/any"},
      {"flatten", host, {"def"}, "flatten:host/any/any"},
      {"flatten2", host, {"def"}, "flatten2:host/any/any"},
      {"squeeze", host, {"def"}, "squeeze:host/any/any"},
      {"squeeze2", host, {"def"}, "squeeze2:host/any/any"},
      {"unsqueeze", host, {"def"}, "unsqueeze:host/any/any"},
      {"unsqueeze2", host, {"def"}, "unsqueeze2:host/any/any"},
      {"transpose", arm, {"def"}, "transpose:arm/any/NCHW"},
      {"transpose2", arm, {"def"}, "transpose2:arm/any/NCHW"},
      {"arg_max", arm, {"fp32", "int64", "int32", "int16", "uint8"}, "arg_max:arm/any/NCHW"},
      {"box_coder", arm_float, {"def"}, "box_coder:arm/float/NCHW"},
      {"decode_bboxes", arm_float, {"def"}, "decode_bboxes:arm/float/NCHW"},
      {"box_coder", host_float, {"def"}, "box_coder:host/float/NCHW"},
      {"multiclass_nms", host_float, {"def"}, "multiclass_nms:host/float/NCHW"},
      {"multiclass_nms2", host_float, {"def"}, "multiclass_nms2:host/float/NCHW"},
      {"multiclass_nms3", host_float, {"def"}, "multiclass_nms3:host/float/NCHW"},
      {"prior_box", host_float, {"def"}, "prior_box:host/float/NCHW"},
      {"density_prior_box", host_float, {"def"}, "density_prior_box:host/float/NCHW"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.op_type);
    EXPECT_EQ(test::RegisteredAliases(r.op_type, r.place), r.aliases);
    for (const std::string& alias : r.aliases) {
      std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel(r.op_type, r.place, alias);
      ASSERT_NE(k, nullptr);
      EXPECT_EQ(k->op_type(), r.op_type);
      EXPECT_EQ(k->name(), r.name);
      EXPECT_EQ(k->place(), r.place);
      EXPECT_EQ(k->doc(), "");
      EXPECT_EQ(k->AuxObject(), nullptr);
    }
  }
}

template <typename KernelT>
void ExpectClassServes(const std::vector<std::string>& types) {
  for (const std::string& type : types) {
    std::unique_ptr<KernelBase> k =
        test::CreateRegisteredKernel(type, Place(kHost, kAny, DataLayoutType::kAny));
    ASSERT_NE(k, nullptr);
    EXPECT_NE(dynamic_cast<KernelT*>(k.get()), nullptr) << type;
  }
}

TEST(KernelRegistrations, OneClassServesEveryOpTypeItIsRegisteredFor) {
  using Nms = kernels::host::MulticlassNmsCompute<float, kHost, PrecisionType::kFloat>;
  for (const char* type : {"multiclass_nms", "multiclass_nms2", "multiclass_nms3"}) {
    std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel(
        type, Place(kHost, PrecisionType::kFloat, DataLayoutType::kNCHW));
    ASSERT_NE(k, nullptr);
    EXPECT_NE(dynamic_cast<Nms*>(k.get()), nullptr) << type;
  }
  ExpectClassServes<kernels::host::ReshapeCompute>({"reshape", "reshape2", "flatten", "flatten2"});
  ExpectClassServes<kernels::host::SqueezeCompute>({"squeeze", "squeeze2"});
  ExpectClassServes<kernels::host::UnsqueezeCompute>({"unsqueeze", "unsqueeze2"});
}

TEST(KernelRegistrationsDeathTest, RunReadsItsOwnRecordOnly) {
  const auto run = [](bool with_other_record) {
    std::unique_ptr<KernelBase> k =
        test::CreateRegisteredKernel("feed", Place(kHost, kAny, DataLayoutType::kAny));
    if (with_other_record) k->SetParam(operators::FetchParam());
    k->Launch();
  };
  EXPECT_DEATH(run(false), test::LiteralPattern("Check failed: ((type_ == nullptr) == false)"));
  EXPECT_DEATH(run(true),
               test::LiteralPattern(
                   "Error: the data type stored in 'Any' struct is different from the data type "
                   "you  want to obtain!"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
