// The library as an application sees it: the installed public headers and
// the shared library, nothing else. The models come from the example model
// tool (the directory is in MORVIK_API_APP_MODELS):
//   crossed_pair: inputs "values" (float, col 0) and "ids" (int64, col 1),
//                 outputs "ids" (col 0) and "values" (col 1);
//   image_identity: input and output "image";
//   lstm_sequences: input "x" [T, 5] with one LoD level, outputs "hidden"
//                   and "cell" [T, 6].
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <morvik_zent/morvik_api.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace mz = morvik::zent_api_dranex;
using ::testing::HasSubstr;

// Without the environment variable the working directory is used, so ModelPath("crossed_pair")
// gives "./crossed_pair.nb".
std::string ModelPath(const std::string& name) {
  const char* dir = std::getenv("MORVIK_API_APP_MODELS");
  return std::string(dir != nullptr ? dir : ".") + "/" + name + ".nb";
}

// Reads the whole file as bytes. An unreadable path is recorded as a test failure, yet the
// function still returns, with an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::shared_ptr<mz::MorvikPredictor> FromFile(const std::string& name,
                                              mz::PowerMode mode = mz::kPowerNoBind,
                                              int threads = 1) {
  // The configuration is destroyed when this function returns, so the predictor has to keep what
  // it needs from it.
  mz::MobileConfig config(mode, threads);
  config.set_model_from_file(ModelPath(name));
  return mz::CreateMorvikPredictor(config);
}

// Writes the crossed pair's inputs, runs, and checks both outputs by index
// and by name.
void RunCrossedPair(mz::MorvikPredictor* predictor, float base) {
  std::unique_ptr<mz::Tensor> values = predictor->GetInput(0);
  // The shape comes first because mutable_data sizes the storage from it.
  values->Resize({2, 4});
  float* v = values->mutable_data<float>();
  for (int i = 0; i < 8; ++i) v[i] = base + static_cast<float>(i);
  std::unique_ptr<mz::Tensor> ids = predictor->GetInputByName("ids");
  ids->Resize({3});
  int64_t* id = ids->mutable_data<int64_t>();
  // Ids from 2^40 upwards do not fit in 32 bits, and a float cannot hold 2^40 + 1 exactly, so a
  // narrowing anywhere on the way would change them.
  for (int i = 0; i < 3; ++i) id[i] = (int64_t{1} << 40) + i;

  predictor->Run();

  // Outputs are crossed against inputs: "values" goes in at 0 and comes out at 1. Confusing the
  // two orders shows at once as a wrong shape.
  std::unique_ptr<const mz::Tensor> out_ids = predictor->GetOutput(0);
  EXPECT_EQ(out_ids->shape(), (mz::shape_t{3}));
  EXPECT_EQ(out_ids->precision(), mz::PrecisionType::kInt64);
  std::vector<int64_t> got_ids(3);
  out_ids->CopyToCpu(got_ids.data());
  EXPECT_EQ(got_ids, (std::vector<int64_t>{int64_t{1} << 40, (int64_t{1} << 40) + 1,
                                           (int64_t{1} << 40) + 2}));

  std::unique_ptr<const mz::Tensor> out_values = predictor->GetOutput(1);
  EXPECT_EQ(out_values->shape(), (mz::shape_t{2, 4}));
  std::vector<float> got(8);
  out_values->CopyToCpu(got.data());
  // Exact comparison is right here, since the values pass through without arithmetic and both
  // sides compute base + i in the same way.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], base + static_cast<float>(i)) << i;
  // The same tensor by name.
  EXPECT_EQ(predictor->GetTensor("values")->data<float>(), out_values->data<float>());
}

