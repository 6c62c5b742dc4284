#include "tools/model_writer/param_builder.h"

#include <utility>

#include "model_parser/flatbuffers/framework_generated.h"
#include "tools/model_writer/program_builder.h"
#include "tools/model_writer/table_writer.h"

namespace morvik {
namespace zent {
namespace model_writer {

namespace proto = ::morvik::zent::fbs::proto;

namespace {

template <typename T>
ParamSpec FromValues(const std::string& name, std::vector<int64_t> dims, int32_t data_type,
                     const std::vector<T>& values) {
  return MakeRawParam(name, std::move(dims), data_type,
                      std::string(reinterpret_cast<const char*>(values.data()),
                                  values.size() * sizeof(T)));
}

flatbuffers::Offset<proto::ParamDesc> WriteParam(flatbuffers::FlatBufferBuilder* fbb,
                                                 const ParamSpec& p) {
  auto name = p.omit_name ? 0 : fbb->CreateString(p.name);
  flatbuffers::Offset<void> variable = 0;
  if (!p.omit_variable) {
    auto lod = OptionalVector(fbb, p.lod);
    auto dims = OptionalVector(fbb, p.dims);
    flatbuffers::Offset<flatbuffers::Vector<uint8_t>> data = 0;
    if (p.data) {
      data = fbb->CreateVector(reinterpret_cast<const uint8_t*>(p.data->data()), p.data->size());
    }
    TableWriter t(fbb);
    t.Scalar(proto::ParamDesc_::LoDTensorDesc::VT_LOD_LEVEL, p.lod_level);
    t.Offset(proto::ParamDesc_::LoDTensorDesc::VT_LOD, lod);
    t.Offset(proto::ParamDesc_::LoDTensorDesc::VT_DIMS, dims);
    t.Scalar(proto::ParamDesc_::LoDTensorDesc::VT_DATA_TYPE, p.data_type);
    t.Offset(proto::ParamDesc_::LoDTensorDesc::VT_DATA, data);
    variable = t.Finish<proto::ParamDesc_::LoDTensorDesc>().Union();
  }
  TableWriter t(fbb);
  t.Offset(proto::ParamDesc::VT_NAME, name);
  t.Scalar<uint8_t>(proto::ParamDesc::VT_VARIABLE_TYPE, p.variable_type);
  t.Offset(proto::ParamDesc::VT_VARIABLE, variable);
  return t.Finish<proto::ParamDesc>();
}

}  // namespace

ParamSpec MakeRawParam(const std::string& name, std::vector<int64_t> dims, int32_t data_type,
                       std::string bytes) {
  ParamSpec p;
  p.name = name;
  p.dims = std::move(dims);
  p.data_type = data_type;
  p.data = std::move(bytes);
  return p;
}

ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<float>& values) {
  return FromValues(name, std::move(dims), var_type::kFP32, values);
}
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<int8_t>& values) {
  return FromValues(name, std::move(dims), var_type::kInt8, values);
}
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<uint8_t>& values) {
  return FromValues(name, std::move(dims), var_type::kUInt8, values);
}
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<int16_t>& values) {
  return FromValues(name, std::move(dims), var_type::kInt16, values);
}
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<int32_t>& values) {
  return FromValues(name, std::move(dims), var_type::kInt32, values);
}
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<int64_t>& values) {
  return FromValues(name, std::move(dims), var_type::kInt64, values);
}
ParamSpec MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<bool>& values) {
  std::string bytes;
  for (bool v : values) bytes.push_back(v ? 1 : 0);
  return MakeRawParam(name, std::move(dims), var_type::kBool, std::move(bytes));
}

std::string SerializeParam(const ParamSpec& param) {
  flatbuffers::FlatBufferBuilder fbb;
  return FinishMessage(&fbb, WriteParam(&fbb, param));
}

std::string SerializeCombinedParams(const std::vector<ParamSpec>& params, bool omit_params) {
  flatbuffers::FlatBufferBuilder fbb;
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<proto::ParamDesc>>> vec = 0;
  if (!omit_params) {
    std::vector<flatbuffers::Offset<proto::ParamDesc>> offsets;
    for (const ParamSpec& p : params) offsets.push_back(WriteParam(&fbb, p));
    vec = fbb.CreateVector(offsets);
  }
  TableWriter t(&fbb);
  t.Offset(proto::CombinedParamsDesc::VT_PARAMS, vec);
  return FinishMessage(&fbb, t.Finish<proto::CombinedParamsDesc>());
}

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
