// Malformed containers generated from one small valid model. Every case
// runs in its own death-test child, which must end in the library's own
// fatal line (abort after "[F ...] ..."), or, where a damaged field is still
// a valid model, load and exit cleanly: never a sanitizer report, another
// signal or a hang.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/model/model_fixtures.h"

#if defined(__SANITIZE_ADDRESS__)
// Every corpus case forks this process. Freed memory held back by the
// sanitizer's quarantine makes each fork and child exit costlier; a smaller
// quarantine keeps the corpus fast.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

#if defined(__aarch64__)
// Under qemu every child costs far more: sample the corpus.
constexpr size_t kMemoryStride = 4;
constexpr size_t kFileStride = 16;
#else
constexpr size_t kMemoryStride = 1;
constexpr size_t kFileStride = 5;
#endif

constexpr int kLoadedExitCode = 42;
constexpr char kFatalLine[] = "\\[F [^]]*\\] ";
constexpr char kShortOrRejected[] =
    "\\[F [^]]*\\] Check failed: .*(Failed to read [0-9]+ bytes\\.|verification failed\\.)";
constexpr char kFatalOrLoaded[] = "(\\[F [^]]*\\] )|(loaded cleanly)";

mw::ProgramBuilder CorpusProgram() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddTensorVar("x", mw::var_type::kFP32, {2});
  b.AddTensorVar("w", mw::var_type::kFP32, {2}, true);
  b.AddOp("mul").Input("X", {"x"}).Input("Y", {"w"}).Output("Out", {"x"}).SetInts("k", {1, 2});
  return prog;
}

mw::Container CorpusModel(uint16_t meta_version) {
  mw::ContainerWriter writer(meta_version);
  writer.set_program(CorpusProgram())
      .AddParam(mw::MakeParam("w", {2}, std::vector<float>{0.5f, -1.f}))
      .AddParam(mw::MakeParam("n", {1}, std::vector<int64_t>{9}), 4);
  return writer.Write();
}

struct Case {
  std::string name;
  std::string bytes;
  bool through_file;
  // Whether the damaged container is still valid and may load.
  bool may_load;
  std::string regex;
};

bool AbortedOrLoaded(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) ||
         (WIFEXITED(status) && WEXITSTATUS(status) == kLoadedExitCode);
}

bool Aborted(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT; }

void LoadInChild(const Case& c, const std::string& path) {
  alarm(60);  // a hang ends in SIGALRM, which fails the case
  if (c.through_file) {
    test_models::LoadFromFile(path);
  } else {
    test_models::LoadFromMemory(c.bytes);
  }
  std::fputs("loaded cleanly\n", stderr);
  std::fflush(stderr);
  _exit(kLoadedExitCode);
}

void RunCorpus(const std::vector<Case>& cases) {
  const std::string path = test_models::TempPath("corpus");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.through_file ? " (file)" : " (memory)"));
    if (c.through_file) mw::WriteBytesToFile(path, c.bytes);
    if (c.may_load) {
      EXPECT_EXIT(LoadInChild(c, path), AbortedOrLoaded, c.regex);
    } else {
      EXPECT_EXIT(LoadInChild(c, path), Aborted, c.regex);
    }
  }
  std::remove(path.c_str());
}

void Add(std::vector<Case>* cases, const std::string& name, const std::string& bytes,
         bool may_load, const std::string& regex, size_t index) {
  if (index % kMemoryStride == 0) cases->push_back({name, bytes, false, may_load, regex});
  if (index % kFileStride == 0) cases->push_back({name, bytes, true, may_load, regex});
}

bool IsMessageField(const mw::ContainerField& f) {
  return f.name == "program" || f.name == "params" ||
         f.name.find(".message") != std::string::npos;
}

// Header and record fields that hold one number.
bool IsNumericField(const mw::ContainerField& f) {
  return f.size > 0 && f.size <= 8 && !IsMessageField(f) && f.name.find(".padding") == std::string::npos;
}