// A path, a named string, a temporary string and a pointer with a size must all lead to the same
// model. Each source gets a fresh configuration and predictor, so nothing carries over between
// them.
TEST(AppPredictor, FromFileAndFromBuffer) {
  const std::string bytes = ReadFile(ModelPath("crossed_pair"));
  std::vector<std::function<void(mz::MobileConfig*)>> sources = {
      [](mz::MobileConfig* c) { c->set_model_from_file(ModelPath("crossed_pair")); },
      [&](mz::MobileConfig* c) { c->set_model_from_buffer(bytes); },
      [&](mz::MobileConfig* c) { c->set_model_from_buffer(std::string(bytes)); },
      [&](mz::MobileConfig* c) { c->set_model_from_buffer(bytes.data(), bytes.size()); },
  };
  for (size_t s = 0; s < sources.size(); ++s) {
    // The checks sit in a shared helper, so the trace is what tells which source failed.
    SCOPED_TRACE("source " + std::to_string(s));
    mz::MobileConfig config;
    sources[s](&config);
    std::shared_ptr<mz::MorvikPredictor> predictor = mz::CreateMorvikPredictor(config);
    EXPECT_EQ(predictor->GetInputNames(), (std::vector<std::string>{"values", "ids"}));
    EXPECT_EQ(predictor->GetOutputNames(), (std::vector<std::string>{"ids", "values"}));
    EXPECT_EQ(predictor->GetVersion(), "v2.12");
    RunCrossedPair(predictor.get(), 1.5f);
    RunCrossedPair(predictor.get(), -20.f);  // a second run follows the new inputs
    // After a memory release the inputs are written again and the run
    // gives the same results.
    EXPECT_TRUE(predictor->TryShrinkMemory());
    RunCrossedPair(predictor.get(), -20.f);
  }
}

// In both halves the first setter names a model that cannot load. Creating and running a predictor
// therefore succeeds only if the second setter has replaced the first, and is_model_from_memory
// must follow the change.
TEST(AppPredictor, LastModelSetterWins) {
  const std::string bytes = ReadFile(ModelPath("crossed_pair"));
  mz::MobileConfig file_after_buffer;
  file_after_buffer.set_model_from_buffer(std::string("not a model"));
  file_after_buffer.set_model_from_file(ModelPath("crossed_pair"));
  EXPECT_FALSE(file_after_buffer.is_model_from_memory());
  RunCrossedPair(mz::CreateMorvikPredictor(file_after_buffer).get(), 3.f);

  mz::MobileConfig buffer_after_file;
  buffer_after_file.set_model_from_file("/nonexistent/model.nb");
  buffer_after_file.set_model_from_buffer(bytes);
  EXPECT_TRUE(buffer_after_file.is_model_from_memory());
  RunCrossedPair(mz::CreateMorvikPredictor(buffer_after_file).get(), 4.f);
}

// The predictor is created here, run on another thread and then run here again. The join keeps the
// two runs from overlapping, and the different bases, 7 and 8, would expose outputs left over from
// the first run.
TEST(AppPredictor, RunsOnAnotherThreadWithItsPowerMode) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("crossed_pair", mz::kPowerHigh, 2);
  std::thread runner([&] { RunCrossedPair(predictor.get(), 7.f); });
  runner.join();
  // And back on this thread.
  RunCrossedPair(predictor.get(), 8.f);
}

// ---------------------------------------------------------------------------
// Tensor handles, on the identity model's input.

template <typename T>
void ExpectElementType(mz::Tensor* t, mz::PrecisionType precision) {
  // Six elements of T. The caller passes one handle through several types, so the storage may
  // already hold elements of another width.
  t->Resize({2, 3});
  T* p = t->mutable_data<T>();
  // A failed assertion leaves this helper only; the caller goes on with the next type.
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(t->IsInitialized());
  EXPECT_EQ(t->precision(), precision);
  EXPECT_EQ(t->target(), mz::TargetType::kHost);
  EXPECT_EQ(static_cast<const void*>(t->data<T>()), static_cast<const void*>(p));
  EXPECT_EQ(t->data<void>(), static_cast<const void*>(p));
  // Same shape and target: the same storage, contents kept.
  std::memset(static_cast<void*>(p), 0x5a, 6 * sizeof(T));
  EXPECT_EQ(t->mutable_data<T>(), p);
  // Looks at the last filled byte, number 47 for double, to show that the second mutable_data kept
  // the far end of the range too. It is read as a raw byte because the pattern is not a meaningful
  // value for every T.
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(t->data<T>())[6 * sizeof(T) - 1], 0x5a);
}

