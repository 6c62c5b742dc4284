// One-operator models that name their kernel, for the model tests of
// kernels of every element type. A case lists the operator's inputs (fed,
// or stored as parameters) and the outputs a plain reference in the test
// computed; the runner writes the model with the tooling (the operator
// named by the kernel-type attribute, so that exactly that kernel runs),
// runs it through the predictor and compares every output: its dims, its
// element type, its LoD when the case gives one, and its values (exactly,
// or within a relative tolerance).
//
//   test::KernelCase c{"cumsum", "int32", Place(kHost, kFloat, kAny)};
//   c.In("X", mw::var_type::kInt32, {2, 3}, {1, 2, 3, 4, 5, 6})
//       .Out("Out", mw::var_type::kInt32, {2, 3}, {1, 3, 6, 4, 9, 15});
//   c.attrs = [](mw::OpDef& op) { op.SetInt("axis", 1); };
//   test::ExpectKernelCase(c);
//
// Values are held as doubles, which hold every float and every integer of
// magnitude below 2^53 exactly. Operands naming the same argument form its
// list, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/morvik_place.h"
#include "core/dim.h"
#include "core/tensor.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace test {

struct Operand {
  std::string param;  // the operator's argument ("X", "Index", ...)
  int32_t type;       // stored variable type (model_writer::var_type)
  std::vector<int64_t> dims;
  std::vector<double> values;
  LoD lod;              // fed; for an output, checked when not empty
  bool stored = false;  // a parameter of the container instead of a feed
};

struct KernelCase {
  KernelCase(std::string op_type, std::string alias, Place place)
      : op_type(std::move(op_type)), alias(std::move(alias)), place(place) {}

  KernelCase& In(const std::string& param, int32_t type, std::vector<int64_t> dims,
                 std::vector<double> values, LoD lod = {});
  // A stored input (a persistable parameter).
  KernelCase& Stored(const std::string& param, int32_t type, std::vector<int64_t> dims,
                     std::vector<double> values);
  KernelCase& Out(const std::string& param, int32_t type, std::vector<int64_t> dims,
                  std::vector<double> values, LoD lod = {});

  std::string op_type;
  std::string alias;
  Place place;
  std::vector<Operand> inputs;
  std::vector<Operand> outputs;
  std::function<void(model_writer::OpDef&)> attrs;  // may be null
  double tol = 0;                                   // relative; 0: exact
};

// "op_type alias target/precision/layout".
std::string CaseName(const KernelCase& c);

// The model bytes: fed inputs in order as feed columns, stored ones as
// parameters, outputs fetched in order.
std::string KernelCaseModel(const KernelCase& c);

// Writes `values` into `t` as elements of the var type.
void WriteValues(int32_t type, const std::vector<int64_t>& dims, const std::vector<double>& values,
                 TensorZent* t);
// The tensor's elements, of whatever element type, as doubles.
std::vector<double> ValuesOf(const TensorZent* t);
// The element type a stored variable type holds.
PrecisionType PrecisionOf(int32_t type);

// Short names of the stored variable types, and the `wide` factors of
// IntValues, for the cases' tables (`using namespace test::elements;`).
namespace elements {
constexpr int32_t kF32 = model_writer::var_type::kFP32, kI64 = model_writer::var_type::kInt64,
                  kI32 = model_writer::var_type::kInt32, kI16 = model_writer::var_type::kInt16,
                  kI8 = model_writer::var_type::kInt8, kBool = model_writer::var_type::kBool;
constexpr double k2p35 = 34359738368.0, k2p16 = 65536.0, k2p8 = 256.0;
}  // namespace elements

// n integers drawn from [lo, hi], as doubles; with `wide` each r becomes
// r * wide - r, whose order and sums a narrower element type would not keep
// (wide 2^35 for int64, 2^16 for int32, 2^8 for int16: WideFor).
std::vector<double> IntValues(size_t n, uint32_t seed, int lo, int hi, double wide = 0);
// The `wide` of IntValues for a stored variable type; 0 for the others.
double WideFor(int32_t type);

// Builds the predictor on the case's model (at 2 threads), feeds it, runs it
// `runs` times and checks every output after each run: a kernel that keeps
// what its first run left shows on the second.
void ExpectKernelCase(const KernelCase& c, int runs = 2);

}  // namespace test
}  // namespace zent
}  // namespace morvik
