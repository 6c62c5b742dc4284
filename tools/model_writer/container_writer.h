// Model containers for tests, in both parameter layouts, with a map of where
// every header and record field landed so tests can patch them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/model_writer/param_builder.h"
#include "tools/model_writer/program_builder.h"

namespace morvik {
namespace zent {
namespace model_writer {

// One field of a written container: "meta_version", "converter_version",
// "program_size", "program", then for layout 1 "params", for layout 2
// "params_version", "header_size", "header", "info_size", "info",
// "record_count", "read_buffer_size", and per record i "record<i>.total",
// "record<i>.offset", "record<i>.padding", "record<i>.message".
struct ContainerField {
  std::string name;
  size_t offset;
  size_t size;
};

struct Container {
  std::string bytes;
  std::vector<ContainerField> fields;

  // Fatal when the container has no such field.
  const ContainerField& field(const std::string& name) const;
  bool has_field(const std::string& name) const;
};

class ContainerWriter {
 public:
  explicit ContainerWriter(uint16_t meta_version = 2) : meta_version_(meta_version) {}

  ContainerWriter& set_meta_version(uint16_t v) {
    meta_version_ = v;
    return *this;
  }
  // At most 16 bytes, zero padded; "v2.12" by default.
  ContainerWriter& set_converter_version(const std::string& v);
  ContainerWriter& set_program(std::string message) {
    program_ = std::move(message);
    return *this;
  }
  ContainerWriter& set_program(const ProgramBuilder& program) {
    return set_program(program.Serialize());
  }

  // A parameter: an entry of the combined message (layout 1) or a record of
  // the stream (layout 2), with `padding` bytes before its message.
  ContainerWriter& AddParam(const ParamDef& param, uint32_t padding = 0);
  // A record whose message is given as raw bytes (layout 2 only).
  ContainerWriter& AddRawParamMessage(std::string message, uint32_t padding = 0);

  // Layout 1: replaces the combined message built from the parameters.
  ContainerWriter& set_combined_message(std::string message) {
    combined_message_ = std::move(message);
    return *this;
  }
  // Layout 2 stream fields.
  ContainerWriter& set_params_version(uint16_t v) {
    params_version_ = v;
    return *this;
  }
  ContainerWriter& set_stream_header(std::string bytes) {
    stream_header_ = std::move(bytes);
    return *this;
  }
  // Bytes after the record count and read-buffer size in the info block.
  ContainerWriter& set_info_extra(std::string bytes) {
    info_extra_ = std::move(bytes);
    return *this;
  }
  // Default: the largest record message.
  ContainerWriter& set_read_buffer_size(uint32_t size) {
    read_buffer_size_ = size;
    return *this;
  }

  Container Write() const;
  std::string ToBytes() const { return Write().bytes; }
  void WriteFile(const std::string& path) const;

 private:
  struct Record {
    std::optional<ParamDef> param;
    std::string message;
    uint32_t padding;
  };

  uint16_t meta_version_;
  std::string converter_version_ = "v2.12";
  std::string program_;
  std::vector<Record> records_;
  std::optional<std::string> combined_message_;
  uint16_t params_version_ = 0;
  std::string stream_header_;
  std::string info_extra_;
  std::optional<uint32_t> read_buffer_size_;
};

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