// Calls fn(name prefix, container, field) for the fields `keep` accepts, in the corpus
// models of both layouts.
template <typename Fn>
void ForEachField(bool (*keep)(const mw::ContainerField&), Fn fn) {
  for (uint16_t layout : {1, 2}) {
    const mw::Container base = CorpusModel(layout);
    for (const mw::ContainerField& f : base.fields) {
      if (keep(f)) fn("layout " + std::to_string(layout) + " " + f.name, base, f);
    }
  }
}

TEST(MalformedContainerDeathTest, ValidCorpusModelLoads) {
  for (uint16_t layout : {1, 2}) {
    const std::string bytes = CorpusModel(layout).bytes;
    EXPECT_EQ(test_models::LoadFromMemory(bytes).scope->LocalVarNames().size(), 2u);
    EXPECT_EQ(test_models::LoadThroughFile(bytes, "corpus_valid").scope->LocalVarNames().size(),
              2u);
  }
}

TEST(MalformedContainerDeathTest, EveryTruncationPoint) {
  std::vector<Case> cases;
  for (uint16_t layout : {1, 2}) {
    const std::string bytes = CorpusModel(layout).bytes;
    // The combined message of layout 1 fills the rest of the container and
    // may end in alignment padding that nothing refers to: cutting only
    // zero bytes off its end can leave a valid model.
    size_t padding_from = bytes.size();
    while (layout == 1 && padding_from > 0 && bytes[padding_from - 1] == '\0') --padding_from;
    for (size_t n = 0; n < bytes.size(); ++n) {
      const bool may_load = n >= padding_from;
      Add(&cases, "layout " + std::to_string(layout) + " cut at " + std::to_string(n),
          mw::Truncated(bytes, n), may_load,
          may_load ? std::string(kShortOrRejected) + "|loaded cleanly" : kShortOrRejected, n);
    }
  }
  RunCorpus(cases);
}

// Each numeric header and record field set to boundary values. Some values
// leave a valid container (a record count of 0, any read-buffer size), so a
// clean load is allowed; anything else must be the library's fatal line.
TEST(MalformedContainerDeathTest, HeaderAndRecordFieldsAtBoundaries) {
  std::vector<Case> cases;
  size_t index = 0;
  ForEachField(IsNumericField, [&](const std::string& name, const mw::Container& base, const mw::ContainerField& f) {
    const uint64_t max = f.size == 8 ? UINT64_MAX : (uint64_t{1} << (8 * f.size)) - 1;
    uint64_t current = 0;
    std::memcpy(&current, base.bytes.data() + f.offset, f.size);
    for (uint64_t v : {uint64_t{0}, uint64_t{1}, uint64_t{3}, uint64_t{4}, current - 1, current + 1,
                       max / 2, max / 2 + 1, max - 1, max}) {
      v &= max;
      if (v == current) continue;
      mw::Container c = base;
      mw::PatchField(&c, f.name, v);
      Add(&cases, name + "=" + std::to_string(v), c.bytes, true, kFatalOrLoaded, index++);
    }
  });
  for (uint16_t layout : {1, 2}) {
    // A converter version of 16 non-zero bytes is only a warning.
    mw::Container c = CorpusModel(layout);
    mw::PatchField(&c, "converter_version", 'z');
    Add(&cases, "converter_version all z", c.bytes, true, "loaded cleanly", 0);
  }
  RunCorpus(cases);
}

// Root offsets of the program and parameter messages pointing outside,
// misaligned or at the size field itself.
TEST(MalformedContainerDeathTest, BadRootOffsets) {
  std::vector<Case> cases;
  size_t index = 0;
  for (uint16_t layout : {1, 2}) {
    const mw::Container base = CorpusModel(layout);
    for (const char* message : {"program", "params", "record0.message", "record1.message"}) {
      if (!base.has_field(message)) continue;
      const mw::ContainerField& f = base.field(message);
      for (uint64_t v : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{f.size},
                         uint64_t{f.size - 1}, uint64_t{f.size + 4}, uint64_t{0x7fffffff},
                         uint64_t{0x80000000}, uint64_t{0xffffffff}}) {
        mw::Container c = base;
        mw::PatchInt(&c.bytes, f.offset, 4, v);
        Add(&cases, std::string(message) + " root=" + std::to_string(v), c.bytes, false,
            std::string(kFatalLine) + "Check failed: verifier\\.VerifyBuffer", index++);
      }
    }
  }
  RunCorpus(cases);
}

