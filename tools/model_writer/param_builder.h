// Parameters for tests: typed values become ParamDesc messages, one per
// parameter or one combined message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/model_writer/program_builder.h"

namespace morvik {
namespace zent {
namespace model_writer {

struct ParamDef {
  std::string name;
  bool omit_name = false;  // a required field
  std::optional<std::vector<int64_t>> dims;
  std::optional<int32_t> data_type;  // stored variable-type code
  std::optional<std::string> data;   // raw element bytes
  std::optional<int32_t> lod_level;
  std::optional<std::vector<int64_t>> lod;
  // Union type of ParamDesc.variable (1: LoD tensor) and whether its value
  // table is written.
  uint8_t variable_type = 1;
  bool omit_variable = false;
};

// Stored element code of a value type.
template <typename T>
struct StoredElementType;
#define MORVIK_STORED_ELEMENT_TYPE(T, CODE)         \
  template <>                                      \
  struct StoredElementType<T> {                    \
    static constexpr int32_t value = var_type::CODE; \
  };
MORVIK_STORED_ELEMENT_TYPE(float, kFP32)
MORVIK_STORED_ELEMENT_TYPE(int16_t, kInt16)
MORVIK_STORED_ELEMENT_TYPE(int32_t, kInt32)
MORVIK_STORED_ELEMENT_TYPE(int64_t, kInt64)
MORVIK_STORED_ELEMENT_TYPE(uint8_t, kUInt8)
MORVIK_STORED_ELEMENT_TYPE(int8_t, kInt8)
#undef MORVIK_STORED_ELEMENT_TYPE

// Any element code with raw bytes (fp16, odd codes, short data).
ParamDef MakeRawParam(const std::string& name, std::vector<int64_t> dims, int32_t data_type,
                       std::string bytes);

// The bytes of `values` (float, int8, uint8, int16, int32, int64) with the
// matching stored element code.
template <typename T>
ParamDef MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<T>& values) {
  return MakeRawParam(name, std::move(dims), StoredElementType<T>::value,
                      std::string(reinterpret_cast<const char*>(values.data()),
                                  values.size() * sizeof(T)));
}
// One byte per element, 0 or 1.
ParamDef MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<bool>& values);

// One ParamDesc message.
std::string SerializeParam(const ParamDef& param);
// One CombinedParamsDesc message; `omit_params` leaves its vector out.
std::string SerializeCombinedParams(const std::vector<ParamDef>& params,
                                    bool omit_params = false);

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