// The types run from eight-byte elements down to one byte on a single handle, so each call after
// the first also tests changing the precision of a tensor that already has storage.
TEST(AppTensor, ElementTypeTable) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("image_identity");
  std::unique_ptr<mz::Tensor> t = predictor->GetInput(0);
  ExpectElementType<double>(t.get(), mz::PrecisionType::kFP64);
  ExpectElementType<float>(t.get(), mz::PrecisionType::kFloat);
  ExpectElementType<int64_t>(t.get(), mz::PrecisionType::kInt64);
  ExpectElementType<int32_t>(t.get(), mz::PrecisionType::kInt32);
  ExpectElementType<int16_t>(t.get(), mz::PrecisionType::kInt16);
  ExpectElementType<int8_t>(t.get(), mz::PrecisionType::kInt8);
  ExpectElementType<uint8_t>(t.get(), mz::PrecisionType::kUInt8);
  ExpectElementType<bool>(t.get(), mz::PrecisionType::kBool);

  // A larger shape reallocates; the data pointer follows.
  t->Resize({1, 3, 224, 224});
  // The target is asked for explicitly and must replace the host target left by the calls above.
  float* big = t->mutable_data<float>(mz::TargetType::kARM);
  EXPECT_EQ(t->data<float>(), big);
  EXPECT_EQ(t->target(), mz::TargetType::kARM);
  EXPECT_EQ(t->shape(), (mz::shape_t{1, 3, 224, 224}));
  // No Metal storage stands behind the tensor, so the answer is null even for a valid pointer.
  EXPECT_EQ(t->mutable_metal_data(big), nullptr);

  t->SetPrecision(mz::PrecisionType::kInt8);
  EXPECT_EQ(t->precision(), mz::PrecisionType::kInt8);
  EXPECT_TRUE(t->lod().empty());
  // The offsets 0, 2, 5 describe sequences of two and three rows. The tensor's first dimension is
  // 1 at this point, so the setter is expected to store the levels as given, without matching them
  // to the shape.
  t->SetLoD({{0, 2, 5}});
  EXPECT_EQ(t->lod(), (mz::lod_t{{0, 2, 5}}));
}

// The amount copied is the element count of the shape times the size of the destination's element
// type. The cases vary first the type and then the count.
TEST(AppTensor, CopyToCpu) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("image_identity");
  std::unique_ptr<mz::Tensor> t = predictor->GetInput(0);
  t->Resize({5});
  int64_t* w = t->mutable_data<int64_t>();
  for (int i = 0; i < 5; ++i) w[i] = -1 - i;
  std::vector<int64_t> as_int64(5);
  t->CopyToCpu(as_int64.data());
  EXPECT_EQ(as_int64, (std::vector<int64_t>{-1, -2, -3, -4, -5}));
  // The byte count follows the element type asked for: five floats are the
  // first twenty bytes of the int64 data.
  std::vector<float> as_float(6, 9.f);
  t->CopyToCpu(as_float.data());
  EXPECT_EQ(std::memcmp(as_float.data(), w, 5 * sizeof(float)), 0);
  // The sixth float is a guard: the copy ends after 5 * 4 = 20 bytes, so it must keep its 9.
  EXPECT_EQ(as_float[5], 9.f);

  // An empty tensor copies nothing and warns.
  t->Resize({0});
  std::vector<float> untouched(2, 3.f);
  ::testing::internal::CaptureStderr();
  // This must return normally: a tensor of zero elements gives a warning, while a copy larger than
  // the storage is fatal.
  t->CopyToCpu(untouched.data());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Tensor does not hold data."));
  EXPECT_EQ(untouched, (std::vector<float>{3.f, 3.f}));
}

// Reads and writes go straight to the lent vector, so it has to stay alive and must not be resized
// while the tensor or the predictor still uses it.
TEST(AppTensor, BorrowsApplicationMemory) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("image_identity");
  std::unique_ptr<mz::Tensor> in = predictor->GetInput(0);
  std::vector<float> memory(100);
  // The size is in bytes, here 400. Lending comes before mutable_data, so the tensor has no
  // storage of its own yet.
  in->ShareExternalMemory(memory.data(), memory.size() * sizeof(float), mz::TargetType::kHost);
  in->Resize({1, 1, 10, 10});
  float* p = in->mutable_data<float>();
  // 1 * 1 * 10 * 10 floats fill the lent 400 bytes exactly, so no new storage is needed.
  EXPECT_EQ(p, memory.data());
  for (int i = 0; i < 100; ++i) p[i] = static_cast<float>(i) * 0.5f;
  predictor->Run();
  // The identity model's output is its input: the application's memory.
  std::unique_ptr<const mz::Tensor> out = predictor->GetOutput(0);
  EXPECT_EQ(out->data<float>(), memory.data());
  EXPECT_EQ(out->data<float>()[99], 49.5f);
  // A smaller shape keeps using it.
  in->Resize({1, 1, 5, 5});
  // 25 floats need 100 of the 400 bytes.
  EXPECT_EQ(in->mutable_data<float>(), memory.data());
}

