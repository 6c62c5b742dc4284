// Loading model containers of both layouts from files and from memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model_parser/flatbuffers/io.h"
#include "model_parser/flatbuffers/param_desc.h"
#include "model_parser/model_parser.h"
#include "tests/model/model_fixtures.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test_models::LoadFromMemory;
using test_models::LoadFromFile;
using test_models::LoadThroughFile;
using test_models::Loaded;
using test_models::SmallModel;
using test_models::ToParserBuffer;

// A by-value copy of what a loaded tensor shows, so it can be compared after the scope that owns
// the tensor is gone. Elements are compared as raw bytes, which makes float comparison exact and
// lets one type serve every precision.
struct TensorSnapshot {
  std::vector<int64_t> dims;
  PrecisionType precision;
  std::string bytes;
  bool persistable;
  bool operator==(const TensorSnapshot& o) const {
    return dims == o.dims && precision == o.precision && bytes == o.bytes &&
           persistable == o.persistable;
  }
};

// The map is ordered by name, so the order in which a loader created the variables does not affect
// a comparison. Nothing in the result points into the scope, which lets callers pass the scope of
// a temporary Loaded.
std::map<std::string, TensorSnapshot> Snapshot(const Scope& scope) {
  std::map<std::string, TensorSnapshot> out;
  for (const std::string& name : scope.LocalVarNames()) {
    const TensorZent& t = scope.FindVar(name)->Get<TensorZent>();
    // The length comes from memory_size(), so zero bytes inside the data are kept.
    out[name] = {t.dims().Vectorize(), t.precision(),
                 std::string(t.data<char>(), t.memory_size()), t.persistable()};
  }
  return out;
}

// Parameters of every element type a tensor can hold.
std::vector<mw::ParamDef> EveryElementType() {
  // The first test pairs this list by index with its precisions array, so an entry added or moved
  // here needs the same change there. The scalar has no dims and still holds one element, since an
  // empty product is 1.
  return {mw::MakeParam("f32", {2, 2}, std::vector<float>{1.f, -2.5f, 3e8f, 0.f}),
          mw::MakeParam("i8", {3}, std::vector<int8_t>{-128, 0, 127}),
          mw::MakeParam("u8", {1, 2}, std::vector<uint8_t>{0, 255}),
          mw::MakeParam("i16", {2}, std::vector<int16_t>{-32768, 32767}),
          mw::MakeParam("i32", {1}, std::vector<int32_t>{-7}),
          mw::MakeParam("i64", {2}, std::vector<int64_t>{int64_t{1} << 40, -1}),
          mw::MakeParam("flags", {3}, std::vector<bool>{true, false, true}),
          mw::MakeRawParam("half", {2}, mw::var_type::kFP16, std::string("\x00\x3c\x00\xc0", 4)),
          mw::MakeParam("scalar", {}, std::vector<float>{6.f})};
}

// The program is always SmallProgram, and the parameters need not match its variables:
// EveryElementType has no "w", yet such a container loads.
std::string Model(uint16_t meta_version, const std::vector<mw::ParamDef>& params) {
  mw::ContainerWriter writer(meta_version);
  writer.set_program(test_models::SmallProgram());
  for (const mw::ParamDef& p : params) writer.AddParam(p);
  return writer.ToBytes();
}

