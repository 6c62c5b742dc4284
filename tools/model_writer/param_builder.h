// Parameters for tests: typed values become ParamDesc messages, one per
// parameter or one combined message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace model_writer {

struct ParamSpec {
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

// The bytes of `values` with the matching stored element code.
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<float>& values);
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<int8_t>& values);
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<uint8_t>& values);
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<int16_t>& values);
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<int32_t>& values);
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<int64_t>& values);
// One byte per element, 0 or 1.
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<bool>& values);
// Any element code with raw bytes (fp16, odd codes, short data).
ParamSpec MakeRawParam(const std::string& name, std::vector<int64_t> dims, int32_t data_type,
                       std::string bytes);

// One ParamDesc message.
std::string SerializeParam(const ParamSpec& param);
// One CombinedParamsDesc message; `omit_params` leaves its vector out.
std::string SerializeCombinedParams(const std::vector<ParamSpec>& params,
                                    bool omit_params = false);

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
