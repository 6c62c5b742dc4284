/*
 * Turns a described operator case into model bytes, runs them through the predictor and compares
 * the outputs with the expected values. Operands are gathered by the chained calls; the model
 * builder names their variables by position, and the runner walks the same lists in the same
 * order, so feed and fetch columns agree without being stored. Values stay doubles until they are
 * cast to the element type, on their way into either the container or a fed tensor, and results
 * are cast back before comparison. An unlisted variable type or precision is reported as a test
 * failure.
 */
#include "tests/support/kernel_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace test {

namespace mw = model_writer;

namespace {

// Lays the elements out back to back in the host's byte order; memcpy avoids writing a T through a
// char buffer that may not be aligned for it.
template <typename T>
std::string Bytes(const std::vector<double>& values) {
  std::string bytes(values.size() * sizeof(T), '\0');
  for (size_t i = 0; i < values.size(); ++i) {
    const T v = static_cast<T>(values[i]);
    std::memcpy(&bytes[i * sizeof(T)], &v, sizeof(T));
  }
  return bytes;
}

// Bool shares the one-byte unsigned path, so stored bools should be given as 0 or 1: a 2 would be
// stored as the byte 2, while a fed 2 becomes true through the cast to bool.
std::string StoredBytes(int32_t type, const std::vector<double>& values) {
  switch (type) {
    case mw::var_type::kFP32:
      return Bytes<float>(values);
    case mw::var_type::kInt64:
      return Bytes<int64_t>(values);
    case mw::var_type::kInt32:
      return Bytes<int32_t>(values);
    case mw::var_type::kInt16:
      return Bytes<int16_t>(values);
    case mw::var_type::kInt8:
      return Bytes<int8_t>(values);
    case mw::var_type::kUInt8:
    case mw::var_type::kBool:
      return Bytes<uint8_t>(values);
    default:
      ADD_FAILURE() << "no element type for var type " << type;
      return {};
  }
}

template <typename T>
void Write(const std::vector<double>& values, TensorZent* t) {
  T* data = t->mutable_data<T>();
  for (size_t i = 0; i < values.size(); ++i) data[i] = static_cast<T>(values[i]);
}

template <typename T>
std::vector<double> Read(const TensorZent* t) {
  const T* data = t->data<T>();
  return std::vector<double>(data, data + t->numel());
}

std::string Numbered(const char* what, size_t i) { return what + std::to_string(i); }

}  // namespace

// The order of these calls matters: fed operands take feed columns in the order they were added,
// and operands with the same param join one argument list in that order.
KernelCase& KernelCase::In(const std::string& param, int32_t type, std::vector<int64_t> dims,
                           std::vector<double> values, LoD lod) {
  inputs.push_back({param, type, std::move(dims), std::move(values), std::move(lod), false});
  return *this;
}

KernelCase& KernelCase::Stored(const std::string& param, int32_t type, std::vector<int64_t> dims,
                               std::vector<double> values) {
  inputs.push_back({param, type, std::move(dims), std::move(values), {}, true});
  return *this;
}

KernelCase& KernelCase::Out(const std::string& param, int32_t type, std::vector<int64_t> dims,
                            std::vector<double> values, LoD lod) {
  outputs.push_back({param, type, std::move(dims), std::move(values), std::move(lod), false});
  return *this;
}

std::string CaseName(const KernelCase& c) {
  return c.op_type + " " + c.alias + " " + TargetToStr(c.place.target) + "/" +
         PrecisionToStr(c.place.precision) + "/" + DataLayoutToStr(c.place.layout);
}

PrecisionType PrecisionOf(int32_t type) {
  switch (type) {
    case mw::var_type::kFP32:
      return PrecisionType::kFloat;
    case mw::var_type::kInt64:
      return PrecisionType::kInt64;
    case mw::var_type::kInt32:
      return PrecisionType::kInt32;
    case mw::var_type::kInt16:
      return PrecisionType::kInt16;
    case mw::var_type::kInt8:
      return PrecisionType::kInt8;
    case mw::var_type::kUInt8:
      return PrecisionType::kUInt8;
    case mw::var_type::kBool:
      return PrecisionType::kBool;
    default:
      ADD_FAILURE() << "no element type for var type " << type;
      return PrecisionType::kUnk;
  }
}

// Resize comes first because the element count checked against the values follows from the dims.
// On a mismatch the assertion fails the test and returns before anything is written.
void WriteValues(int32_t type, const std::vector<int64_t>& dims, const std::vector<double>& values,
                 TensorZent* t) {
  t->Resize(dims);
  ASSERT_EQ(static_cast<size_t>(t->numel()), values.size()) << "values for the dims";
  switch (type) {
    case mw::var_type::kFP32:
      return Write<float>(values, t);
    case mw::var_type::kInt64:
      return Write<int64_t>(values, t);
    case mw::var_type::kInt32:
      return Write<int32_t>(values, t);
    case mw::var_type::kInt16:
      return Write<int16_t>(values, t);
    case mw::var_type::kInt8:
      return Write<int8_t>(values, t);
    case mw::var_type::kUInt8:
      return Write<uint8_t>(values, t);
    case mw::var_type::kBool:
      return Write<bool>(values, t);
    default:
      ADD_FAILURE() << "no element type for var type " << type;
  }
}

// Chooses the type by what the tensor actually holds, not by what the case expects, so a kernel
// that produced another element type is still read correctly and the mismatch shows up in the
// runner's precision check.
std::vector<double> ValuesOf(const TensorZent* t) {
  switch (t->precision()) {
    case PrecisionType::kFloat:
      return Read<float>(t);
    case PrecisionType::kInt64:
      return Read<int64_t>(t);
    case PrecisionType::kInt32:
      return Read<int32_t>(t);
    case PrecisionType::kInt16:
      return Read<int16_t>(t);
    case PrecisionType::kInt8:
      return Read<int8_t>(t);
    case PrecisionType::kUInt8:
      return Read<uint8_t>(t);
    case PrecisionType::kBool:
      return Read<bool>(t);
    default:
      ADD_FAILURE() << "no values for precision " << PrecisionToStr(t->precision());
      return {};
  }
}

