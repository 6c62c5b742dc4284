// Views of stored parameters: one combined message, or one message per
// parameter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/base/io.h"
#include "core/model/base/param_desc.h"
#include "model_parser/flatbuffers/framework_generated.h"

namespace morvik {
namespace zent {
namespace fbs {

class ParamDescView : public ParamDescReadAPI {
 public:
  ParamDescView() = default;
  // One entry of a verified combined message.
  explicit ParamDescView(const proto::ParamDesc* desc);
  // Verifies the single-parameter message in `buf`, which must outlive the
  // view.
  explicit ParamDescView(model_parser::ParserBuffer* buf);

  std::vector<int64_t> Dim() const override;
  VarDescAPI::Type GetDataType() const override;
  // The stored name up to its first zero byte.
  std::string Name() const override;
  const void* GetData() const override;
  size_t GetDataSize() const override;

 private:
  void Init();

  const proto::ParamDesc* desc_{nullptr};
  const proto::ParamDesc_::LoDTensorDesc* tensor_desc_{nullptr};
};

class CombinedParamsDescView : public CombinedParamsDescReadAPI {
 public:
  CombinedParamsDescView() = default;
  explicit CombinedParamsDescView(model_parser::ParserBuffer&& buf) { Init(std::move(buf)); }
  CombinedParamsDescView(const CombinedParamsDescView&) = delete;
  CombinedParamsDescView& operator=(const CombinedParamsDescView&) = delete;

  void Init(model_parser::ParserBuffer&& buf);

  const ParamDescReadAPI* GetParamDesc(size_t idx) const override;
  size_t GetParamsSize() const override { return params_.size(); }

 private:
  void InitParams();

  std::vector<ParamDescView> params_;
  model_parser::ParserBuffer buf_;
  const proto::CombinedParamsDesc* desc_{nullptr};
};

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
