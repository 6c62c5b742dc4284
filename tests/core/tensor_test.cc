/*
 * Checks the tensor's storage rules: when a block is allocated, kept, shared, viewed through a
 * byte offset, copied or replaced, and which requests abort. Dims can change without touching
 * memory; mutable_data then settles the element type, the byte count and whether the current block
 * still suffices. Slices share the source's block and differ by offset, so writes through them are
 * checked against the source pointer. Death tests pin the messages of refused slices, sizes and
 * buffers. The last tests check that type descriptors are cached, so equal requests give the same
 * pointer.
 */
#include "core/tensor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "core/type_system.h"

namespace morvik {
namespace zent {
namespace {

// Allocates a 2 x 3 tensor of T and checks the precision recorded, plus 6 * sizeof(T) bytes. Where
// PrecisionSize reports 0 there is no size to compare, so the last check compares sizeof(T) with
// itself and passes.
template <typename T>
void ExpectPrecision(PrecisionType p) {
  TensorZent t;
  t.Resize({2, 3});
  ASSERT_NE(t.mutable_data<T>(), nullptr);
  EXPECT_EQ(t.precision(), p) << typeid(T).name();
  EXPECT_EQ(t.memory_size(), 6 * sizeof(T)) << typeid(T).name();
  EXPECT_EQ(PrecisionSize(p) == 0 ? sizeof(T) : PrecisionSize(p), sizeof(T));
}

TEST(Tensor, ElementTypes) {
  ExpectPrecision<float>(PRECISION(kFloat));
  ExpectPrecision<double>(PRECISION(kFP64));
  ExpectPrecision<int8_t>(PRECISION(kInt8));
  ExpectPrecision<uint8_t>(PRECISION(kUInt8));
  ExpectPrecision<int16_t>(PRECISION(kInt16));
  ExpectPrecision<int32_t>(PRECISION(kInt32));
  ExpectPrecision<int64_t>(PRECISION(kInt64));
  ExpectPrecision<bool>(PRECISION(kBool));
  ExpectPrecision<uint16_t>(PRECISION(kUnk));
}

TEST(Tensor, FreshTensorAndShrink) {
  TensorZent t;
  EXPECT_EQ(t.data<float>(), nullptr);
  EXPECT_FALSE(t.IsInitialized());
  EXPECT_EQ(t.numel(), 1);
  t.Resize({2, 3});
  float* p = t.mutable_data<float>();
  EXPECT_EQ(t.memory_size(), 24u);
  EXPECT_TRUE(t.IsInitialized());
  t.Resize({1, 3});
  EXPECT_EQ(t.mutable_data<float>(), p);  // block kept
  EXPECT_EQ(t.memory_size(), 12u);
  EXPECT_EQ(t.buffer()->space(), 24u);
  t.clear();
  EXPECT_FALSE(t.IsInitialized());
}

TEST(Tensor, ShareBufferWith) {
  TensorZent a;
  a.Resize({4});
  a.set_persistable(true);
  a.set_lod({{0, 1, 4}});
  float* pa = a.mutable_data<float>();
  TensorZent b;
  b.ShareBufferWith(a);
  EXPECT_EQ(b.dims(), a.dims());
  EXPECT_EQ(b.lod(), a.lod());
  EXPECT_EQ(b.precision(), PRECISION(kFloat));
  EXPECT_FALSE(b.persistable());
  b.mutable_data<float>()[2] = 7.f;
  EXPECT_EQ(pa[2], 7.f);
  b.Resize({2});  // resizing one leaves the other alone
  EXPECT_EQ(a.dims(), DDim({4}));
}

TEST(Tensor, SliceViews) {
  TensorZent t;
  t.Resize({4, 5});
  float* p = t.mutable_data<float>();
  std::iota(p, p + 20, 0.f);
  // Rows 1 and 2 start 1 * 5 * 4 = 20 bytes in. The slice has no precision or memory size until
  // mutable_data is called on it, though its data can already be read.
  TensorZent s = t.Slice<float>(1, 3);
  EXPECT_EQ(s.dims(), DDim({2, 5}));
  EXPECT_EQ(s.offset(), t.offset() + 20);
  EXPECT_EQ(s.precision(), PRECISION(kUnk));
  EXPECT_EQ(s.memory_size(), 0u);
  EXPECT_EQ(s.data<float>()[0], 5.f);
  s.mutable_data<float>()[9] = -1.f;  // writes the source's storage
  EXPECT_EQ(p[14], -1.f);
  // A slice of a slice accumulates offsets.
  TensorZent ss = s.Slice<float>(1, 2);
  EXPECT_EQ(ss.data<float>()[0], 10.f);

  TensorZent one;
  one.Resize({1, 5});
  one.mutable_data<float>();
  one.set_persistable(true);
  // This slice covers the only row, and unlike the partial slice above the result keeps the memory
  // size and the persistable flag.
  TensorZent whole = one.Slice<float>(0, 1);
  EXPECT_EQ(whole.memory_size(), one.memory_size());
  EXPECT_TRUE(whole.persistable());
  EXPECT_EQ(whole.data<float>(), one.data<float>());

  TensorZent i64;
  i64.Resize({3, 2});
  i64.mutable_data<int64_t>();
  EXPECT_EQ(i64.Slice<int64_t>(2, 3).offset(), 32u);
}

TEST(TensorDeathTest, SliceChecks) {
  TensorZent t;
  t.Resize({4, 5});
  t.mutable_data<float>();
  EXPECT_DEATH(t.Slice<float>(-1, 2), "Check failed: \\(begin >= 0\\): -1!>=0 ");
  EXPECT_DEATH(t.Slice<float>(0, 5), "Check failed: \\(end <= dims_\\[0\\]\\): 5!<=4 ");
  EXPECT_DEATH(t.Slice<float>(2, 2), "Check failed: \\(begin < end\\): 2!<2 ");
}

// A view with an offset must not write past its buffer.
TEST(Tensor, MutableDataCoversTheOffset) {
  TensorZent t;
  t.Resize({4, 4});
  t.mutable_data<float>();
  TensorZent s = t.Slice<float>(2, 4);  // offset 32 bytes, 32 bytes of view
  s.Resize({3, 4});                     // now reaches 16 bytes past the block
  // The request must count the offset: 32 + 3 * 4 * 4 = 80 bytes, more than the 64 the block has.
  // Comparing only the 48 view bytes with 64 would keep the old block and let the loop write past
  // it.
  float* p = s.mutable_data<float>();
  EXPECT_GE(s.buffer()->space(), s.offset() + s.memory_size());
  for (int i = 0; i < 12; ++i) p[i] = static_cast<float>(i);  // in bounds under ASan
}

// numel x sizeof(T), and the offset added, must fit the address space: a
// 2^62 + 1 element float view would otherwise wrap to a 4-byte buffer that
// reports itself initialised.
TEST(TensorDeathTest, MutableDataByteCountOverflow) {
  TensorZent t;
  t.Resize({(int64_t{1} << 62) + 1});
  EXPECT_DEATH(t.mutable_data<float>(), "elements of 4 bytes after offset 0 overflow");
  TensorZent big;
  // 2^61 elements of 8 bytes are 2^64 bytes, which wraps to 0 in a 64-bit size.
  big.Resize({int64_t{1} << 61});
  EXPECT_DEATH(big.mutable_data<int64_t>(), "overflow the address space");
  // The offset counts too.
  TensorZent base;
  base.Resize({4});
  base.mutable_data<float>();
  TensorZent view = base.Slice<float>(2, 4);
  // SIZE_MAX / 4 floats take 2^64 - 4 bytes, which fit by themselves; only adding the offset of 8
  // overflows.
  view.Resize({static_cast<int64_t>(SIZE_MAX / 4)});
  EXPECT_DEATH(view.mutable_data<float>(), "after offset 8 overflow");
}

// A zero-byte source of another target copies nothing (it used to reset the
// buffer for the old target and stop on "Check failed: size").
TEST(Tensor, CopyDataFromAZeroByteSourceOfAnotherTarget) {
  TensorZent src;
  src.Resize({0, 3});
  src.ResetBuffer(std::make_shared<Buffer>(nullptr, 0, TargetType::kARM), 0);
  src.set_precision(PrecisionType::kFloat);
  TensorZent dst;
  dst.CopyDataFrom(src);
  EXPECT_EQ(dst.dims(), DDim({0, 3}));
  EXPECT_EQ(dst.target(), TargetType::kARM);
  EXPECT_EQ(dst.memory_size(), 0u);
  EXPECT_TRUE(dst.HoldsElements());
}

TEST(Tensor, HoldsElements) {
  TensorZent t;
  t.Resize({2, 3});
  EXPECT_FALSE(t.HoldsElements()) << "dims without data";
  t.mutable_data<int32_t>();
  EXPECT_TRUE(t.HoldsElements());
  t.Resize({2, 4});
  EXPECT_FALSE(t.HoldsElements()) << "grown dims, old data";
  t.Resize({0, 4});
  EXPECT_TRUE(t.HoldsElements()) << "no elements need no data";
}

TEST(Tensor, CopyDataFromHonoursOffsets) {
  TensorZent src;
  src.Resize({4, 2});
  float* ps = src.mutable_data<float>();
  std::iota(ps, ps + 8, 1.f);
  src.set_persistable(true);
  TensorZent view = src.Slice<float>(2, 4);  // rows 2..3: 5 6 7 8
  // A partial slice starts without a memory size; this call sets it to 16 bytes and the precision
  // to float before the view serves as a copy source.
  view.mutable_data<float>();

  TensorZent dst;
  dst.CopyDataFrom(view);
  EXPECT_EQ(dst.dims(), DDim({2, 2}));
  ASSERT_EQ(dst.memory_size(), 16u);
  EXPECT_EQ(dst.data<float>()[0], 5.f);
  EXPECT_EQ(dst.data<float>()[3], 8.f);

  // Into a view with an offset: lands at the view, not at the block start.
  TensorZent big;
  big.Resize({4, 2});
  float* pb = big.mutable_data<float>();
  std::fill(pb, pb + 8, 0.f);
  TensorZent tail = big.Slice<float>(1, 4);
  // tail begins 8 bytes in, at pb[2], and takes the 2 x 2 dims of the source, so pb[2] to pb[5]
  // are written and pb[6] stays 0.
  tail.CopyDataFrom(view);
  EXPECT_EQ(pb[0], 0.f);
  EXPECT_EQ(pb[1], 0.f);
  EXPECT_EQ(pb[2], 5.f);
  EXPECT_EQ(pb[5], 8.f);
  EXPECT_EQ(pb[6], 0.f);

  // Offset 0 on both sides: the plain deep copy.
  TensorZent plain;
  plain.CopyDataFrom(src);
  EXPECT_TRUE(plain.persistable());
  EXPECT_NE(plain.data<float>(), src.data<float>());
  EXPECT_EQ(std::memcmp(plain.data<float>(), ps, 32), 0);
}

TEST(Tensor, CopyBetweenViewsOfOneBuffer) {
  TensorZent t;
  t.Resize({4, 2});
  float* p = t.mutable_data<float>();
  std::iota(p, p + 8, 0.f);
  TensorZent head = t.Slice<float>(0, 3);  // rows 0..2
  head.mutable_data<float>();
  TensorZent tail = t.Slice<float>(1, 4);
  // The six source floats p[0] to p[5] go to p[2] to p[7]. A plain forward copy would reread
  // values it had just overwritten and give 0 1 0 1 0 1 0 1, so the copy has to handle overlap.
  tail.CopyDataFrom(head);  // overlapping views of the same block
  const float expect[] = {0, 1, 0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], expect[i]) << i;
  // A copy from a view of the same block that would grow the block takes a
  // buffer of its own, leaving the source intact.
  TensorZent dst = t.Slice<float>(2, 4);  // offset 16 bytes
  dst.Resize({3, 2});                     // 16 + 24 bytes > the 32-byte block
  dst.CopyDataFrom(head);
  EXPECT_NE(dst.buffer(), t.buffer());
  EXPECT_EQ(t.data<float>(), p);
  EXPECT_EQ(dst.data<float>()[0], 0.f);
  // head now reads the block as changed by the first copy, 0 1 0 1 2 3, so the last value is 3
  // rather than 5.
  EXPECT_EQ(dst.data<float>()[5], 3.f);
}

TEST(Tensor, ResetBuffer) {
  alignas(64) float storage[16];
  auto buf = std::make_shared<Buffer>(storage, sizeof(storage), TARGET(kARM));
  TensorZent t;
  t.Resize({4});
  // 16 is the byte size the tensor takes on, matching 4 floats; the 64-byte block then satisfies
  // mutable_data without a new allocation.
  t.ResetBuffer(buf, 16);
  EXPECT_EQ(t.data<float>(), storage);
  EXPECT_EQ(t.target(), TARGET(kARM));
  EXPECT_EQ(t.memory_size(), 16u);
  EXPECT_EQ(t.mutable_data<float>(), storage);
}

// Three refusals, each by its own condition: s has offset 1 * 4 * 4 = 16, t has offset 0 but
// already holds 64 bytes, and fresh has no data but asks for 9 bytes of an 8-byte buffer.
TEST(TensorDeathTest, ResetBufferChecks) {
  TensorZent t;
  t.Resize({4, 4});
  t.mutable_data<float>();
  TensorZent s = t.Slice<float>(1, 2);
  auto small = std::make_shared<Buffer>(nullptr, 8, TARGET(kHost));
  EXPECT_DEATH(s.ResetBuffer(small, 4),
               "Check failed: \\(offset_ == 0u\\): 16!==0 Only the offset is supported to zero "
               "when the Buffer is reset.");
  EXPECT_DEATH(t.ResetBuffer(small, 4),
               "Check failed: \\(memory_size_ <= buffer->space\\(\\)\\): 64!<=8 The space of "
               "buffer is not enough to store the tensor.");
  TensorZent fresh;
  EXPECT_DEATH(fresh.ResetBuffer(small, 9),
               "Check failed: \\(memory_size <= buffer->space\\(\\)\\): 9!<=8 The buffer is "
               "smaller than the specified minimum size.");
}

TEST(TypeSystem, CachedDescriptors) {
  const Type* a = Type::GetTensorType(TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW), 0);
  EXPECT_EQ(a, Type::GetTensorType(TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW), 0));
  EXPECT_EQ(a->name(), "Tensor<arm,float,NCHW,0>");
  EXPECT_EQ(a->kind(), Type::kTensor);
  const Type* l = Type::GetTensorListType(TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny), 0);
  EXPECT_EQ(l->name(), "TensorList<host,any,any,0>");
  EXPECT_NE(static_cast<const void*>(l), static_cast<const void*>(a));
  EXPECT_EQ(l, Type::GetTensorListType(TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny), 0));
  const Type* s = Type::GetStepScopeType();
  EXPECT_EQ(s, Type::GetStepScopeType());
  EXPECT_EQ(s->name(), "StepScope");
  EXPECT_EQ(s->device(), -1);
  // Only the kind is compared: a host tensor type matches an ARM one, a tensor list does not.
  EXPECT_TRUE(a->SameKindAs(*Type::GetTensorType(TARGET(kHost))));
  EXPECT_FALSE(a->SameKindAs(*l));
}

TEST(TypeSystemDeathTest, OutOfTable) {
  EXPECT_DEATH(Type::GetTensorType(static_cast<TargetType>(40)), "40!<19");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