// EXPECT_DEATH runs its statement in a child process. The tensor in this process is unchanged
// afterwards, which is why it can be resized and used for the next case.
TEST(AppDeathTest, BorrowedMemoryTooSmall) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("image_identity");
  std::unique_ptr<mz::Tensor> in = predictor->GetInput(0);
  std::vector<float> memory(100);
  in->ShareExternalMemory(memory.data(), 400, mz::TargetType::kHost);
  in->Resize({101});
  // 101 floats need 404 bytes, four more than were lent, and a borrowed buffer cannot be grown.
  EXPECT_DEATH(in->mutable_data<float>(), HasSubstr("Can not reset unowned buffer."));
  // Another target cannot use it either.
  in->Resize({100});
  // The size fits again, so the target alone causes the failure.
  EXPECT_DEATH(in->mutable_data<float>(mz::TargetType::kX86),
               HasSubstr("Can not reset unowned buffer."));

  // Lending less than the tensor already holds.
  std::shared_ptr<mz::MorvikPredictor> second = FromFile("image_identity");
  // A second predictor provides a tensor that has not borrowed anything yet.
  std::unique_ptr<mz::Tensor> other = second->GetInput(0);
  other->Resize({100});
  other->mutable_data<float>();
  // The tensor holds 100 floats, 400 bytes, and is offered 200.
  EXPECT_DEATH(other->ShareExternalMemory(memory.data(), 200, mz::TargetType::kHost),
               HasSubstr("The space of buffer is not enough to store the tensor."));
}

TEST(AppDeathTest, CopyToCpuBeyondTheStorage) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("image_identity");
  std::unique_ptr<mz::Tensor> t = predictor->GetInput(0);
  t->Resize({4});
  t->mutable_data<int32_t>();  // 16 bytes
  // The destination has 64 bytes, plenty for the copy, so the refusal comes from the source side:
  // 4 elements of 8 bytes are 32, against 16 stored.
  std::vector<int64_t> out(8);
  EXPECT_DEATH(t->CopyToCpu(out.data()),
               HasSubstr("CopyToCpu of 4 elements of 8 bytes from offset 0 exceeds the 16 bytes "
                         "of the tensor's storage."));
  // Resized but never given storage for the new shape.
  t->Resize({8});
  // Resize alone leaves the storage at 16 bytes, while eight int32 values now need 32.
  std::vector<int32_t> out32(8);
  EXPECT_DEATH(t->CopyToCpu(out32.data()), HasSubstr("exceeds the 16 bytes"));
  // No storage at all.
  std::shared_ptr<mz::MorvikPredictor> second = FromFile("image_identity");
  std::unique_ptr<mz::Tensor> fresh = second->GetInput(0);
  // The shape must have elements here; one of zero elements would take the warning path of the
  // AppTensor test instead.
  fresh->Resize({2});
  EXPECT_DEATH(fresh->CopyToCpu(out32.data()), HasSubstr("exceeds the 0 bytes"));
}

