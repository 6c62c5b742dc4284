/*
 * Makes one random edit to a decoded model, in place, chosen among nine kinds that touch
 * variables, parameters, attributes, arguments or operators. MutateModel binds the caller's
 * generator and model to a Mutator for one call; Run draws a kind, and the kind draws its target
 * and its new value from that same generator, so within one build a seed and a model fix the
 * result. A kind that finds nothing to work on returns false with the model untouched, and Run
 * draws again.
 */
#include "tests/fuzz/model_mutator.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace morvik {
namespace zent {
namespace fuzz {

namespace mw = model_writer;

namespace {

class Mutator {
 public:
  Mutator(std::mt19937* rng, ModelDef* model) : rng_(*rng), m_(*model) {}

  bool Run() {
    if (m_.program.blocks_size() == 0) return false;
    // A kind may not apply: a model without parameters refuses cases 2 and 3. Eight misses in a
    // row give false even if another kind would have worked, and the fuzz target then falls back
    // to byte mutation.
    for (int attempt = 0; attempt < 8; ++attempt) {
      bool done = false;
      switch (Below(9)) {
        case 0: done = MutateVarDims(); break;
        case 1: done = MutateVarType(); break;
        case 2: done = MutateParamDims(); break;
        case 3: done = MutateParamData(); break;
        case 4: done = MutateAttrValue(); break;
        case 5: done = MutateAttrList(); break;
        case 6: done = MutateArgument(); break;
        case 7: done = MutateOpOrder(); break;
        default: done = MutateParameterSet(); break;
      }
      if (done) return true;
    }
    return false;
  }

 private:
  // Uniform over 0 to n - 1; the distribution's bounds are inclusive. For n == 0 the n - 1 would
  // wrap around, so 0 comes back instead, and callers must rule out an empty container before
  // indexing with it.
  size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  bool Chance(int one_in) { return Below(one_in) == 0; }

  // Extents at the edges of integer arithmetic: 1 << 32 becomes 0 when cut to 32 bits, and ((1 <<
  // 62) + 1) * 4 wraps to 4 in 64 bits, so a huge shape can pass for a tiny one.
  int64_t Extent() {
    static const int64_t kOdd[] = {0, -1, -2, 1, 2, 3, 7, 64, 255, 65536, 1LL << 31,
                                   (1LL << 31) - 1, 1LL << 32, (1LL << 62) + 1,
                                   std::numeric_limits<int64_t>::max(),
                                   std::numeric_limits<int64_t>::min()};
    return kOdd[Below(sizeof(kOdd) / sizeof(kOdd[0]))];
  }
  int32_t Int32() {
    static const int32_t kOdd[] = {0, -1, 1, 2, 3, 4, 5, 10, 99, -100, 1 << 16,
                                   std::numeric_limits<int32_t>::max(),
                                   std::numeric_limits<int32_t>::min()};
    return kOdd[Below(sizeof(kOdd) / sizeof(kOdd[0]))];
  }
  // Values that leave the finite range quickly: 1e30f squared overflows to infinity, 1e-30f
  // squared underflows to 0, and NaN fails every ordered comparison.
  float Float() {
    static const float kOdd[] = {0.f, -1.f, 1.f, 0.5f, 1e30f, -1e30f, 1e-30f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    return kOdd[Below(sizeof(kOdd) / sizeof(kOdd[0]))];
  }
  int32_t ElementCode() {
    static const int32_t kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 19, 20, 21, 22, -1, 99};
    return kCodes[Below(sizeof(kCodes) / sizeof(kCodes[0]))];
  }

  // Needs at least one block, which Run checks first. Nested blocks are drawn as often as block 0.
  mw::BlockDef& Block() { return m_.program.block(Below(m_.program.blocks_size())); }

  // Every variable and argument name of the program, plus names that exist
  // nowhere.
  std::string Name() {
    // Repeats are kept, so a parameter that is also declared as a variable is drawn more often.
    std::vector<std::string> names = {"no_such_var", "", "feed", "fetch"};
    for (size_t i = 0; i < m_.program.blocks_size(); ++i) {
      for (const mw::VarDef& v : m_.program.block(i).vars) names.push_back(v.name);
    }
    for (const mw::ParamDef& p : m_.params) names.push_back(p.name);
    return names[Below(names.size())];
  }

  // Inserts, erases, replaces or swaps. Empty dims go to the insertion, since the other branches
  // need an element; Below(size + 1) lets the new extent land at the end too.
  void MutateExtents(std::vector<int64_t>* dims) {
    const size_t what = Below(4);
    if (what == 0 || dims->empty()) {
      dims->insert(dims->begin() + Below(dims->size() + 1), Extent());
    } else if (what == 1) {
      dims->erase(dims->begin() + Below(dims->size()));
    } else if (what == 2) {
      (*dims)[Below(dims->size())] = Extent();
    } else {
      std::swap((*dims)[Below(dims->size())], (*dims)[Below(dims->size())]);
    }
  }

  bool MutateVarDims() {
    mw::BlockDef& b = Block();
    if (b.vars.empty()) return false;
    mw::VarDef& v = b.vars[Below(b.vars.size())];
    // Absent dims become an empty list, which MutateExtents then grows to rank 1.
    if (!v.dims) v.dims.emplace();
    MutateExtents(&*v.dims);
    return true;
  }

  bool MutateVarType() {
    mw::BlockDef& b = Block();
    if (b.vars.empty()) return false;
    mw::VarDef& v = b.vars[Below(b.vars.size())];
    switch (Below(3)) {
      case 0: v.data_type = ElementCode(); break;
      case 1: v.kind = ElementCode(); break;
      default: v.persistable = !v.persistable.value_or(false); break;
    }
    return true;
  }

