/*
 * Reads parameters in place from flatbuffers messages, leaving the tensor bytes where they are. A
 * single-parameter message is verified by its own view; entries of a combined message are covered
 * by one verification of the whole buffer. Both ways end in ParamDescView::Init, which sets up the
 * tensor description the accessors use.
 */
#include "model_parser/flatbuffers/param_desc.h"

#include <utility>

#include "model_parser/flatbuffers/traits.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace fbs {

ParamDescView::ParamDescView(const proto::ParamDesc* desc) : desc_(desc) { Init(); }

ParamDescView::ParamDescView(model_parser::ParserBuffer* buf) {
  CHECK(buf) << "The pointer in buf can not be nullptr";
  flatbuffers::Verifier verifier(static_cast<const uint8_t*>(buf->data()), buf->size());
  // Verification comes before the root is followed, since flatbuffers accessors do not check
  // offsets against the buffer's bounds.
  CHECK(verifier.VerifyBuffer<morvik::zent::fbs::proto::ParamDesc>(nullptr))
      << "Param verification failed.";
  desc_ = flatbuffers::GetRoot<proto::ParamDesc>(buf->data());
  Init();
}

void ParamDescView::Init() {
  CHECK(desc_);
  // The union's tag must be checked before its value is read as a LoDTensorDesc; another kind of
  // variable is fatal. The data vector is checked here once, because GetData and GetDataSize
  // dereference it directly.
  CHECK(desc_->variable_type() == proto::ParamDesc_::VariableDesc_LoDTensorDesc);
  tensor_desc_ = desc_->variable_as_LoDTensorDesc();
  CHECK(tensor_desc_);
  CHECK(tensor_desc_->data());
}

std::vector<int64_t> ParamDescView::Dim() const {
  const auto* dims = tensor_desc_->dims();
  CHECK(dims);
  return std::vector<int64_t>(dims->begin(), dims->end());
}

VarDescAPI::Type ParamDescView::GetDataType() const {
  return ConvertVarType(tensor_desc_->data_type());
}

std::string ParamDescView::Name() const {
  CHECK(desc_->name());
  return std::string(desc_->name()->c_str());
}

const void* ParamDescView::GetData() const { return tensor_desc_->data()->Data(); }

size_t ParamDescView::GetDataSize() const { return tensor_desc_->data()->size(); }

void CombinedParamsDescView::Init(model_parser::ParserBuffer&& buf) {
  CHECK(buf.data());
  // The buffer is taken over before parsing, because desc_ and the entries of params_ point into
  // it.
  buf_ = std::move(buf);
  InitParams();
}

void CombinedParamsDescView::InitParams() {
  flatbuffers::Verifier verifier(static_cast<const uint8_t*>(buf_.data()), buf_.size());
  CHECK(verifier.VerifyBuffer<morvik::zent::fbs::proto::CombinedParamsDesc>( nullptr))
      << "CombinedParamsDesc verification failed.";
  desc_ = flatbuffers::GetRoot<proto::CombinedParamsDesc>(buf_.data());
  CHECK(desc_);
  CHECK(desc_->params());
  const auto* params = desc_->params();
  params_.resize(params->size());
  for (size_t i = 0; i < params_.size(); ++i) {
    params_[i] = ParamDescView(params->Get(static_cast<flatbuffers::uoffset_t>(i)));
  }
}

// The pointer refers to an element of params_, so it is valid only until the next Init or the end
// of this object.
const ParamDescReadAPI* CombinedParamsDescView::GetParamDesc(size_t idx) const {
  CHECK(idx < GetParamsSize());
  return &params_[idx];
}

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
