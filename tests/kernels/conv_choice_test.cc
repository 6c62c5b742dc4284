// The choice of convolution implementation: the float and 8-bit rules row
// by row, the device facts they read, and which choices survive a change of
// input size or paddings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernels/arm/conv_compute.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

using kernels::arm::ChooseConvImpl;
using kernels::arm::ConvChoiceShape;
using kernels::arm::ConvDevice;
using kernels::arm::ConvImpl;
using kernels::arm::ConvImplAdmits;
using kernels::arm::ConvImplName;

constexpr ConvImpl kDw = ConvImpl::kDepthwise;
constexpr ConvImpl kWino = ConvImpl::kWinograd;
constexpr ConvImpl kDirect = ConvImpl::kDirect;
constexpr ConvImpl kGemm = ConvImpl::kGemmLike;

// A convolution by filter, stride, dilation, groups and paddings, on an
// input of in_c x in_h x in_w; out_c = oc.
ConvChoiceShape Shape(int oc, int ic, int k_h, int k_w, int s_h, int s_w, int dil, int groups,
                      std::vector<int> pads = {1, 1, 1, 1}, int in_h = 56, int in_w = 56) {
  return ConvChoiceShape{oc,       ic,       k_h,      k_w,     s_h,  s_w,  dil,  dil, groups,
                         pads[0], pads[1], pads[2], pads[3], ic,   in_h, in_w, oc};
}

struct ChoiceCase {
  std::string label;
  ConvChoiceShape shape;
  ConvImpl want;
};

void ExpectChoices(PrecisionType precision, const ConvDevice& device,
                   const std::vector<ChoiceCase>& cases) {
  for (const ChoiceCase& c : cases) {
    EXPECT_EQ(ChooseConvImpl(precision, c.shape, device), c.want)
        << c.label << ": " << ConvImplName(ChooseConvImpl(precision, c.shape, device));
  }
}

// The facts DeviceInfo gives (DeviceFactsFromTheDeviceInformation below).
const ConvDevice kA73{false, false};    // no dot product
const ConvDevice kA55{true, false};     // dot product on every core
const ConvDevice kMixed{false, false};  // one core without it
const ConvDevice kSve2{false, true};

TEST(ConvChoice, FloatRules) {
  ExpectChoices(PrecisionType::kFloat, kA73, {
      {"depthwise 3x3 s1", Shape(32, 32, 3, 3, 1, 1, 1, 32), kDw},
      {"depthwise 3x3 s2", Shape(32, 32, 3, 3, 2, 2, 1, 32), kDw},
      {"depthwise 5x5 s2", Shape(16, 16, 5, 5, 2, 2, 1, 16), kDw},
      {"depthwise any paddings", Shape(8, 8, 3, 3, 1, 1, 1, 8, {1, 0, 0, 1}), kDw},
      {"depthwise 7x7", Shape(8, 8, 7, 7, 1, 1, 1, 8), kGemm},
      {"depthwise dilation 2", Shape(8, 8, 3, 3, 1, 1, 2, 8), kGemm},
      {"depthwise stride 3", Shape(8, 8, 3, 3, 3, 3, 1, 8), kGemm},
      {"depthwise strides 1, 2", Shape(8, 8, 3, 3, 1, 2, 1, 8), kGemm},
      {"channel multiplier 2", Shape(64, 32, 3, 3, 1, 1, 1, 32), kGemm},
      {"3x3 s1 paddings 0", Shape(64, 64, 3, 3, 1, 1, 1, 1, {0, 0, 0, 0}), kWino},
      {"3x3 s1 paddings 2", Shape(64, 64, 3, 3, 1, 1, 1, 1, {2, 2, 2, 2}), kWino},
      {"3x3 s1 uneven paddings", Shape(5, 7, 3, 3, 1, 1, 1, 1, {0, 1, 2, 0}), kWino},
      {"3x3 s1 dilation 2", Shape(64, 64, 3, 3, 1, 1, 2, 1), kGemm},
      {"3x3 s1 two groups", Shape(64, 64, 3, 3, 1, 1, 1, 2), kGemm},
      {"3x5", Shape(64, 64, 3, 5, 1, 1, 1, 1), kGemm},
      {"strides 1, 2", Shape(64, 64, 3, 3, 1, 2, 1, 1), kGemm},
      {"3x3 s2 3 x 224 x 224 to 32", Shape(32, 3, 3, 3, 2, 2, 1, 1, {1, 1, 1, 1}, 224, 224),
       kDirect},
      {"3x3 s2 512 x 7 x 7 to 512", Shape(512, 512, 3, 3, 2, 2, 1, 1, {1, 1, 1, 1}, 7, 7), kGemm},
      {"3x3 s2 at the size bound", Shape(16, 4, 3, 3, 2, 2, 1, 1, {1, 1, 1, 1}, 4, 4), kGemm},
      {"3x3 s2 below the bound", Shape(15, 4, 3, 3, 2, 2, 1, 1, {1, 1, 1, 1}, 4, 4), kDirect},
      {"3x3 s2 dilation 2", Shape(8, 3, 3, 3, 2, 2, 2, 1), kGemm},
      {"1x1", Shape(64, 32, 1, 1, 1, 1, 1, 1, {0, 0, 0, 0}), kGemm},
      {"5x5 s1", Shape(16, 8, 5, 5, 1, 1, 1, 1), kGemm},
      {"7x7 s2", Shape(64, 3, 7, 7, 2, 2, 1, 1), kGemm},
  });
  // The float rules never look at the device.
  for (const ConvDevice& d : {kA55, kSve2}) {
    EXPECT_EQ(ChooseConvImpl(PrecisionType::kFloat, Shape(8, 8, 3, 3, 1, 1, 1, 1), d), kWino);
  }
}

