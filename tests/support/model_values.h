// Small pieces of the model tests that make and read values: a
// fill_constant operator added to a block, the container of a program
// without parameters, and a fetched tensor's elements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace test {

// A fill_constant writing `value` as `dtype` into `out`, of dims `shape`.
inline void AddFillConstant(model_writer::BlockDef& b, const std::string& out, int32_t dtype,
                            std::vector<int32_t> shape, float value) {
  b.AddOp("fill_constant")
      .Output("Out", {out})
      .SetInt("dtype", dtype)
      .SetInts("shape", shape)
      .SetFloat("value", value)
      .SetBool("force_cpu", false);
}

// The container (meta version 2) of a program that needs no parameters.
inline std::string ProgramBytes(const model_writer::ProgramBuilder& prog) {
  model_writer::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The tensor's elements as T.
template <typename T>
std::vector<T> Elements(const TensorZent* t) {
  return std::vector<T>(t->data<T>(), t->data<T>() + t->numel());
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
