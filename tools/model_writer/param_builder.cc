/*
 * Turns parameter descriptions into FlatBuffers bytes: the Make functions fill a ParamDef,
 * WriteParam lays one out in a builder, and the Serialize functions own that builder and finish it
 * with either a single parameter or a combined list as root. Strings, vectors and inner tables are
 * created before the table that refers to them, because FlatBuffers can't nest their construction.
 */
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

flatbuffers::Offset<proto::ParamDesc> WriteParam(flatbuffers::FlatBufferBuilder* fbb,
                                                 const ParamDef& p) {
  auto name = p.omit_name ? 0 : fbb->CreateString(p.name);
  flatbuffers::Offset<void> variable = 0;
  if (!p.omit_variable) {
    auto lod = OptionalVector(fbb, p.lod);
    auto dims = OptionalVector(fbb, p.dims);
    flatbuffers::Offset<flatbuffers::Vector<uint8_t>> data = 0;
    // An engaged but empty string still writes a zero-length vector; only an unset one leaves the
    // field out.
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
  // Written even with omit_variable, so a union type without its value can be built.
  t.Scalar<uint8_t>(proto::ParamDesc::VT_VARIABLE_TYPE, p.variable_type);
  t.Offset(proto::ParamDesc::VT_VARIABLE, variable);
  return t.Finish<proto::ParamDesc>();
}

}  // namespace

ParamDef MakeRawParam(const std::string& name, std::vector<int64_t> dims, int32_t data_type,
                       std::string bytes) {
  ParamDef p;
  p.name = name;
  p.dims = std::move(dims);
  p.data_type = data_type;
  p.data = std::move(bytes);
  return p;
}

ParamDef MakeParam(const std::string& name, std::vector<int64_t> dims,
                    const std::vector<bool>& values) {
  std::string bytes;
  // std::vector<bool> is bit-packed and has no data(), so the byte-copying template can't serve
  // it; {true, false} becomes the bytes 1, 0.
  for (bool v : values) bytes.push_back(v ? 1 : 0);
  return MakeRawParam(name, std::move(dims), var_type::kBool, std::move(bytes));
}

std::string SerializeParam(const ParamDef& param) {
  flatbuffers::FlatBufferBuilder fbb;
  return FinishMessage(&fbb, WriteParam(&fbb, param));
}

std::string SerializeCombinedParams(const std::vector<ParamDef>& params, bool omit_params) {
  flatbuffers::FlatBufferBuilder fbb;
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<proto::ParamDesc>>> vec = 0;
  if (!omit_params) {
    std::vector<flatbuffers::Offset<proto::ParamDesc>> offsets;
    // Parameters keep the caller's order and duplicates stay. An empty list gives a present,
    // zero-length vector, unlike omit_params.
    for (const ParamDef& p : params) offsets.push_back(WriteParam(&fbb, p));
    vec = fbb.CreateVector(offsets);
  }
  TableWriter t(&fbb);
  t.Offset(proto::CombinedParamsDesc::VT_PARAMS, vec);
  return FinishMessage(&fbb, t.Finish<proto::CombinedParamsDesc>());
}

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