// Four loads, two layouts times two sources, are compared with one expected map, so a difference
// in any of them shows up by itself.
TEST(ModelLoader, BothLayoutsFromFileAndMemoryFillIdenticalScopes) {
  const std::vector<mw::ParamDef> params = EveryElementType();
  std::map<std::string, TensorSnapshot> expected;
  const PrecisionType precisions[] = {PRECISION(kFloat), PRECISION(kInt8),  PRECISION(kUInt8),
                                      PRECISION(kInt16), PRECISION(kInt32), PRECISION(kInt64),
                                      PRECISION(kBool),  PRECISION(kFP16),  PRECISION(kFloat)};
  for (size_t i = 0; i < params.size(); ++i) {
    // The expectation is built from the writer's input and not from a first load, so a mistake
    // shared by all the loading paths would still be seen. The final true is the persistable flag,
    // which is expected on each loaded parameter.
    expected[params[i].name] = {*params[i].dims, precisions[i], *params[i].data, true};
  }
  for (uint16_t layout : {1, 2}) {
    SCOPED_TRACE(layout);
    const std::string bytes = Model(layout, params);
    Loaded memory = LoadFromMemory(bytes);
    Loaded file = LoadThroughFile(bytes, "every_type");
    EXPECT_EQ(Snapshot(*memory.scope), expected);
    EXPECT_EQ(Snapshot(*file.scope), expected);
    for (const Loaded* m : {&memory, &file}) {
      // This has to be an ASSERT, because the lines below use block 0.
      ASSERT_EQ(m->prog->BlocksSize(), 1u);
      EXPECT_EQ(m->prog->Version(), 2012);
      // The three ops are feed, elementwise_add and fetch in that order, so index 1 is the add,
      // whose Y input is the weight.
      EXPECT_EQ(m->prog->GetBlock(0)->OpsSize(), 3u);
      EXPECT_EQ(m->prog->GetBlock(0)->GetOp(1)->Input("Y"), std::vector<std::string>{"w"});
    }
  }
}

