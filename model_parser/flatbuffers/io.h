// Parameters into a scope: the per-parameter stream of layout 2, the
// combined message of layout 1, and the filling of one tensor.
#pragma once

#include "core/model/base/io.h"
#include "core/model/base/param_desc.h"
#include "core/scope.h"
#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace fbs {

// Reads the parameter stream from `reader`, which is positioned at the
// stream's version field and must outlive the deserializer.
class ParamDeserializer {
 public:
  explicit ParamDeserializer(model_parser::ByteReader* reader);
  // Creates (or overwrites) one persistable tensor variable per record.
  void ForwardRead(Scope* scope);

 private:
  void ReadHeader();

  model_parser::ByteReader* reader_;
  model_parser::ParserBuffer buf_;
};

// One tensor variable per parameter of a combined message.
void SetScopeWithCombinedParams(Scope* scope, const CombinedParamsDescReadAPI& params);

// Dims, precision, a copy of the data bytes and the persistable flag.
// Negative extents, and data smaller than the dims need, are fatal.
void FillTensor(TensorZent* tensor, const ParamDescReadAPI& param);

}  // namespace fbs
}  // namespace zent
}  // namespace morvik
