// Prints a model container as the fuzz mutator sees it: variables,
// operators and parameters, for reading what an artifact of the fuzz
// target contains.
//
//   morvik_dump_fuzz_input <container>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fuzz/model_decoder.h"

namespace mw = morvik::zent::model_writer;

namespace {

// Joins numbers as {1,2,3}. The comma goes before every element but the first, so an empty vector
// gives {}.
template <typename T>
std::string List(const std::vector<T>& v) {
  std::string s = "{";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s + "}";
}

// Same form as List, kept apart because std::to_string takes no strings. Names are copied without
// quoting, so a comma inside a name looks like a separator.
std::string Names(const std::vector<std::string>& v) {
  std::string s = "{";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + v[i];
  return s + "}";
}

// Prints a value only if the optional holds one, so a stored 0 appears as i=0 while an absent
// field leaves nothing. A type of -1 means the attribute carried none.
void PrintAttr(const mw::AttrDef& a) {
  std::printf("      attr %s type=%d", a.name.c_str(), a.type.value_or(-1));
  if (a.int32_value) std::printf(" i=%d", *a.int32_value);
  // int64_t is long on some platforms, and %lld needs exactly long long.
  if (a.int64_value) std::printf(" l=%lld", static_cast<long long>(*a.int64_value));
  if (a.float_value) std::printf(" f=%g", *a.float_value);
  if (a.bool_value) std::printf(" b=%d", *a.bool_value);
  if (a.string_value) std::printf(" s=\"%s\"", a.string_value->c_str());
  if (a.int32_list) std::printf(" ints=%s", List(*a.int32_list).c_str());
  if (a.int64_list) std::printf(" longs=%s", List(*a.int64_list).c_str());
  // Only the element count is printed here, unlike the integer lists.
  if (a.float_list) std::printf(" floats=%zu", a.float_list->size());
  if (a.string_list) std::printf(" strings=%s", Names(*a.string_list).c_str());
  std::printf("\n");
}

}  // namespace

// Exit status is 2 for wrong usage, 1 for input that does not decode and 0 after a full dump.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <container>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. A file that could not be opened gives empty bytes, which DecodeModel rejects, so
  // it is reported as 0 bytes.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  morvik::zent::fuzz::ModelDef m;
  if (!morvik::zent::fuzz::DecodeModel(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       bytes.size(), &m)) {
    std::printf("not a well-formed container (%zu bytes)\n", bytes.size());
    return 1;
  }
  std::printf("meta_version %u\n", m.meta_version);
  for (size_t b = 0; b < m.program.blocks_size(); ++b) {
    const mw::BlockDef& blk = m.program.block(b);
    // The first number is the position in the program; idx is the value stored in the block, and
    // the two may differ in a mutated model.
    std::printf("block %zu (idx %d, parent %d)\n", b, blk.idx.value_or(-1),
                blk.parent_idx.value_or(-1));
    for (const mw::VarDef& v : blk.vars) {
      // A dash means no dims were stored, while {} means an empty list was. The strings behind
      // c_str() are temporaries that live until the printf call ends.
      std::printf("  var %s kind=%d type=%d dims=%s%s\n", v.name.c_str(), v.kind.value_or(-1),
                  v.data_type.value_or(-1), v.dims ? List(*v.dims).c_str() : "-",
                  v.persistable.value_or(false) ? " persistable" : "");
    }
    for (const mw::OpDef& op : blk.ops) {
      std::printf("  op %s\n", op.type.c_str());
      for (const mw::OpVarDef& v : op.inputs) {
        std::printf("      in  %s=%s\n", v.parameter.c_str(),
                    v.arguments ? Names(*v.arguments).c_str() : "-");
      }
      for (const mw::OpVarDef& v : op.outputs) {
        std::printf("      out %s=%s\n", v.parameter.c_str(),
                    v.arguments ? Names(*v.arguments).c_str() : "-");
      }
      for (const mw::AttrDef& a : op.attrs) PrintAttr(a);
    }
  }
  for (const mw::ParamDef& p : m.params) {
    // Absent data and empty data both show as bytes=0.
    std::printf("param %s dims=%s type=%d bytes=%zu\n", p.name.c_str(),
                p.dims ? List(*p.dims).c_str() : "-", p.data_type.value_or(-1),
                p.data ? p.data->size() : 0);
  }
  return 0;
}