// An unknown input name gives a handle that is not null but has no tensor behind it. The lookup
// only logs, and the first use of the handle is what ends the process.
TEST(AppDeathTest, HandleWithoutTensor) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("crossed_pair");
  ::testing::internal::CaptureStderr();
  std::unique_ptr<mz::Tensor> none = predictor->GetInputByName("missing");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("Model do not have input named with: [missing], model's inputs "
                             "include:"));
  EXPECT_THAT(log, HasSubstr("[values]"));
  EXPECT_THAT(log, HasSubstr("[ids]"));
  // Asserted, not just expected, because the calls below go through this pointer.
  ASSERT_NE(none, nullptr);

  std::vector<float> out(4);
  std::vector<float> memory(4);
  const struct {
    // Becomes part of the expected message, so it has to match the method name the library prints.
    const char* operation;
    std::function<void()> call;
  } cases[] = {
      {"Resize", [&] { none->Resize({1}); }},
      {"shape", [&] { none->shape(); }},
      {"data", [&] { none->data<float>(); }},
      {"mutable_data", [&] { none->mutable_data<float>(); }},
      {"CopyToCpu", [&] { none->CopyToCpu(out.data()); }},
      {"ShareExternalMemory",
       [&] { none->ShareExternalMemory(memory.data(), 16, mz::TargetType::kHost); }},
      {"IsInitialized", [&] { none->IsInitialized(); }},
      {"target", [&] { none->target(); }},
      {"precision", [&] { none->precision(); }},
      {"SetPrecision", [&] { none->SetPrecision(mz::PrecisionType::kFloat); }},
      {"lod", [&] { none->lod(); }},
      {"SetLoD", [&] { none->SetLoD({}); }},
  };
  for (const auto& c : cases) {
    // Each call dies in its own child process, so the loop can try the whole table on one handle.
    EXPECT_DEATH(c.call(), HasSubstr(std::string("Check failed: raw_tensor: Tensor::") +
                                     c.operation + " on a handle that holds no tensor"))
        << c.operation;
  }
}

// Runs lstm_sequences on rows [first, first + lengths...) of `x`, the
// sequences delimited by `lengths`; returns the hidden rows.
std::vector<float> RunLstm(mz::MorvikPredictor* predictor, const std::vector<float>& x,
                           const std::vector<uint64_t>& lengths, size_t first) {
  // Lengths become running offsets: {3, 6} gives {0, 3, 9}, whose last entry is the number of
  // rows.
  std::vector<uint64_t> lod = {0};
  for (uint64_t n : lengths) lod.push_back(lod.back() + n);
  const int64_t rows = static_cast<int64_t>(lod.back());
  std::unique_ptr<mz::Tensor> in = predictor->GetInput(0);
  in->Resize({rows, 5});
  // A row has five values. For first = 3 and six rows this copies x[15] up to, but not including,
  // x[45].
  std::copy(x.begin() + first * 5, x.begin() + (first + rows) * 5, in->mutable_data<float>());
  // Set anew for each call, since successive calls on one predictor use different sequence splits.
  in->SetLoD({lod});
  predictor->Run();
  std::vector<float> hidden(rows * 6);
  // Both outputs must have the same shape and carry the input's levels, but the values of column 0
  // alone are returned.
  for (int col : {0, 1}) {
    std::unique_ptr<const mz::Tensor> out = predictor->GetOutput(col);
    EXPECT_EQ(out->shape(), (mz::shape_t{rows, 6}));
    EXPECT_EQ(out->lod(), (mz::lod_t{lod}));
    if (col == 0) out->CopyToCpu(hidden.data());
  }
  return hidden;
}

// Batching must not change results: two sequences run together have to agree with each run alone.
// Matching values also show that no state passes from the first sequence into the second.
TEST(AppPredictor, LstmOverLoDSequences) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("lstm_sequences");
  std::vector<float> x(9 * 5);
  // The remainders 0 to 10 map to values from -1 to 1 in steps of 0.2. The pattern repeats every
  // 11 elements and rows are 5 wide, so all nine rows differ.
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>((i * 7) % 11) / 5.f - 1.f;
  const std::vector<float> batch = RunLstm(predictor.get(), x, {3, 6}, 0);
  for (float h : batch) {
    EXPECT_GT(h, -1.f);
    EXPECT_LT(h, 1.f);
  }
  // Each sequence alone gives its rows of the batch.
  const std::vector<float> second = RunLstm(predictor.get(), x, {6}, 3);
  // The first sequence runs last, after two runs on the same predictor, so state left over from
  // those would show up as a difference from the batch.
  const std::vector<float> first = RunLstm(predictor.get(), x, {3}, 0);
  // A small tolerance, because batched and single runs may round differently.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(first[i], batch[i], 1e-5f) << i;
  for (size_t i = 0; i < second.size(); ++i) {
    // The second sequence starts behind the first one's 3 * 6 = 18 hidden values.
    EXPECT_NEAR(second[i], batch[first.size() + i], 1e-5f) << i;
  }
  // Rules out a constant output, which would pass the comparisons above.
  EXPECT_NE(first[0], second[0]);
}