  // Leaves the data bytes alone, so the declared shape and the stored length can disagree: {5} may
  // become {5, 64} over the same bytes.
  bool MutateParamDims() {
    if (m_.params.empty()) return false;
    mw::ParamDef& p = m_.params[Below(m_.params.size())];
    if (!p.dims) p.dims.emplace();
    MutateExtents(&*p.dims);
    return true;
  }

  bool MutateParamData() {
    if (m_.params.empty()) return false;
    mw::ParamDef& p = m_.params[Below(m_.params.size())];
    switch (Below(4)) {
      case 0: p.data_type = ElementCode(); break;
      case 1:
        // The new length lies between 0 and the present one, so this cuts the data and never
        // extends it.
        if (p.data) p.data->resize(Below(p.data->size() + 1));
        break;
      case 2:
        if (p.data) p.data->append(1 + Below(16), '\x7f');
        break;
      default: p.name = Name(); break;
    }
    return true;
  }

  // Null when the drawn block has no operators. The pointer goes into the block's vector and holds
  // only until that vector changes.
  mw::OpDef* Op() {
    mw::BlockDef& b = Block();
    if (b.ops.empty()) return nullptr;
    return &b.ops[Below(b.ops.size())];
  }

  bool MutateAttrValue() {
    mw::OpDef* op = Op();
    if (op == nullptr || op->attrs.empty()) return false;
    mw::AttrDef& a = op->attrs[Below(op->attrs.size())];
    if (a.int32_value) a.int32_value = Int32();
    if (a.int64_value && Chance(2)) a.int64_value = Extent();
    if (a.float_value) a.float_value = Float();
    if (a.bool_value) a.bool_value = !*a.bool_value;
    if (a.string_value) {
      static const char* kStrings[] = {"", "BOGUS", "SAME", "VALID", "EXPLICIT", "max", "avg",
                                       "NCHW", "NHWC", "relu", "hard_swish", "def"};
      a.string_value = kStrings[Below(sizeof(kStrings) / sizeof(kStrings[0]))];
    }
    // The type code changes without the value fields, so an attribute can claim one type and carry
    // another.
    if (Chance(6)) a.type = static_cast<int32_t>(Below(13));
    return true;
  }

  template <typename T, typename Gen>
  void MutateList(std::vector<T>* list, Gen gen) {
    const size_t what = Below(3);
    if (what == 0 || list->empty()) {
      list->insert(list->begin() + Below(list->size() + 1), gen());
    } else if (what == 1) {
      list->erase(list->begin() + Below(list->size()));
    } else {
      (*list)[Below(list->size())] = gen();
    }
  }

  bool MutateAttrList() {
    mw::OpDef* op = Op();
    if (op == nullptr || op->attrs.empty()) return false;
    mw::AttrDef& a = op->attrs[Below(op->attrs.size())];
    bool done = false;
    // The comma operator puts both the edit and done = true under the if; a semicolon between them
    // would report success for an attribute without lists.
    if (a.int32_list) MutateList(&*a.int32_list, [&] { return Int32(); }), done = true;
    if (a.int64_list) MutateList(&*a.int64_list, [&] { return Extent(); }), done = true;
    if (a.float_list) MutateList(&*a.float_list, [&] { return Float(); }), done = true;
    if (a.string_list) MutateList(&*a.string_list, [&] { return Name(); }), done = true;
    if (a.bool_list) MutateList(&*a.bool_list, [&] { return Chance(2); }), done = true;
    return done;
  }

  bool MutateArgument() {
    mw::OpDef* op = Op();
    if (op == nullptr) return false;
    std::vector<mw::OpVarDef>& vars = Chance(2) ? op->inputs : op->outputs;
    if (vars.empty()) return false;
    mw::OpVarDef& v = vars[Below(vars.size())];
    if (!v.arguments) v.arguments.emplace();
    std::vector<std::string>& args = *v.arguments;
    MutateList(&args, [&] { return Name(); });
    return true;
  }

  bool MutateParameterSet() {
    mw::OpDef* op = Op();
    if (op == nullptr) return false;
    std::vector<mw::OpVarDef>& vars = Chance(2) ? op->inputs : op->outputs;
    if (!vars.empty() && Chance(2)) {
      vars.erase(vars.begin() + Below(vars.size()));
    } else if (!vars.empty()) {
      // push_back accepts a reference to an element of its own vector, even when it has to
      // reallocate.
      vars.push_back(vars[Below(vars.size())]);  // a parameter listed twice
    } else {
      return false;
    }
    return true;
  }

  bool MutateOpOrder() {
    mw::BlockDef& b = Block();
    // A lone operator is let through half the time; i and j are then both 0, and it can be erased
    // or doubled.
    if (b.ops.size() < 2 && !(b.ops.size() == 1 && Chance(2))) return false;
    const size_t i = Below(b.ops.size()), j = Below(b.ops.size());
    switch (Below(3)) {
      case 0: std::swap(b.ops[i], b.ops[j]); break;
      case 1: b.ops.erase(b.ops.begin() + i); break;
      default: b.ops.insert(b.ops.begin() + j, mw::OpDef(b.ops[i])); break;
    }
    return true;
  }

  std::mt19937& rng_;
  ModelDef& m_;
};

}  // namespace

bool MutateModel(std::mt19937* rng, ModelDef* model) { return Mutator(rng, model).Run(); }

}  // namespace fuzz
}  // namespace zent
}  // namespace morvik
