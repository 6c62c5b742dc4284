// OpDescView: one operator of a block. Inputs, outputs and attributes are
// found by binary search over the stored, key-sorted vectors.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/model/base/op_desc.h"
#include "model_parser/flatbuffers/framework_generated.h"
#include "model_parser/flatbuffers/vector_view.h"

namespace morvik {
namespace zent {
namespace fbs {

// What GetAttr<T> returns: lists come back as views into the message.
template <typename T>
struct AttrReturnType {
  using type = T;
};
template <>
struct AttrReturnType<std::vector<int32_t>> {
  using type = VectorView<int32_t>;
};
template <>
struct AttrReturnType<std::vector<float>> {
  using type = VectorView<float>;
};
template <>
struct AttrReturnType<std::vector<std::string>> {
  using type = VectorView<std::string>;
};
template <>
struct AttrReturnType<std::vector<int64_t>> {
  using type = VectorView<int64_t>;
};

class OpDescView : public OpDescAPI {
 public:
  explicit OpDescView(const proto::OpDesc* desc);

  std::string Type() const override { return desc_->type()->str(); }

  // Argument names bound to a parameter; empty when the parameter is absent.
  std::vector<std::string> Input(const std::string& param) const override {
    return Input(param.c_str());
  }
  std::vector<std::string> Input(const char* param) const;
  std::vector<std::string> InputArgumentNames() const override;
  std::vector<std::string> Output(const std::string& param) const override {
    return Output(param.c_str());
  }
  std::vector<std::string> Output(const char* param) const;
  std::vector<std::string> OutputArgumentNames() const override;

  bool ContainsInput(const std::string& param) const { return ContainsInput(param.c_str()); }
  bool ContainsInput(const char* param) const;
  bool ContainsAttr(const std::string& name) const override { return ContainsAttr(name.c_str()); }
  bool ContainsAttr(const char* name) const;
  AttrType GetAttrType(const std::string& name) const override;
  std::vector<std::string> AttrNames() const override;

  // The value slot of T, whatever the attribute's stored kind says; fatal
  // when the attribute does not exist.
  template <typename T>
  typename AttrReturnType<T>::type GetAttr(const std::string& name) const;

  // Every argument name of every input parameter, in stored order.
  std::vector<std::string> input_vars() const;
  // Argument maps are not kept in this read-only form: fatal.
  std::map<std::string, std::vector<std::string>> inputs() const;
  std::map<std::string, std::vector<std::string>> outputs() const;

  const proto::OpDesc* raw_desc() const { return desc_; }

 private:
  const proto::OpAttr* FindAttr(const char* name) const;

  const proto::OpDesc* desc_;
};

template <>
int32_t OpDescView::GetAttr<int32_t>(const std::string& name) const;
template <>
float OpDescView::GetAttr<float>(const std::string& name) const;
template <>
std::string OpDescView::GetAttr<std::string>(const std::string& name) const;
template <>
VectorView<int32_t> OpDescView::GetAttr<std::vector<int32_t>>(const std::string& name) const;
template <>
VectorView<float> OpDescView::GetAttr<std::vector<float>>(const std::string& name) const;
template <>
VectorView<std::string> OpDescView::GetAttr<std::vector<std::string>>(
    const std::string& name) const;
template <>
bool OpDescView::GetAttr<bool>(const std::string& name) const;
template <>
int64_t OpDescView::GetAttr<int64_t>(const std::string& name) const;
template <>
VectorView<int64_t> OpDescView::GetAttr<std::vector<int64_t>>(const std::string& name) const;

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