TEST(AppDeathTest, TensorWithoutPrecision) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("image_identity");
  std::unique_ptr<mz::Tensor> t = predictor->GetInput(0);
  t->Resize({3});
  // This call has to succeed; it is asking for the precision afterwards that is fatal.
  t->mutable_data<uint16_t>();  // no unsigned 16-bit precision
  EXPECT_DEATH(t->precision(), HasSubstr("Check failed: false: This tensor was not initialized."));
}

TEST(AppDeathTest, PredictorOperationsOfTheFullPredictor) {
  std::shared_ptr<mz::MorvikPredictor> predictor = FromFile("crossed_pair");
  // The expected texts are matched letter for letter, so a change of wording in the library has to
  // be repeated here.
  EXPECT_DEATH(predictor->Clone(), HasSubstr("The Clone API is not supported in LigthPredictor"));
  EXPECT_DEATH(predictor->Clone({"values"}),
               HasSubstr("The Clone API is not supported in LigthPredictor"));
  EXPECT_DEATH(predictor->GetParamNames(),
               HasSubstr("The GetParamNames API is only supported by CxxConfig predictor."));
  EXPECT_DEATH(predictor->GetMutableTensor("values"),
               HasSubstr("The GetMutableTensor API is only supported by CxxConfig predictor."));
  EXPECT_DEATH(predictor->SaveOptimizedModel("/tmp/out"),
               HasSubstr("The SaveOptimizedModel API is only supported by CxxConfig predictor."));
  // The size in this comparison is unsigned, so -1 turns into a very large number and fails like
  // an offset that is too high.
  EXPECT_DEATH(predictor->GetInput(-1),
               HasSubstr("Check failed: input_names_.size() > offset: The network has 2 inputs, "
                         "the offset should be less than this."));
  // Offsets 0 and 1 are valid; 2 is the first one past the end.
  EXPECT_DEATH(predictor->GetOutput(2),
               HasSubstr("Check failed: output_names_.size() > offset: The network has 2 "
                         "outputs, the offset should be less than this."));
}

// Creation is fatal when the configuration names no model, or when it was given its model through
// the two-buffer setter.
TEST(AppDeathTest, ConfigurationsWithoutAModel) {
  mz::MobileConfig empty;
  EXPECT_DEATH(mz::CreateMorvikPredictor(empty), HasSubstr("Unknown model type"));
  // The deprecated two-buffer form, also after a file was set.
  mz::MobileConfig legacy;
  // A loadable file is set first, so the failure below shows that the two-buffer setter takes its
  // place.
  legacy.set_model_from_file(ModelPath("crossed_pair"));
  const std::string program = "p", params = "q";
  legacy.set_model_buffer(program.data(), program.size(), params.data(), params.size());
  EXPECT_EQ(legacy.model_buffer(), "p");
  EXPECT_EQ(legacy.param_buffer(), "q");
  EXPECT_DEATH(mz::CreateMorvikPredictor(legacy), HasSubstr("Unknown model type"));

  EXPECT_DEATH(mz::CxxConfig().get_model_buffer(),
               HasSubstr("Check failed: model_buffer_: Cannot get an empty model buffer."));
  // Reading the program is what fails. An object with an empty program can be built, and its
  // params can be read, as the ModelBuffers test shows.
  EXPECT_DEATH(mz::CxxModelBuffer(std::string(), std::string("w")).get_program(),
               HasSubstr("Check failed: !program_.empty()"));
}

