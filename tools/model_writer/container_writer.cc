/*
 * Assembles a model container by appending fields in order to one byte string while noting the
 * name, offset and size of each. The setters and Add methods only store state; Write reads it
 * without changing it, so a writer can be written repeatedly. Version 1 ends with one combined
 * parameter message, and any other version takes the stream layout of header, info block and
 * records.
 */
#include "tools/model_writer/container_writer.h"

#include <algorithm>
#include <cstdio>

#include "tools/model_writer/corruption.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace model_writer {

namespace {

class ContainerBuilder {
 public:
  explicit ContainerBuilder(Container* out) : out_(out) {}

  void Bytes(const std::string& name, const std::string& bytes) {
    // The offset is the length before the append, so the entry must be pushed before the bytes are
    // added.
    out_->fields.push_back({name, out_->bytes.size(), bytes.size()});
    out_->bytes += bytes;
  }
  template <typename T>
  void Value(const std::string& name, T value) {
    // Copies the value as it lies in memory, in the host's byte order and without alignment
    // padding between fields.
    Bytes(name, std::string(reinterpret_cast<const char*>(&value), sizeof(T)));
  }

 private:
  Container* out_;
};

}  // namespace

const ContainerField& Container::field(const std::string& name) const {
  for (const ContainerField& f : fields) {
    if (f.name == name) return f;
  }
  LOG(FATAL) << "The container has no field " << name;
  return fields.front();
}

bool Container::has_field(const std::string& name) const {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const ContainerField& f) { return f.name == name; });
}

ContainerWriter& ContainerWriter::set_converter_version(const std::string& v) {
  // This limit means that the resize in Write can only pad the version, never cut it.
  CHECK_LE(v.size(), 16u) << "A converter version has at most 16 bytes";
  converter_version_ = v;
  return *this;
}

ContainerWriter& ContainerWriter::AddParam(const ParamDef& param, uint32_t padding) {
  // Keeps both the definition, which layout 1 combines, and the serialized message, which layout 2
  // writes, so the layout may be chosen later.
  records_.push_back({param, SerializeParam(param), padding});
  return *this;
}

ContainerWriter& ContainerWriter::AddRawParamMessage(std::string message, uint32_t padding) {
  records_.push_back({std::nullopt, std::move(message), padding});
  return *this;
}

Container ContainerWriter::Write() const {
  Container c;
  ContainerBuilder b(&c);
  b.Value<uint16_t>("meta_version", meta_version_);
  std::string version = converter_version_;
  version.resize(16, '\0');
  b.Bytes("converter_version", version);
  b.Value<uint64_t>("program_size", program_.size());
  b.Bytes("program", program_);

  if (meta_version_ == 1) {
    // A message set by the caller wins, and the added parameters are then not looked at.
    if (combined_message_) {
      b.Bytes("params", *combined_message_);
    } else {
      std::vector<ParamDef> params;
      for (const Record& r : records_) {
        CHECK(r.param) << "Raw parameter messages belong to layout 2";
        params.push_back(*r.param);
      }
      b.Bytes("params", SerializeCombinedParams(params));
    }
    return c;
  }

  b.Value<uint16_t>("params_version", params_version_);
  b.Value<uint16_t>("header_size", static_cast<uint16_t>(stream_header_.size()));
  b.Bytes("header", stream_header_);
  uint32_t largest = 0;
  for (const Record& r : records_) largest = std::max<uint32_t>(largest, r.message.size());
  // The 6 is the two-byte record count plus the four-byte buffer size; extra bytes follow them.
  b.Value<uint16_t>("info_size", static_cast<uint16_t>(6 + info_extra_.size()));
  const size_t info_at = c.bytes.size();
  b.Value<uint16_t>("record_count", static_cast<uint16_t>(records_.size()));
  b.Value<uint32_t>("read_buffer_size", read_buffer_size_ ? *read_buffer_size_ : largest);
  if (!info_extra_.empty()) b.Bytes("info_extra", info_extra_);
  // This entry spans the fields just written, so it overlaps them, and patching "info" overwrites
  // the record count too.
  c.fields.push_back({"info", info_at, c.bytes.size() - info_at});
  for (size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    const std::string prefix = "record" + std::to_string(i) + ".";
    // Counted from the start of the offset field itself, so its own 4 bytes are included. With
    // padding 3 and a message of 10 bytes, offset is 7 and total is 17; total leaves out its own
    // field.
    const uint32_t offset = 4 + r.padding;
    b.Value<uint32_t>(prefix + "total", static_cast<uint32_t>(offset + r.message.size()));
    b.Value<uint32_t>(prefix + "offset", offset);
    b.Bytes(prefix + "padding", std::string(r.padding, '\0'));
    b.Bytes(prefix + "message", r.message);
  }
  return c;
}

void ContainerWriter::WriteFile(const std::string& path) const {
  WriteBytesToFile(path, ToBytes());
}

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
