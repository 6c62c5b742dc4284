// The dims and LoD of an operator's input variables as its shape check last
// saw them, so that the runtime checks again when they change. Tensors are
// compared by dims and LoD; tensor arrays by their length and the dims and
// LoD of every element. Variables of other kinds are not compared.
#pragma once

#include <vector>

#include "core/dim.h"
#include "core/tensor.h"
#include "core/variable.h"

namespace morvik {
namespace zent {

class OpZent;

class InputShapes {
 public:
  // Looks up, once, the variables of every input argument of the attached
  // operator in its scope; names the scope lacks are left out.
  void Watch(const OpZent& op);
  // Whether any watched variable differs from what Record saw (a variable
  // that became a tensor or an array since counts as changed). No
  // allocation.
  bool Changed() const;
  // Keeps the present dims and LoD of the watched variables.
  void Record();

 private:
  enum class Kind { kOther, kTensor, kArray };
  struct Seen {
    const Variable* var{nullptr};
    Kind kind{Kind::kOther};
    DDim dims;
    LoD lod;
    // One entry per element of a tensor array.
    std::vector<DDim> element_dims;
    std::vector<LoD> element_lods;
  };
  static Kind KindOf(const Variable& var);
  static bool Differs(const Seen& seen);

  std::vector<Seen> seen_;
};

}  // namespace zent
}  // namespace morvik