TEST(ConvChoice, FloatSizeTestWrapsAs32Bits) {
  // 65536 x 65536 wraps to 0 in 32 bits, which is below 4 x 7 x 7.
  ConvChoiceShape s = Shape(65536, 65536, 3, 3, 2, 2, 1, 1, {1, 1, 1, 1}, 7, 7);
  EXPECT_EQ(ChooseConvImpl(PrecisionType::kFloat, s, kA73), kDirect);
}

TEST(ConvChoice, Int8Rules) {
  const std::vector<ChoiceCase> device_free = {
      {"depthwise 3x3 paddings 1", Shape(32, 32, 3, 3, 1, 1, 1, 32), kDw},
      {"depthwise 5x5 s2 paddings 2", Shape(8, 8, 5, 5, 2, 2, 1, 8, {2, 2, 2, 2}), kDw},
      {"depthwise paddings 1, 1, 0, 0", Shape(8, 8, 3, 3, 1, 1, 1, 8, {1, 1, 0, 0}), kGemm},
      {"3x3 s2 paddings 1, 0, 1, 0", Shape(8, 8, 3, 3, 2, 2, 1, 1, {1, 0, 1, 0}), kGemm},
      {"3x3 s1 paddings 0, 1, 0, 1", Shape(8, 8, 3, 3, 1, 1, 1, 1, {0, 1, 0, 1}), kGemm},
      {"7x7", Shape(8, 8, 7, 7, 1, 1, 1, 1), kGemm},
  };
  for (const ConvDevice& d : {kA73, kA55, kMixed, kSve2}) {
    ExpectChoices(PrecisionType::kInt8, d, device_free);
  }
  // No size test: the 512 x 7 x 7 layer is direct without dot products.
  const ConvChoiceShape s2 = Shape(512, 512, 3, 3, 2, 2, 1, 1, {1, 1, 1, 1}, 7, 7);
  const ConvChoiceShape s1 = Shape(64, 64, 3, 3, 1, 1, 1, 1, {1, 1, 0, 0});
  struct DeviceCase {
    std::string label;
    ConvDevice device;
    ConvImpl s2, s1;
  };
  const std::vector<DeviceCase> devices = {
      {"A73", kA73, kDirect, kWino},
      {"one core outside the list", kMixed, kDirect, kWino},
      {"dot product everywhere", kA55, kGemm, kGemm},
      {"SVE2", kSve2, kGemm, kGemm},
  };
  for (const DeviceCase& d : devices) {
    EXPECT_EQ(ChooseConvImpl(PrecisionType::kInt8, s2, d.device), d.s2) << d.label;
    EXPECT_EQ(ChooseConvImpl(PrecisionType::kInt8, s1, d.device), d.s1) << d.label;
  }
}

TEST(ConvChoice, DeviceFactsFromTheDeviceInformation) {
  test::ScopedDevice dev;
  dev.Cores(2, 2).Arch(55);
  ConvDevice d = kernels::arm::ConvDeviceOf(dev.info());
  EXPECT_TRUE(d.int8_dot);
  EXPECT_FALSE(d.has_sve2);
  // Big cores 76, little ones 53: every core counts, active or not.
  dev.info().SetArchInfo(2, 76, 53);
  dev.Threads(2);
  d = kernels::arm::ConvDeviceOf(dev.info());
  EXPECT_FALSE(d.int8_dot);
  EXPECT_EQ(ChooseConvImpl(PrecisionType::kInt8, Shape(8, 8, 3, 3, 1, 1, 1, 1), d), kWino);
}

TEST(ConvChoice, WhatSurvivesAChangeOfInput) {
  // Float: the direct choice stays when the input grows past the size test.
  ConvChoiceShape s = Shape(32, 3, 3, 3, 2, 2, 1, 1, {1, 1, 1, 1}, 4, 4);
  ASSERT_EQ(ChooseConvImpl(PrecisionType::kFloat, s, kA73), kGemm);
  s.in_h = s.in_w = 224;
  ASSERT_EQ(ChooseConvImpl(PrecisionType::kFloat, s, kA73), kDirect);
  s.in_h = s.in_w = 2;
  EXPECT_TRUE(ConvImplAdmits(kDirect, PrecisionType::kFloat, s, kA73));
  // Float ignores paddings; 8-bit needs them symmetric (depthwise: equal).
  for (ConvImpl impl : {kDw, kWino, kDirect}) {
    ConvChoiceShape t = impl == kDw ? Shape(8, 8, 3, 3, 1, 1, 1, 8)
                                    : Shape(8, 8, 3, 3, impl == kDirect ? 2 : 1,
                                            impl == kDirect ? 2 : 1, 1, 1);
    SCOPED_TRACE(ConvImplName(impl));
    ASSERT_EQ(ChooseConvImpl(PrecisionType::kInt8, t, kA73), impl);
    t.pad_bottom = 0;  // as "SAME" paddings may become for another input size
    EXPECT_TRUE(ConvImplAdmits(impl, PrecisionType::kFloat, t, kA73));
    EXPECT_FALSE(ConvImplAdmits(impl, PrecisionType::kInt8, t, kA73));
    EXPECT_EQ(ChooseConvImpl(PrecisionType::kInt8, t, kA73), kGemm);
  }
  EXPECT_TRUE(ConvImplAdmits(kGemm, PrecisionType::kInt8, Shape(8, 8, 7, 7, 3, 1, 2, 1), kA55));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