// A key can be stored once; storing it again is fatal even with identical contents. Key, cfg and
// bin must each be non-empty.
TEST(AppDeathTest, SubgraphModelCacheBuffers) {
  mz::MobileConfig config;
  const std::vector<char> cfg = {'c'}, bin = {'b', 'b'};
  config.set_subgraph_model_cache_buffers("net", cfg, bin);
  // Asserted first because at() throws for a missing key.
  ASSERT_EQ(config.subgraph_model_cache_buffers().count("net"), 1u);
  EXPECT_EQ(config.subgraph_model_cache_buffers().at("net").second, bin);
  EXPECT_DEATH(config.set_subgraph_model_cache_buffers("net", cfg, bin),
               HasSubstr("Check failed: (subgraph_model_cache_buffers_.count(key) == 0): 1!==0"));
  EXPECT_DEATH(config.set_subgraph_model_cache_buffers("", cfg, bin),
               HasSubstr("Check failed: !key.empty()"));
  // A new key is used, so the duplicate test cannot be what stops the call.
  EXPECT_DEATH(config.set_subgraph_model_cache_buffers("other", {}, bin),
               HasSubstr("Check failed: !cfg.empty()"));
  EXPECT_DEATH(config.set_subgraph_model_cache_buffers("other", cfg, {}),
               HasSubstr("Check failed: !bin.empty()"));
}

// ---------------------------------------------------------------------------
// Back ends this library does not have.

TEST(AppConfig, StubBackEndSettersWarn) {
  mz::CxxConfig cxx;
  mz::MobileConfig mobile;
  const struct {
    std::function<void()> call;
    // The name the message prints, which can differ from the method called:
    // enable_vrx_multi_stream reports itself as enable_vrx_stream_per_thread.
    const char* line;
  } cases[] = {
      {[&] { cxx.set_vrx_workspace_l3_size_per_thread(); }, "set_vrx_workspace_l3_size_per_thread"},
      {[&] { cxx.set_vrx_l3_cache_method(1024); }, "set_vrx_l3_cache_method"},
      {[&] { cxx.set_vrx_l3_cache_autotune(true); }, "set_vrx_l3_cache_autotune"},
      {[&] { cxx.set_vrx_dev_per_thread(0); }, "set_vrx_dev_per_thread"},
      {[&] { cxx.enable_vrx_multi_stream(); }, "enable_vrx_stream_per_thread"},
      {[&] { cxx.set_vrx_multi_encoder_precision(); }, "set_vrx_multi_encoder_precision"},
      {[&] { cxx.set_vrx_multi_encoder_method(); }, "set_vrx_multi_encoder_method"},
      {[&] { cxx.set_vrx_local_quant(); }, "set_vrx_local_quant"},
      {[&] { cxx.set_vrx_compute_precision(); }, "vrx_compute_precision"},
      {[&] { cxx.set_vrx_conv_autotune(); }, "set_vrx_conv_autotune"},
      {[&] { cxx.set_vrx_cluster_num(2); }, "set_vrx_cluster_num"},
      {[&] { cxx.set_vrx_sdnn_num(2); }, "set_vrx_sdnn_num"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    c.call();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr(std::string("The invoking of the function '") + c.line +
                               "' is ignored, please rebuild it with ZENT_WITH_VRX=ON."));
    // A search backwards from position 0 can match only there, so this tests that the log starts
    // with the warning mark.
    EXPECT_EQ(log.rfind("[W ", 0), 0u) << log;
  }

  const std::string warmup =
      "'set_preferred_inputs_for_warmup' is only for vrx now, please rebuild it with "
      "ZENT_WITH_VRX=ON.";
  ::testing::internal::CaptureStderr();
  // One call for each of four element types, with and without the trailing arguments. Each must
  // warn once.
  cxx.set_preferred_inputs_for_warmup<float>(0, 0, {1, 2}, {}, 1.f);
  cxx.set_preferred_inputs_for_warmup<double>(0, 0, {1, 2});
  cxx.set_preferred_inputs_for_warmup<int32_t>(0, 1, {3});
  cxx.set_preferred_inputs_for_warmup<int64_t>(1, 0, {3}, {{0, 3}}, 7);
  std::string log = ::testing::internal::GetCapturedStderr();
  size_t count = 0;
  // Counts the messages by resuming one character past each hit until find returns npos.
  for (size_t at = log.find(warmup); at != std::string::npos; at = log.find(warmup, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 4u);

  ::testing::internal::CaptureStderr();
  // The calls up to the next GetCapturedStderr share one log, so the checks look for each message
  // anywhere in it.
  EXPECT_FALSE(mobile.check_kalvex_device_name("any"));
  mobile.set_kalvex_model_cache_buffers("key", {'x'});
  const std::string model = "m", params = "p";
  mobile.set_model_buffer(model.data(), model.size(), params.data(), params.size());
  EXPECT_FALSE(mz::IsOpenCLBackendValid(true));
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("The invoking of the function 'check_kalvex_device' is ignored, "
                             "please rebuild it with ZENT_WITH_KALVEX=ON."));
  EXPECT_THAT(log, HasSubstr("The invoking of the function 'set_kalvex_model_cache_buffers' is "
                             "ignored, please rebuild it with ZENT_WITH_KALVEX=ON."));
  EXPECT_THAT(log, HasSubstr("warning: `set_model_buffer` will be abandened in release/v3.0.0, "
                             "new method `set_model_from_buffer(const std::string &x)` is "
                             "recommended."));
  // The 1 is the true passed to IsOpenCLBackendValid, printed as a number.
  EXPECT_THAT(log, HasSubstr("need to check fp16 valid:1"));
  EXPECT_EQ(mz::GetOpenCLDeviceType(), -1);

  // The OpenCL and Metal setters do nothing at all.
  ::testing::internal::CaptureStderr();
  mobile.set_opencl_binary_path_name("/tmp", "bin");
  mobile.set_opencl_tune(mz::CL_TUNE_RAPID);
  mobile.set_opencl_precision(mz::CL_PRECISION_FP16);
  mobile.set_metal_device(nullptr);
  mobile.set_metal_lib_path("/tmp/lib");
  mobile.set_metal_use_mps(true);
  mobile.set_metal_use_aggressive(true);
  mobile.set_metal_use_memory_reuse(true);
  mobile.add_discarded_pass("fuse_pass");
  // An exact comparison with no output, so a log line added to any of these setters fails the
  // test.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Unlike the setters before it, add_discarded_pass has an effect to check: the name is kept.
  EXPECT_EQ(mobile.discarded_passes(), (std::vector<std::string>{"fuse_pass"}));
}