// The same container is loaded from a file and from memory, and the two logs are compared with
// different expectations: only the file load warns about a foreign converter version, and the two
// name the program size differently.
TEST(ModelLoader, VersionTextsAndLogLines) {
  mw::ContainerWriter writer = SmallModel(2);
  writer.set_converter_version("0123456789abcdef");  // 16 bytes, no terminator
  const std::string bytes = writer.ToBytes();
  const std::string path = test_models::TempPath("versions");
  mw::WriteBytesToFile(path, bytes);
  // Serializing a second SmallProgram gives the size to look for in the logs, which relies on the
  // fixture building the same program each time.
  const uint64_t program_size = test_models::SmallProgram().Serialize().size();

  // The detail lines are looked for only in loads made while this is set. It is unset before the
  // last load of the test, which must print nothing at all.
  setenv("GLOG_v", "4", 1);
  ::testing::internal::CaptureStderr();
  test_models::LoadFromFile(path);
  const std::string file_log = ::testing::internal::GetCapturedStderr();
  ::testing::internal::CaptureStderr();
  LoadFromMemory(bytes);
  const std::string memory_log = ::testing::internal::GetCapturedStderr();
  unsetenv("GLOG_v");
  std::remove(path.c_str());

  const std::string warning =
      "] \nwarning: the version of zif that transformed this model is not consistent with "
      "current Morvik-Zent version.\n      version of zif:0123456789abcdef\n      version of "
      "current Morvik-Zent:v2.12\n";
  EXPECT_NE(file_log.find("[W "), std::string::npos);
  EXPECT_NE(file_log.find(warning), std::string::npos) << file_log;
  for (const std::string& line :
       {std::string("Meta_version:2\n"), std::string("Zif_version:0123456789abcdef\n"),
        "topo_size: " + std::to_string(program_size) + "\n", std::string("morvik_version:2012\n"),
        "Load model buffer model in '" + path + "' successfully\n"}) {
    EXPECT_NE(file_log.find(line), std::string::npos) << line;
  }
  // The mismatched version text is the same as in the file, but loading from memory accepts it
  // without the warning.
  EXPECT_EQ(memory_log.find("warning"), std::string::npos) << memory_log;
  for (const std::string& line :
       {std::string("Meta_version:2\n"), std::string("Zif_version:0123456789abcdef\n"),
        "prog_size:" + std::to_string(program_size) + "\n",
        std::string("Load model from model buffer memory successfully\n")}) {
    EXPECT_NE(memory_log.find(line), std::string::npos) << line;
  }

  // The library's own version text loads silently from a file.
  ::testing::internal::CaptureStderr();
  LoadThroughFile(SmallModel(1).ToBytes(), "same_version");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The version table is needed only when loading from a file. The same bytes load from memory with
// both parameters, "w" and "idx", and are fatal from a file, in either layout.
TEST(ModelLoaderDeathTest, ProgramWithoutVersionTable) {
  mw::ProgramBuilder prog = test_models::SmallProgram();
  prog.RemoveVersion();
  for (uint16_t layout : {1, 2}) {
    mw::ContainerWriter writer(layout);
    writer.set_program(prog);
    for (const mw::ParamDef& p : test_models::SmallParams()) writer.AddParam(p);
    const std::string bytes = writer.ToBytes();
    EXPECT_EQ(LoadFromMemory(bytes).scope->LocalVarNames().size(), 2u);
    // LoadThroughFile would not do inside EXPECT_DEATH: the child would create the file and die
    // before the destructor could remove it.
    const test_models::TempModelFile file(bytes, "unversioned");
    EXPECT_DEATH(LoadFromFile(file.path), "Check failed: HasVersion\\(\\): ");
  }
}

TEST(ModelLoader, ParameterStreamDetails) {
  // Padding before a message, a non-empty stream header, extra info bytes
  // and a read-buffer size smaller than every record are all fine.
  mw::ContainerWriter writer(2);
  writer.set_program(test_models::SmallProgram())
      .set_stream_header("ignored header")
      .set_info_extra("xyz")
      .set_read_buffer_size(3)
      .AddParam(mw::MakeParam("a", {2}, std::vector<int32_t>{1, 2}), 13)
      .AddParam(mw::MakeParam("b", {1}, std::vector<float>{5.f}))
      .AddParam(mw::MakeParam("a", {3}, std::vector<int8_t>{4, 5, 6}), 1);  // overwrites "a"
  // Three records leave two variables. The second "a" replaces the dims, the precision and the
  // bytes of the first, going from two int32 values in 8 bytes to three int8 values in 3 bytes.
  auto snapshot = Snapshot(*LoadFromMemory(writer.ToBytes()).scope);
  ASSERT_EQ(snapshot.size(), 2u);
  EXPECT_EQ(snapshot["a"].dims, std::vector<int64_t>{3});
  EXPECT_EQ(snapshot["a"].precision, PRECISION(kInt8));
  EXPECT_EQ(snapshot["a"].bytes, std::string("\x04\x05\x06", 3));
  EXPECT_EQ(snapshot["b"].bytes.size(), 4u);

  // A read-buffer size far beyond the container only pre-sizes (bounded).
  writer.set_read_buffer_size(0xffffffffu);
  EXPECT_EQ(Snapshot(*LoadFromMemory(writer.ToBytes()).scope).size(), 2u);

  // A container without any parameter is valid: the program loads and the scope stays empty, from
  // memory as well as from a file.
  mw::ContainerWriter none(2);
  none.set_program(test_models::SmallProgram());
  EXPECT_TRUE(LoadFromMemory(none.ToBytes()).scope->LocalVarNames().empty());
  EXPECT_TRUE(LoadThroughFile(none.ToBytes(), "no_params").scope->LocalVarNames().empty());
}

TEST(ModelLoaderDeathTest, ContainerHeaderFailures) {
  // One byte is too short for the two-byte meta version, the first thing read. The file reader
  // reports the short count from fread, 1 of 2.
  const std::string one_byte(1, '\x02');
  const test_models::TempModelFile file(one_byte, "one_byte");
  EXPECT_DEATH(LoadFromFile(file.path),
               "\\(fread\\(dst, 1, size, file_\\) == size\\): 1!==2 Failed to read 2 bytes\\.");
  EXPECT_DEATH(LoadFromMemory(one_byte), "Failed to read 2 bytes\\.");
  // Version 0 has its own message, which asks for a newly generated model, while 3 and 0xffff
  // share the general one. 3 is the first value above the two supported layouts and 0xffff the
  // largest the field can hold.
  for (uint16_t meta : {0, 3, 0xffff}) {
    // Write() keeps the position of each named field beside the bytes, so PatchField can change
    // one value in place and leave the rest of the container as it was written.
    mw::Container c = SmallModel(2).Write();
    mw::PatchField(&c, "meta_version", meta);
    const std::string message =
        meta == 0 ? "Morvik-Zent v2\\.7 has upgraded the naive-buffer model format\\. Please use "
                    "the ZIF to generate a new model\\. Thanks!"
                  : "The model format cannot be recognized\\. Please make sure you use the "
                    "correct interface and model file\\.";
    EXPECT_DEATH(LoadFromMemory(c.bytes), message);
    const test_models::TempModelFile meta_file(c.bytes, "meta");
    EXPECT_DEATH(LoadFromFile(meta_file.path), message);
  }
  mw::Container c = SmallModel(2).Write();
  // The parameter stream carries a version of its own, checked apart from the meta version, and
  // only zero is accepted.
  mw::PatchField(&c, "params_version", 1);
  EXPECT_DEATH(LoadFromMemory(c.bytes),
               "Check failed: \\(version == 0U\\): 1!==0 File format error: The version of params "
               "must be zero\\.");
}

// Misuse by the caller is fatal even when the model is intact: a null scope, a null program, or a
// program view that already holds blocks.
TEST(ModelLoaderDeathTest, CallerErrors) {
  const std::string bytes = SmallModel(2).ToBytes();
  const std::string path = test_models::TempPath("caller_errors");
  mw::WriteBytesToFile(path, bytes);
  Loaded loaded = LoadFromMemory(bytes);
  Scope scope;
  fbs::ProgramDescView prog;
  EXPECT_DEATH(LoadModelNaiveFromFile(path, &scope, nullptr), "Check failed: cpp_prog: ");
  EXPECT_DEATH(LoadModelNaiveFromFile(path, nullptr, &prog), "Check failed: scope: ");
  EXPECT_DEATH(LoadModelNaiveFromMemory(bytes, &scope, nullptr), "Check failed: cpp_prog: ");
  EXPECT_DEATH(LoadModelNaiveFromMemory(bytes, nullptr, &prog), "Check failed: scope: ");
  // The container is valid, so the cause is the target: loaded.prog already has one block, and a
  // view can be filled only while it has none.
  EXPECT_DEATH(LoadModelNaiveFromFile(path, &scope, loaded.prog.get()),
               "Check failed: \\(cpp_prog->BlocksSize\\(\\) == 0\\): 1!==0 ");
  EXPECT_DEATH(LoadModelNaiveFromMemory(bytes, &scope, loaded.prog.get()),
               "Check failed: \\(BlocksSize\\(\\) == 0u\\): 1!==0 For backward compatibility");
  // Both functions share one signature, which lets a single loop call them through pointers. Given
  // a version they do not know, they stop with their own message.
  for (auto load : {&LoadModelFbsFromFile, &LoadModelFbsFromMemory}) {
    model_parser::StringBufferReader reader(bytes);
    // The layout version is passed as an argument, so the reader is first moved past the two bytes
    // that store it.
    reader.ReadToString(2);
    fbs::ProgramDescView fresh;
    EXPECT_DEATH(load(&reader, &scope, &fresh, 3), "Unspported model meta_version 3\n");
  }
  EXPECT_DEATH(fbs::ParamDeserializer(nullptr),
               "Check failed: reader_: A valid reader should be passed in the ctor of param "
               "deserializer\\.");
  const std::string stream("\0\0\0\0", 4);  // version 0, empty header
  model_parser::StringBufferReader reader(stream);
  fbs::ParamDeserializer deserializer(&reader);
  // The stream ends after its header, so the null scope has to be noticed before any record is
  // read; otherwise the message would be about a failed read.
  EXPECT_DEATH(deserializer.ForwardRead(nullptr),
               "Check failed: scope: The pointer of scope is nullptr");
  std::remove(path.c_str());
}

// Sizes inside the container that run past its end or underflow are fatal
// checks, before anything is allocated or read for them.
TEST(ModelLoaderDeathTest, SizesFromTheContainerAreChecked) {
  // One field of a good container, the value written over it, and the regular expression that the
  // fatal message must match.
  struct Case {
    const char* field;
    uint64_t value;
    std::string message;
  };
  const mw::Container base = SmallModel(2).Write();
  // This equals remaining() at the moment the program is about to be read, so one more than it is
  // the smallest size that does not fit.
  const uint64_t after_program = base.bytes.size() - base.field("program").offset;
  // A record's message length is total minus offset, so total must not be below offset or the
  // subtraction would wrap. With offset 4 and total 0xffffffff the length is 4294967295 - 4 =
  // 4294967291, which is then refused as longer than the rest. The offset counts the record's own
  // two size fields, hence its minimum of 4. A record_count of 3 with two records stored makes the
  // loop go on to a third record, whose size fields are no longer there.
  const std::vector<Case> cases = {
      {"program_size", after_program + 1,
       "Check failed: \\(size <= remaining\\(\\)\\): " + std::to_string(after_program + 1) +
           "!<=" + std::to_string(after_program) + " Failed to read"},
      {"program_size", uint64_t{1} << 63, "Failed to read 9223372036854775808 bytes\\."},
      {"info_size", 5,
       "Check failed: \\(info_size >= 6U\\): 5!>=6 File format error: the params info must hold "
       "the record count and the read-buffer size\\."},
      {"info_size", 0, "Check failed: \\(info_size >= 6U\\): 0!>=6 "},
      {"record0.offset", 3,
       "Check failed: \\(offset >= 4U\\): 3!>=4 File format error: param record 0 places its "
       "message inside its own size fields\\."},
      {"record0.offset", 0, "Check failed: \\(offset >= 4U\\): 0!>=4 "},
      {"record1.total", 3,
       "Check failed: \\(total >= offset\\): 3!>=4 File format error: param record 1 is shorter "
       "than the offset of its message\\."},
      {"record0.total", 0xffffffffu, "Failed to read 4294967291 bytes\\."},
      {"record0.offset", 0xffffffffu, "Check failed: \\(total >= offset\\): "},
      {"header_size", 0xffff, "Failed to read 65535 bytes\\."},
      {"record_count", 3, "Failed to read 4 bytes\\."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + std::to_string(c.value));
    // Each case patches its own copy, so only one field differs from the good container.
    mw::Container patched = base;
    mw::PatchField(&patched, c.field, c.value);
    EXPECT_DEATH(LoadFromMemory(patched.bytes), c.message);
    const test_models::TempModelFile file(patched.bytes, "sizes");
    // The file must die with the same text as the memory load, so sizes are held against the
    // remaining bytes there as well, not just found short by fread.
    EXPECT_DEATH(LoadFromFile(file.path), c.message);
  }
  // Layout 1: the program size leaves nothing, or less than nothing, for
  // the combined message.
  mw::Container layout1 = SmallModel(1).Write();
  // In layout 1 the combined parameter message follows the program, so rest covers the program and
  // that message together.
  const uint64_t rest = layout1.bytes.size() - layout1.field("program").offset;
  mw::PatchField(&layout1, "program_size", rest + 1);
  EXPECT_DEATH(LoadFromMemory(layout1.bytes), "Failed to read " + std::to_string(rest + 1));
  // All of it: the program still verifies (trailing bytes are allowed), and
  // the empty rest is a one-byte message that does not.
  mw::PatchField(&layout1, "program_size", rest);
  EXPECT_DEATH(LoadFromMemory(layout1.bytes), "CombinedParamsDesc verification failed\\.");
}

TEST(ModelLoaderDeathTest, RejectedParameterMessages) {
  mw::ParamDef other_union = mw::MakeParam("w", {1}, std::vector<float>{1.f});
  // The tensor inside stays well formed and only its union type changes, so the failure comes from
  // the type check alone.
  other_union.variable_type = 2;
  mw::ParamDef no_data = mw::MakeParam("w", {1}, std::vector<float>{1.f});
  // Missing data gets past schema verification, which is why the expected message names the data()
  // accessor and not the verifier.
  no_data.data.reset();
  // Layout 1 reads the parameters as one combined message and layout 2 as one message per record,
  // so each check has to hold on both paths.
  for (uint16_t layout : {1, 2}) {
    EXPECT_DEATH(LoadFromMemory(Model(layout, {other_union})),
                 "Check failed: desc_->variable_type\\(\\) == "
                 "proto::ParamDesc_::VariableDesc_LoDTensorDesc");
    EXPECT_DEATH(LoadFromMemory(Model(layout, {no_data})),
                 "Check failed: tensor_desc_->data\\(\\): ");
  }
  mw::ContainerWriter raw(2);
  // The writer records sizes that fit these four bytes, so the size checks pass and the schema
  // verifier is what refuses them.
  raw.set_program(test_models::SmallProgram()).AddRawParamMessage("junk");
  EXPECT_DEATH(LoadFromMemory(raw.ToBytes()), "Param verification failed\\.");
}

// FillTensor over one parameter of a combined message.
void Fill(TensorZent* tensor, const mw::ParamDef& param) {
  // The view takes over the buffer and has to stay alive during FillTensor, since the description
  // it hands out belongs to it.
  fbs::CombinedParamsDescView view(ToParserBuffer(mw::SerializeCombinedParams({param})));
  fbs::FillTensor(tensor, *view.GetParamDesc(0));
}

// The data must hold exactly the product of the dims times the element size; fewer bytes and more
// bytes are both fatal.
TEST(FillTensorDeathTest, DimsAgainstDataBytes) {
  TensorZent t;
  t.set_lod({{0, 1}});
  // 2 * 3 elements of 2 bytes each need the 12 bytes given here.
  Fill(&t, mw::MakeRawParam("w", {2, 3}, mw::var_type::kInt16, std::string(12, 'a')));
  EXPECT_EQ(t.dims(), DDim({2, 3}));
  EXPECT_EQ(t.precision(), PRECISION(kInt16));
  EXPECT_EQ(t.memory_size(), 12u);
  EXPECT_TRUE(t.persistable());
  EXPECT_EQ(t.lod(), (LoD{{0, 1}}));  // untouched

  struct Case {
    mw::ParamDef param;
    std::string message;
  };
  // Extents are checked one by one because {-2, -3} multiplies to 6 and would match its 24 bytes.
  // The large dims fail at three different points: 2^61 * 4 = 2^63 still fits in 64 unsigned bits
  // and is a plain size mismatch, 2^62 * 8 = 2^65 overflows the byte count, and 2^62 * 4 = 2^64
  // overflows the element product before the element size matters. A zero extent needs 0 bytes and
  // has 0, so it passes the size comparison and stops at the null destination.
  const std::vector<Case> cases = {
      {mw::MakeRawParam("w", {2, -3}, mw::var_type::kFP32, std::string(24, 'a')),
       "Check failed: \\(extent >= 0\\): -3!>=0 Parameter w has a negative extent\\."},
      {mw::MakeRawParam("w", {-2, -3}, mw::var_type::kFP32, std::string(24, 'a')),
       "Check failed: \\(extent >= 0\\): -2!>=0 "},
      {mw::MakeRawParam("w", {2, 3}, mw::var_type::kFP32, std::string(23, 'a')),
       "Check failed: \\(data_size == needed\\): 23!==24 Parameter w holds 23 data bytes where "
       "its dims \\{2,3\\} need 24\\."},
      // More bytes than the dims need: the element type or the dims are wrong.
      {mw::MakeRawParam("w", {2, 3}, mw::var_type::kInt16, std::string(20, 'a')),
       "Check failed: \\(data_size == needed\\): 20!==12 "},
      {mw::MakeRawParam("w", {2}, mw::var_type::kFP32, std::string(8, 'a') + std::string(8, 'b')),
       "Check failed: \\(data_size == needed\\): 16!==8 "},
      {mw::MakeRawParam("h", {3}, mw::var_type::kFP16, std::string(5, 'a')),
       "Check failed: \\(data_size == needed\\): 5!==6 "},
      {mw::MakeRawParam("w", {int64_t{1} << 61}, mw::var_type::kFP32, std::string(8, 'a')),
       "Check failed: \\(data_size == needed\\): 8!==9223372036854775808 "},
      {mw::MakeRawParam("w", {int64_t{1} << 62}, mw::var_type::kInt64, std::string(8, 'a')),
       "The dims of parameter w overflow its byte count\\."},
      {mw::MakeRawParam("w", {int64_t{1} << 62, 4}, mw::var_type::kInt8, std::string(8, 'a')),
       "shape product overflows 64 bits"},
      {mw::MakeRawParam("w", {2}, 6, std::string(8, 'a')), "Illegal flatbuffer VarType: 6\n"},
      {mw::MakeRawParam("w", {0}, mw::var_type::kFP32, ""), "Check failed: dst: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TensorZent fresh;
    EXPECT_DEATH(Fill(&fresh, c.param), c.message);
  }
  // The parameter has a negative extent as well, so this also shows that the tensor pointer is
  // checked first.
  EXPECT_DEATH(Fill(nullptr, cases[0].param), "Check failed: tensor: ");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