std::string KernelCaseModel(const KernelCase& c) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  mw::ContainerWriter writer(2);
  mw::OpDef op;
  op.type = c.op_type;
  // Argument lists in the order the case names them.
  std::vector<std::pair<std::string, std::vector<std::string>>> ins, outs;
  // Adds var to the list already opened for param, or opens a new one. Two operands named X as in0
  // and in1 give X: [in0, in1]. The linear search keeps the arguments in first-seen order, which a
  // map would not.
  const auto append = [](std::vector<std::pair<std::string, std::vector<std::string>>>* args,
                         const std::string& param, const std::string& var) {
    for (auto& arg : *args) {
      if (arg.first == param) return arg.second.push_back(var);
    }
    args->push_back({param, {var}});
  };
  // Counts fed inputs only, while variable names count all of them: fed, stored, fed gives in0 on
  // column 0, in1 as a parameter and in2 on column 1. The runner skips stored inputs the same way.
  int32_t col = 0;
  for (size_t i = 0; i < c.inputs.size(); ++i) {
    const Operand& in = c.inputs[i];
    const std::string var = Numbered("in", i);
    b.AddTensorVar(var, in.type, in.dims, in.stored);
    if (in.stored) {
      writer.AddParam(mw::MakeRawParam(var, in.dims, in.type, StoredBytes(in.type, in.values)));
    } else {
      b.AddFeed(var, col++);
    }
    append(&ins, in.param, var);
  }
  for (size_t i = 0; i < c.outputs.size(); ++i) {
    const Operand& out = c.outputs[i];
    const std::string var = Numbered("out", i);
    b.AddTensorVar(var, out.type, out.dims);
    append(&outs, out.param, var);
  }
  mw::OpDef& added = b.AddOp(c.op_type);
  for (auto& arg : ins) added.Input(arg.first, arg.second);
  for (auto& arg : outs) added.Output(arg.first, arg.second);
  // The callback sees the operator with its arguments already set; the kernel type is written
  // after it, from the case's alias and place.
  if (c.attrs) c.attrs(added);
  added.KernelType(c.alias, c.place.target, c.place.precision, c.place.layout);
  for (size_t i = 0; i < c.outputs.size(); ++i) {
    b.AddFetch(Numbered("out", i), static_cast<int32_t>(i));
  }
  writer.set_program(prog);
  return writer.ToBytes();
}

// With wide, r becomes r * (wide - 1), computed in double so that int cannot overflow. For r = 3
// and wide 256 that is 765, whose low byte read as int8 is -3: a kernel narrowing to int8 would
// see the order reversed.
std::vector<double> IntValues(size_t n, uint32_t seed, int lo, int hi, double wide) {
  std::vector<double> v;
  for (int r : RandomInts<int>(n, seed, lo, hi)) v.push_back(wide == 0 ? r : r * wide - r);
  return v;
}

// The factor limits the range to draw from: r * (wide - 1) fits int16 for r within 128 of zero and
// int32 within 32768. For int64 the limit is the double, which stays exact for r within 262144.
double WideFor(int32_t type) {
  switch (type) {
    case mw::var_type::kInt64:
      return elements::k2p35;
    case mw::var_type::kInt32:
      return elements::k2p16;
    case mw::var_type::kInt16:
      return elements::k2p8;
    default:
      return 0;
  }
}

// The recorder is created before the predictor because the missing-kernel warning is logged while
// the predictor is being built.
void ExpectKernelCase(const KernelCase& c, int runs) {
  SCOPED_TRACE(CaseName(c));
  ScopedDevice dev;
  dev.Threads(2);
  LogRecorder log;
  DizirPredictor predictor(KernelCaseModel(c), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // Restarts at 0 for each run, so every run rewrites all the feeds and no input depends on what
    // the previous run left in its tensor.
    int col = 0;
    for (const Operand& in : c.inputs) {
      if (in.stored) continue;
      TensorZent* t = predictor.GetInput(col++);
      WriteValues(in.type, in.dims, in.values, t);
      t->set_lod(in.lod);
    }
    predictor.Run();
    for (size_t i = 0; i < c.outputs.size(); ++i) {
      const Operand& want = c.outputs[i];
      SCOPED_TRACE("output " + std::to_string(i) + " (" + want.param + ")");
      const TensorZent* out = predictor.GetOutput(static_cast<int>(i));
      EXPECT_EQ(out->dims(), DDim(want.dims));
      EXPECT_EQ(out->precision(), PrecisionOf(want.type));
      if (!want.lod.empty()) {
        EXPECT_EQ(out->lod(), want.lod);
      }
      const std::vector<double> got = ValuesOf(out);
      // Exact comparison is by double equality: an expected NaN can never match, and -0 equals +0.
      if (c.tol == 0) {
        EXPECT_EQ(got, want.values);
        continue;
      }
      // Stops here on a size mismatch, since the loop below indexes both vectors by the same k.
      ASSERT_EQ(got.size(), want.values.size());
      for (size_t k = 0; k < got.size(); ++k) {
        // The bound scales with the expected value: tol 1e-5 and an expected 200 allow 0.002. The
        // added 1e-30 leaves a sliver of room where the expected value is 0.
        EXPECT_NEAR(got[k], want.values[k], c.tol * std::fabs(want.values[k]) + 1e-30)
            << "element " << k;
      }
    }
  }
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
