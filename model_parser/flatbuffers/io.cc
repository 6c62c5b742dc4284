/*
 * Copies stored parameters into tensor variables of a scope, from either a record stream or a
 * combined message. Both routes end in FillTensor, which compares the stored byte count with the
 * dims before it copies. The stream has to be read strictly in order: the constructor consumes the
 * header, then ForwardRead consumes the params info and the records. Each piece read goes through
 * the same member buffer and replaces the one before.
 */
#include "model_parser/flatbuffers/io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/base/traits.h"
#include "model_parser/flatbuffers/param_desc.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace fbs {

ParamDeserializer::ParamDeserializer(model_parser::ByteReader* reader) : reader_(reader) {
  CHECK(reader_) << "A valid reader should be passed in the ctor of param deserializer.";
  ReadHeader();
}

void ParamDeserializer::ReadHeader() {
  const uint16_t version = model_parser::ReadValue<uint16_t>(reader_);
  CHECK_EQ(version, 0U) << "File format error: The version of params must be zero.";
  const uint16_t header_size = model_parser::ReadValue<uint16_t>(reader_);
  // The header's bytes are not interpreted; reading them moves the reader on to the params info.
  model_parser::ReadMessage(reader_, &buf_, header_size);
}

void ParamDeserializer::ForwardRead(Scope* scope) {
  CHECK(scope) << "The pointer of scope is nullptr";
  const uint16_t info_size = model_parser::ReadValue<uint16_t>(reader_);
  // Six bytes are the 2-byte record count at offset 0 plus the 4-byte buffer size at offset 2. A
  // longer info block is accepted and its extra bytes are ignored.
  CHECK_GE(info_size, 6U) << "File format error: the params info must hold the record count "
                             "and the read-buffer size.";
  model_parser::ReadMessage(reader_, &buf_, info_size);
  const char* info = static_cast<const char*>(buf_.data());
  uint16_t count;
  uint32_t buffer_size;
  // Both fields are copied out before buf_ is resized, because info points into it. memcpy also
  // avoids an unaligned read: buffer_size starts at offset 2.
  std::memcpy(&count, info, sizeof(count));
  std::memcpy(&buffer_size, info + 2, sizeof(buffer_size));
  // Pre-sizing only: no record can need more than what is left to read.
  buf_.ResetLazy(std::min<size_t>(buffer_size, reader_->remaining()));

  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t total = model_parser::ReadValue<uint32_t>(reader_);
    const uint32_t offset = model_parser::ReadValue<uint32_t>(reader_);
    // Both total and offset count from just after the total field, so offset includes its own 4
    // bytes. With total 100 and offset 12, 8 bytes are skipped and an 88-byte message follows.
    // These two checks keep the unsigned subtractions below from wrapping.
    CHECK_GE(offset, 4U) << "File format error: param record " << i
                         << " places its message inside its own size fields.";
    CHECK_GE(total, offset) << "File format error: param record " << i
                            << " is shorter than the offset of its message.";
    model_parser::ReadMessage(reader_, &buf_, offset - 4);
    model_parser::ReadMessage(reader_, &buf_, total - offset);
    // The view points into buf_, so the tensor must be filled before the next record is read over
    // it.
    ParamDescView param(&buf_);
    const std::string name = param.Name();
    FillTensor(scope->Var(name)->GetMutable<TensorZent>(), param);
  }
}

void SetScopeWithCombinedParams(Scope* scope, const CombinedParamsDescReadAPI& params) {
  CHECK(scope);
  for (size_t i = 0; i < params.GetParamsSize(); ++i) {
    const ParamDescReadAPI* param = params.GetParamDesc(i);
    CHECK(param);
    TensorZent* tensor = scope->Var(param->Name())->GetMutable<TensorZent>();
    CHECK(tensor);
    FillTensor(tensor, *param);
  }
}

void FillTensor(TensorZent* tensor, const ParamDescReadAPI& param) {
  CHECK(tensor);
  const std::vector<int64_t> dims = param.Dim();
  for (int64_t extent : dims) {
    CHECK_GE(extent, 0) << "Parameter " << param.Name() << " has a negative extent.";
  }
  tensor->Resize(dims);
  tensor->set_precision(ConvertPrecisionType(param.GetDataType()));
  const size_t data_size = param.GetDataSize();
  size_t needed = 0;
  // For dims {2, 3} and 4-byte elements, needed is 6 * 4 = 24, and data_size must then be 24 too.
  CHECK(!__builtin_mul_overflow(static_cast<uint64_t>(tensor->numel()),
                                PrecisionSize(tensor->precision()), &needed))
      << "The dims of parameter " << param.Name() << " overflow its byte count.";
  // Exact: more bytes than the dims need is as wrong as fewer (the element
  // type or the dims are not what was written). A precision of unknown
  // width carries its bytes through.
  if (PrecisionSize(tensor->precision()) != 0) {
    CHECK_EQ(data_size, needed) << "Parameter " << param.Name() << " holds " << data_size
                                << " data bytes where its dims " << tensor->dims() << " need "
                                << needed << ".";
  }
  void* dst = tensor->mutable_data(data_size);
  CHECK(dst);
  CHECK(param.GetData());
  std::memcpy(dst, param.GetData(), data_size);
  tensor->set_persistable(true);
}

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
