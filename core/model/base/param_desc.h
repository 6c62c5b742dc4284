// Read interfaces of stored parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/base/var_desc.h"

namespace morvik {
namespace zent {

// Shape and element type without the data, for code that needs no access to the stored values.
class TensorInfoReadAPI {
 public:
  virtual std::vector<int64_t> Dim() const = 0;
  virtual VarDescAPI::Type GetDataType() const = 0;
  virtual ~TensorInfoReadAPI() = default;
};

class ParamDescReadAPI : public TensorInfoReadAPI {
 public:
  virtual std::string Name() const = 0;
  // The pointer is untyped; GetDataType() tells how to interpret the elements.
  virtual const void* GetData() const = 0;
  virtual size_t GetDataSize() const = 0;
  ~ParamDescReadAPI() override = default;
};

// Parameters are reached by position only, so finding one by name means comparing Name() entry by
// entry.
class CombinedParamsDescReadAPI {
 public:
  virtual const ParamDescReadAPI* GetParamDesc(size_t idx) const = 0;
  virtual size_t GetParamsSize() const = 0;
  virtual ~CombinedParamsDescReadAPI() = default;
};

}  // namespace zent
}  // namespace morvik