TEST(AppConfig, ModelBuffers) {
  const char program[] = "prog\0ram";
  // The text has a zero byte in the middle. sizeof counts 9 with the terminator, so 8 bytes are
  // passed; a copy that stopped at the first zero would keep only "prog".
  mz::CxxModelBuffer copied(program, sizeof(program) - 1, "", 0);
  // The expected string needs the explicit length too, or it would end at the zero byte itself.
  EXPECT_EQ(copied.get_program(), std::string(program, sizeof(program) - 1));
  EXPECT_TRUE(copied.get_params().empty());
  EXPECT_FALSE(copied.is_empty());
  mz::CxxModelBuffer moved(std::string(), std::string("params"));
  // is_empty looks at the program: this object has params but no program and counts as empty,
  // while the one above has a program but no params and does not.
  EXPECT_TRUE(moved.is_empty());
  EXPECT_EQ(moved.get_params(), "params");
}

TEST(AppPlace, Utilities) {
  const mz::Place arm(mz::TargetType::kARM, mz::PrecisionType::kInt8, mz::DataLayoutType::kNHWC);
  EXPECT_EQ(arm.DebugString(), "arm/int8_t/NHWC");
  // Two places built separately from equal parts must hash alike.
  EXPECT_EQ(arm.hash(), mz::Place(mz::TargetType::kARM, mz::PrecisionType::kInt8,
                                  mz::DataLayoutType::kNHWC)
                            .hash());
  // The target is the same here, so the hash has to take in more than the target to tell the two
  // apart.
  EXPECT_NE(arm.hash(), mz::Place(mz::TargetType::kARM).hash());
  EXPECT_TRUE(mz::Place(mz::TargetType::kHost) < arm);
  EXPECT_EQ(mz::TargetToStr(mz::TargetType::kHost), "host");
  EXPECT_EQ(mz::PrecisionToStr(mz::PrecisionType::kFloat), "float");
  EXPECT_EQ(mz::DataLayoutToStr(mz::DataLayoutType::kNCHW), "NCHW");
  // PrecisionRepr gives the enumerator's name, where PrecisionToStr gives the name of the element
  // type.
  EXPECT_EQ(mz::PrecisionRepr(mz::PrecisionType::kInt64), "kInt64");
}

}  // namespace
