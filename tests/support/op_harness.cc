/*
 * Runs a single operator against a private scope, so that its attaching, shape check, shape
 * inference and parameter copy can be tested without a predictor. Tensors are put in the scope
 * first; Attach then serialises the description, parses it back and binds a registry-made operator
 * to it. CheckShape, InferShape and the recording kernel all work on that operator and end on a
 * fatal check when it does not exist yet. ExpectOpCase drives the same sequence from a table row,
 * in a death test when the row expects a fatal text.
 */
#include "tests/support/op_harness.h"

#include <cstring>
#include <set>
#include <utility>

#include "core/kernel_registry.h"
#include "core/op_registry.h"
#include "tests/support/log_recorder.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace test {

namespace {

// The place and alias of the recording kernel: no library kernel uses the
// alias, and the kernel is asked for by its exact place only.
constexpr TargetType kRecordTarget = TargetType::kHost;
constexpr PrecisionType kRecordPrecision = PrecisionType::kFP16;
constexpr DataLayoutType kRecordLayout = DataLayoutType::kNHWC;
constexpr char kRecordAlias[] = "op_harness";

// Only carries the parameters bound to it: Run is empty, so tensor contents stay untouched and a
// test reads the record through Param or param().
class ParamRecordingKernel : public KernelZent<kRecordTarget, kRecordPrecision, kRecordLayout> {
 public:
  void Run() override {}
};

void RegisterRecordingKernel(const std::string& op_type) {
  // Static, so shared by every harness in the process: a second harness for the same type finds it
  // in the set and does not register the kernel again.
  static std::set<std::string> registered;
  if (!registered.insert(op_type).second) return;
  RegisterKernelForTest<ParamRecordingKernel>(op_type, kRecordTarget, kRecordPrecision,
                                              kRecordLayout, kRecordAlias);
}

// The tensor must already have its dims, since mutable_data sizes the storage from them. Values
// pass through double, so int64 ones are exact only up to 2^53 in magnitude: 2^53 + 1 arrives as
// 2^53.
template <typename T>
void WriteValues(TensorZent* t, const std::vector<double>& values) {
  T* data = t->mutable_data<T>();
  for (size_t i = 0; i < values.size(); ++i) data[i] = static_cast<T>(values[i]);
}

// The text of a logged line: after the prefix's "] ", without the newline.
std::string LineText(const std::string& line) {
  const size_t start = line.find("] ");
  std::string text = start == std::string::npos ? line : line.substr(start + 2);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string LineOf(const std::string& line) {
  return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

}  // namespace

mw::OpDef MakeOp(const std::string& type) {
  mw::OpDef op;
  op.type = type;
  return op;
}

OpHarness::OpHarness(const mw::OpDef& op) : op_def_(op) {}

OpHarness::~OpHarness() {
  // The kernel and the operator point into the scope and the description.
  kernel_.reset();
  op_.reset();
}

namespace {

void FillTensor(const TensorSpec& spec, TensorZent* t) {
  t->Resize(DDim(spec.dims));
  t->set_lod(spec.lod);
  t->set_precision(spec.precision);
  if (spec.values.empty()) return;
  // Dims {2, 5} need exactly 10 values; checking before the switch keeps WriteValues from running
  // past the storage.
  CHECK_EQ(static_cast<int64_t>(spec.values.size()), t->numel())
      << "values of " << spec.name << " do not fill its dims";
  switch (spec.precision) {
    case PrecisionType::kFloat: WriteValues<float>(t, spec.values); break;
    case PrecisionType::kFP64: WriteValues<double>(t, spec.values); break;
    case PrecisionType::kInt8: WriteValues<int8_t>(t, spec.values); break;
    case PrecisionType::kInt16: WriteValues<int16_t>(t, spec.values); break;
    case PrecisionType::kInt32: WriteValues<int32_t>(t, spec.values); break;
    case PrecisionType::kInt64: WriteValues<int64_t>(t, spec.values); break;
    case PrecisionType::kUInt8: WriteValues<uint8_t>(t, spec.values); break;
    case PrecisionType::kBool: WriteValues<bool>(t, spec.values); break;
    default: LOG(FATAL) << "no values of precision " << PrecisionToStr(spec.precision);
  }
}

}  // namespace

TensorZent* OpHarness::AddTensor(const TensorSpec& spec) {
  TensorZent* t = scope_.Var(spec.name)->GetMutable<TensorZent>();
  FillTensor(spec, t);
  return t;
}

TensorArray* OpHarness::AddTensorArray(const std::string& name,
                                       const std::vector<TensorSpec>& entries) {
  TensorArray* array = scope_.Var(name)->GetMutable<TensorArray>();
  array->resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) FillTensor(entries[i], &(*array)[i]);
  return array;
}

Variable* OpHarness::AddVar(const std::string& name) { return scope_.Var(name); }

// The deque keeps earlier references valid as blocks are added, so a caller may hold several and
// fill them in any order. Attach copies the blocks, so later edits show only after another Attach.
mw::BlockDef& OpHarness::AddSubBlock(std::optional<int32_t> parent_idx) {
  mw::BlockDef& block = sub_blocks_.emplace_back();
  block.parent_idx = parent_idx;
  return block;
}

bool OpHarness::Attach() {
  mw::ProgramBuilder builder;
  builder.AddBlock().ops.push_back(op_def_);
  for (const mw::BlockDef& sub : sub_blocks_) {
    mw::BlockDef& block = builder.AddBlock(sub.parent_idx);
    // The assignment below overwrites the whole block, including the idx the builder just gave it,
    // so that idx is saved and put back.
    const std::optional<int32_t> idx = block.idx;
    block = sub;
    block.idx = idx;
  }
  const std::string message = builder.Serialize();
  model_parser::ParserBuffer buf(message.size());
  std::memcpy(buf.data(), message.data(), message.size());
  auto program = std::make_shared<fbs::ProgramDescView>();
  program->Init(std::move(buf));
  program_ = program;

  op_ = OpCreatorRegistry::Global().Create(op_def_.type);
  CHECK(op_) << "operator type " << op_def_.type << " is not registered";
  const std::string& type = op_def_.type;
  if (hand_program_desc_ &&
      (type == "while" || type == "conditional_block" || type == "subgraph")) {
    op_->SetProgramDesc(program_);
  }
  return op_->Attach(*program_->GetBlock(0)->GetOp(0), &scope_);
}

bool OpHarness::CheckShape() {
  CHECK(op_) << "CheckShape before Attach";
  // Cleared first, so a repeated call does not mix its lines with those of the previous one.
  check_lines_.clear();
  check_log_.clear();
  bool ok = false;
  {
    // Lives only in this inner block, so lines logged by attaching or inferring are not taken for
    // CheckShape's.
    LogRecorder recorder;
    ok = op_->CheckShape();
    for (const LogRecorder::Record& r : recorder.records) {
      check_lines_.push_back(LineText(r.text));
      check_log_.push_back(LineOf(r.text));
    }
  }
  return ok;
}

void OpHarness::InferShape() {
  CHECK(op_) << "InferShape before Attach";
  op_->InferShapeCached();
}

// Made on first use and then reused, so the parameters seen are those bound at that first call;
// call it after the shapes the test needs are inferred.
KernelBase* OpHarness::RecordingKernel() {
  if (kernel_ != nullptr) return kernel_.get();
  CHECK(op_) << "KernelParam before Attach";
  RegisterRecordingKernel(op_def_.type);
  // Spells type/alias/target/precision/layout with the enums as integers, e.g.
  // "softmax/op_harness/..." for softmax. The alias is compared again below before a kernel is
  // accepted.
  const std::string kernel_type =
      op_def_.type + "/" + kRecordAlias + "/" + std::to_string(static_cast<int>(kRecordTarget)) +
      "/" + std::to_string(static_cast<int>(kRecordPrecision)) + "/" +
      std::to_string(static_cast<int>(kRecordLayout));
  for (std::unique_ptr<KernelBase>& k :
       op_->CreateKernels({Place(kRecordTarget, kRecordPrecision, kRecordLayout)}, kernel_type)) {
    if (k->alias() == kRecordAlias) kernel_ = std::move(k);
  }
  CHECK(kernel_) << "no recording kernel for " << op_def_.type;
  return kernel_.get();
}

TensorZent* OpHarness::tensor(const std::string& name) const {
  TensorZent* t = scope_.FindMutableTensor(name);
  CHECK(t) << "no tensor " << name << " in the harness scope";
  return t;
}

void RunOpCase(const OpCase& c) {
  OpHarness h(c.op);
  for (const TensorSpec& t : c.tensors) h.AddTensor(t);
  // The result is ignored, so a false return still goes on to CheckShape; ExpectOpCase asserts it
  // for rows without a fatal text.
  h.Attach();
  if (h.CheckShape()) h.InferShape();
}

void ExpectOpCase(const OpCase& c) {
  SCOPED_TRACE(c.label);
  // The first expectation set decides: fatal, then soft_lines, then outputs. A row with soft_lines
  // never reaches InferShape, so its outputs would go unchecked.
  if (!c.fatal.empty()) {
    EXPECT_DEATH(RunOpCase(c), LiteralPattern(c.fatal));
    return;
  }
  OpHarness h(c.op);
  for (const TensorSpec& t : c.tensors) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const bool ok = h.CheckShape();
  if (!c.soft_lines.empty()) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(h.check_lines(), c.soft_lines);
    for (const std::string& line : h.check_log()) {
      EXPECT_EQ(line.rfind("[I ", 0), 0u) << line;
      // "file CheckShape:line", or "...file:line CheckShape" for a long path.
      EXPECT_TRUE(line.find(" CheckShape:") != std::string::npos ||
                  line.find(" CheckShape]") != std::string::npos)
          << line;
    }
    return;
  }
  // A passing CheckShape may have logged nothing, hence the guard on front(); the next check
  // demands that it logged nothing.
  ASSERT_TRUE(ok) << (h.check_lines().empty() ? "" : h.check_lines().front());
  EXPECT_TRUE(h.check_lines().empty());
  h.InferShape();
  for (const ShapeSpec& s : c.outputs) {
    EXPECT_EQ(h.dims(s.name), DDim(s.dims)) << s.name << " is " << h.dims(s.name).ToString();
    EXPECT_EQ(h.lod(s.name), s.lod) << s.name;
  }
}

// Puts a backslash before each special character: "param_.x error" becomes "param_\.x error",
// where the dot no longer matches any character.
std::string LiteralPattern(const std::string& text) {
  static const char kSpecial[] = "\\^$.|?*+()[]{}";
  std::string out;
  for (char ch : text) {
    if (std::strchr(kSpecial, ch) != nullptr) out.push_back('\\');
    out.push_back(ch);
  }
  return out;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
