/*
 * Turns the bytes of a model container into a ModelDef and, through ToBytes, back into bytes.
 * DecodeModel walks the container with a Reader, verifies each embedded flatbuffer message before
 * following its offsets, then hands the program to DecodeProgram and the parameters to
 * DecodeParam. These copy the fields into the writer's own structures, so the result does not
 * point into the input. In attributes and variable descriptions an absent field stays distinct
 * from one stored with its default value.
 */
#include "tests/fuzz/model_decoder.h"

#include <cstring>

#include "model_parser/flatbuffers/framework_generated.h"

namespace morvik {
namespace zent {
namespace fuzz {

namespace mw = model_writer;
namespace proto = fbs::proto;

namespace {

// Forward cursor over bytes it does not own; the buffer must outlive it. pos_ never exceeds size_,
// and a failed read moves nothing.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  template <typename T>
  bool Value(T* out) {
    // Comparing with the remaining length cannot wrap, because pos_ <= size_. With 3 bytes left, a
    // uint32_t read fails and a uint16_t read leaves 1.
    if (size_ - pos_ < sizeof(T)) return false;
    // memcpy because the fields sit at arbitrary offsets, where a cast pointer could be
    // misaligned. The value is taken in the host's byte order.
    std::memcpy(out, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool Bytes(uint64_t n, std::string* out) {
    // n may come straight from the input. Testing it before assign keeps a huge length from
    // causing a huge allocation, and pos_ + n is not formed, as it could overflow.
    if (size_ - pos_ < n) return false;
    out->assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == size_; }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A null vector gives an empty result, so callers that must tell absent from empty test the
// pointer first.
std::vector<std::string> Strings(const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* v) {
  std::vector<std::string> out;
  if (v != nullptr) {
    for (const flatbuffers::String* s : *v) out.push_back(s->str());
  }
  return out;
}

// S is the element type as stored and T the one the writer uses, so a bool list stored as bytes
// turns each nonzero byte into true.
template <typename T, typename S>
std::vector<T> Values(const flatbuffers::Vector<S>* v) {
  std::vector<T> out;
  if (v != nullptr) {
    for (S x : *v) out.push_back(static_cast<T>(x));
  }
  return out;
}

// A scalar accessor returns the schema default when the field is missing, which hides the absence.
// The vtable slot shows it: offset 0 means not stored, and out is then left untouched.
template <typename T, typename Getter>
void Optional(const flatbuffers::Table* table, flatbuffers::voffset_t slot, Getter get,
              std::optional<T>* out) {
  if (table->GetOptionalFieldOffset(slot) != 0) *out = get();
}

mw::AttrDef DecodeAttr(const proto::OpAttr* a) {
  mw::AttrDef d;
  d.name = a->name()->str();
  const auto* t = reinterpret_cast<const flatbuffers::Table*>(a);
  Optional<int32_t>(t, proto::OpAttr::VT_TYPE, [&] { return a->type(); }, &d.type);
  Optional<int32_t>(t, proto::OpAttr::VT_INT32_VALUE, [&] { return a->int32_value(); },
                    &d.int32_value);
  Optional<float>(t, proto::OpAttr::VT_FLOAT_VALUE, [&] { return a->float_value(); },
                  &d.float_value);
  // Strings and vectors need no slot lookup, since their accessors return null when absent.
  if (a->string_value() != nullptr) d.string_value = a->string_value()->str();
  if (a->int32_list() != nullptr) d.int32_list = Values<int32_t>(a->int32_list());
  if (a->float_list() != nullptr) d.float_list = Values<float>(a->float_list());
  if (a->string_list() != nullptr) d.string_list = Strings(a->string_list());
  Optional<bool>(t, proto::OpAttr::VT_BOOL_VALUE, [&] { return a->bool_value(); }, &d.bool_value);
  if (a->bool_list() != nullptr) d.bool_list = Values<bool>(a->bool_list());
  Optional<int32_t>(t, proto::OpAttr::VT_BLOCK_INDEX, [&] { return a->block_index(); },
                    &d.block_index);
  Optional<int64_t>(t, proto::OpAttr::VT_INT64_VALUE, [&] { return a->int64_value(); },
                    &d.int64_value);
  if (a->block_index_list() != nullptr) d.block_index_list = Values<int32_t>(a->block_index_list());
  if (a->int64_list() != nullptr) d.int64_list = Values<int64_t>(a->int64_list());
  return d;
}

std::vector<mw::OpVarDef> DecodeOpVars(
    const flatbuffers::Vector<flatbuffers::Offset<proto::OpVar>>* vars) {
  std::vector<mw::OpVarDef> out;
  if (vars == nullptr) return out;
  for (const proto::OpVar* v : *vars) {
    mw::OpVarDef d;
    d.parameter = v->parameter()->str();
    // Set only when stored, so an argument list that is missing and one that is empty stay
    // different.
    if (v->arguments() != nullptr) d.arguments = Strings(v->arguments());
    out.push_back(std::move(d));
  }
  return out;
}

void DecodeVar(const proto::VarDesc* v, mw::VarDef* d) {
  d->name = v->name()->str();
  const proto::VarTypeDesc* type = v->type();
  // A slot number has meaning only within its own table type, so the type, tensor, LoD and
  // variable tables each get their own cast below.
  const auto* t = reinterpret_cast<const flatbuffers::Table*>(type);
  // Optional does not write when the field is absent, so any initial kind must be cleared first.
  d->kind.reset();
  Optional<int32_t>(t, proto::VarTypeDesc::VT_TYPE, [&] { return type->type(); }, &d->kind);
  d->has_tensor_desc = type->lod_tensor() != nullptr;
  if (d->has_tensor_desc) {
    const proto::VarTypeDesc_::TensorDesc* td = type->lod_tensor()->tensor();
    const auto* tt = reinterpret_cast<const flatbuffers::Table*>(td);
    Optional<int32_t>(tt, proto::VarTypeDesc_::TensorDesc::VT_DATA_TYPE,
                      [&] { return td->data_type(); }, &d->data_type);
    if (td->dims() != nullptr) d->dims = Values<int64_t>(td->dims());
    const auto* lt = reinterpret_cast<const flatbuffers::Table*>(type->lod_tensor());
    Optional<int32_t>(lt, proto::VarTypeDesc_::LoDTensorDesc::VT_LOD_LEVEL,
                      [&] { return type->lod_tensor()->lod_level(); }, &d->lod_level);
  }
  const auto* vt = reinterpret_cast<const flatbuffers::Table*>(v);
  Optional<bool>(vt, proto::VarDesc::VT_PERSISTABLE, [&] { return v->persistable(); },
                 &d->persistable);
}

bool DecodeProgram(const std::string& message, mw::ProgramBuilder* program) {
  // The accessors follow offsets without checking them, so nothing may be read from the message
  // until the verifier has accepted it.
  flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(message.data()), message.size());
  if (!verifier.VerifyBuffer<proto::ProgramDesc>(nullptr)) return false;
  const proto::ProgramDesc* desc = proto::GetProgramDesc(message.data());
  // A missing version is passed on as missing, not as version 0.
  if (desc->version() == nullptr) {
    program->RemoveVersion();
  } else {
    program->SetVersion(desc->version()->version());
  }
  if (desc->op_version_map() != nullptr && desc->op_version_map()->pairs() != nullptr) {
    for (const proto::OpVersionPair* p : *desc->op_version_map()->pairs()) {
      program->AddOpVersion(p->op_type()->str(), p->op_version()->version());
    }
  }
  // A program without blocks is accepted and leaves the builder with no block added here.
  if (desc->blocks() == nullptr) return true;
  for (const proto::BlockDesc* blk : *desc->blocks()) {
    mw::BlockDef& b = program->AddBlock(blk->parent_idx());
    // The stored index is kept even if it differs from the block's position.
    b.idx = blk->idx();
    b.forward_block_idx = blk->forward_block_idx();
    if (blk->vars() != nullptr) {
      for (const proto::VarDesc* v : *blk->vars()) {
        b.vars.emplace_back();
        DecodeVar(v, &b.vars.back());
      }
    }
    // The variables are already decoded here; only the operator loop is skipped.
    if (blk->ops() == nullptr) continue;
    for (const proto::OpDesc* o : *blk->ops()) {
      mw::OpDef& op = b.AddOp(o->type()->str());
      op.sorted = false;  // keep the stored order
      op.inputs = DecodeOpVars(o->inputs());
      op.outputs = DecodeOpVars(o->outputs());
      if (o->attrs() != nullptr) {
        for (const proto::OpAttr* a : *o->attrs()) op.attrs.push_back(DecodeAttr(a));
      }
    }
  }
  return true;
}

bool DecodeParam(const proto::ParamDesc* p, mw::ParamDef* d) {
  d->name = p->name()->str();
  d->variable_type = static_cast<uint8_t>(p->variable_type());
  // This union accessor returns null when the variable holds another type or none. The parameter
  // is then kept with its name and type tag, marked as having no variable.
  const proto::ParamDesc_::LoDTensorDesc* t = p->variable_as_LoDTensorDesc();
  if (t == nullptr) {
    d->omit_variable = true;
    return true;
  }
  if (t->dims() != nullptr) d->dims = Values<int64_t>(t->dims());
  d->data_type = t->data_type();
  if (t->data() != nullptr) {
    // The explicit length keeps zero bytes inside the tensor data.
    d->data = std::string(reinterpret_cast<const char*>(t->data()->data()), t->data()->size());
  }
  d->lod_level = t->lod_level();
  if (t->lod() != nullptr) d->lod = Values<int64_t>(t->lod());
  return true;
}

}  // namespace

std::string ModelDef::ToBytes() const {
  mw::ContainerWriter writer(meta_version);
  // The container has a fixed field of 16 bytes for this string, which DecodeModel reads back, so
  // a longer one is cut.
  writer.set_converter_version(converter_version.substr(0, 16));
  writer.set_program(program);
  for (const mw::ParamDef& p : params) writer.AddParam(p);
  return writer.ToBytes();
}

// Fills the model as it reads: blocks and parameters are appended, so pass a fresh ModelDef and
// ignore its content when the result is false.
bool DecodeModel(const uint8_t* data, size_t size, ModelDef* model) {
  Reader r(data, size);
  uint64_t program_size = 0;
  std::string program;
  // The || chain fixes the read order: 2 bytes of version, 16 of converter version, 8 of program
  // size, then the program. The first short read stops it.
  if (!r.Value(&model->meta_version) || !r.Bytes(16, &model->converter_version) ||
      !r.Value(&program_size) || !r.Bytes(program_size, &program)) {
    return false;
  }
  // Drops the padding from the first zero byte on, so 5 characters followed by 11 zeros become a
  // string of length 5.
  model->converter_version = model->converter_version.c_str();
  if (!DecodeProgram(program, &model->program)) return false;

  if (model->meta_version == 1) {
    // In layout 1 everything after the program is a single message holding all parameters.
    const std::string combined = r.Rest();
    flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(combined.data()),
                                   combined.size());
    if (!verifier.VerifyBuffer<proto::CombinedParamsDesc>(nullptr)) return false;
    const auto* params = flatbuffers::GetRoot<proto::CombinedParamsDesc>(combined.data());
    if (params->params() != nullptr) {
      for (const proto::ParamDesc* p : *params->params()) {
        model->params.emplace_back();
        DecodeParam(p, &model->params.back());
      }
    }
    return true;
  }
  if (model->meta_version != 2) return false;
  uint16_t params_version, header_size, info_size, record_count;
  uint32_t read_buffer_size;
  std::string skipped;
  // info_size counts the 2 bytes of record_count and 4 of read_buffer_size, hence the minimum of
  // 6. A value of 10 means 4 further bytes to skip.
  if (!r.Value(&params_version) || !r.Value(&header_size) || !r.Bytes(header_size, &skipped) ||
      !r.Value(&info_size) || info_size < 6 || !r.Value(&record_count) ||
      !r.Value(&read_buffer_size) || !r.Bytes(info_size - 6, &skipped)) {
    return false;
  }
  for (uint16_t i = 0; i < record_count; ++i) {
    uint32_t total, offset;
    std::string message;
    // total counts the bytes after itself, and offset runs from its own field to the message. With
    // total 40 and offset 16, 12 bytes are skipped and 24 read: 4 + 12 + 24 = 40. The two bounds
    // on offset keep both subtractions from wrapping.
    if (!r.Value(&total) || !r.Value(&offset) || offset < 4 || offset > total ||
        !r.Bytes(offset - 4, &skipped) || !r.Bytes(total - offset, &message)) {
      return false;
    }
    flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(message.data()),
                                   message.size());
    if (!verifier.VerifyBuffer<proto::ParamDesc>(nullptr)) return false;
    model->params.emplace_back();
    DecodeParam(flatbuffers::GetRoot<proto::ParamDesc>(message.data()), &model->params.back());
  }
  // Bytes left after the last record make the container malformed.
  return r.AtEnd();
}

}  // namespace fuzz
}  // namespace zent
}  // namespace morvik