// Every 4-byte word of the messages overwritten: offsets, vtable
// references, lengths and scalars alike.
TEST(MalformedContainerDeathTest, EveryMessageWordOverwritten) {
  std::vector<Case> cases;
  size_t index = 0;
  ForEachField(IsMessageField, [&](const std::string& name, const mw::Container& base, const mw::ContainerField& f) {
    for (size_t at = 0; at + 4 <= f.size; at += 4) {
      for (uint64_t v : {uint64_t{0xffffffff}, uint64_t{0x7ffffff0}}) {
        mw::Container c = base;
        mw::PatchInt(&c.bytes, f.offset + at, 4, v);
        Add(&cases, name + " word " + std::to_string(at) + "=" + std::to_string(v), c.bytes,
            true, kFatalOrLoaded, index++);
      }
    }
  });
  RunCorpus(cases);
}

// Messages built without required fields, vectors or tables.
TEST(MalformedContainerDeathTest, MissingRequiredFieldsAndVectors) {
  struct Damage {
    const char* name;
    void (*program)(mw::ProgramBuilder*);
    void (*param)(mw::ParamDef*);
    const char* regex;
  };
  const char* kProgram = "Program verification failed\\.";
  const Damage damages[] = {
      {"var name", [](mw::ProgramBuilder* p) { p->block(0).vars[0].omit_name = true; }, nullptr,
       kProgram},
      {"var type", [](mw::ProgramBuilder* p) { p->block(0).vars[1].omit_type = true; }, nullptr,
       kProgram},
      {"tensor of lod_tensor", [](mw::ProgramBuilder* p) { p->block(0).vars[0].omit_tensor = true; },
       nullptr, kProgram},
      {"op type", [](mw::ProgramBuilder* p) { p->block(0).ops[0].omit_type = true; }, nullptr,
       kProgram},
      {"attr name", [](mw::ProgramBuilder* p) { p->block(0).ops[0].attrs[0].omit_name = true; },
       nullptr, kProgram},
      {"input parameter",
       [](mw::ProgramBuilder* p) { p->block(0).ops[0].inputs[1].omit_parameter = true; }, nullptr,
       kProgram},
      {"ops vector", [](mw::ProgramBuilder* p) { p->block(0).omit_ops = true; }, nullptr,
       "Check failed: desc_->ops\\(\\)"},
      {"param name", nullptr, [](mw::ParamDef* p) { p->omit_name = true; },
       "verification failed\\."},
      {"param tensor table", nullptr, [](mw::ParamDef* p) { p->omit_variable = true; },
       "Check failed: tensor_desc_: "},
      {"param data", nullptr, [](mw::ParamDef* p) { p->data.reset(); },
       "Check failed: tensor_desc_->data\\(\\)"},
      {"param dims", nullptr, [](mw::ParamDef* p) { p->dims.reset(); }, "Check failed: dims: "},
      {"param union type", nullptr, [](mw::ParamDef* p) { p->variable_type = 0; },
       "Check failed: desc_->variable_type\\(\\) == "},
  };
  std::vector<Case> cases;
  for (uint16_t layout : {1, 2}) {
    for (const Damage& d : damages) {
      mw::ProgramBuilder prog = CorpusProgram();
      if (d.program) d.program(&prog);
      mw::ParamDef w = mw::MakeParam("w", {2}, std::vector<float>{0.5f, -1.f});
      if (d.param) d.param(&w);
      mw::ContainerWriter writer(layout);
      writer.set_program(prog).AddParam(w);
      const std::string bytes = writer.ToBytes();
      cases.push_back({d.name, bytes, false, false, std::string(kFatalLine) + ".*" + d.regex});
      cases.push_back({d.name, bytes, true, false, std::string(kFatalLine) + ".*" + d.regex});
    }
  }
  mw::ContainerWriter no_params(1);
  no_params.set_program(CorpusProgram())
      .set_combined_message(mw::SerializeCombinedParams({}, true));
  cases.push_back({"combined params vector", no_params.ToBytes(), false, false,
                   "Check failed: desc_->params\\(\\)"});
  RunCorpus(cases);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
