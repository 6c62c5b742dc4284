/*
 * Checks the two ByteReader implementations, one over a file and one over a string in memory, and
 * the ParserBuffer that ReadMessage fills. Where both readers must agree, they are driven through
 * base pointers in one loop, so a single sequence of calls has to give the same bytes, cursor and
 * end state. The death tests match the text of the fatal check, which also shows which check fires
 * first. Tests that need a file write it under a per-process name and remove it as their last
 * step.
 */
#include "core/model/base/io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/model/model_fixtures.h"

namespace morvik {
namespace zent {
namespace model_parser {
namespace {

using test_models::TempPath;

// The file stays on disk, so the caller has to remove the returned path.
std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = TempPath(name);
  model_writer::WriteBytesToFile(path, bytes);
  return path;
}

TEST(ByteReader, FileAndMemoryDeliverTheSameBytes) {
  const std::string bytes("\x01\x00\x02\x03hello\x00tail", 14);
  const std::string path = WriteTemp("same_bytes", bytes);
  BinaryFileReader file(path);
  StringBufferReader memory(bytes);
  for (ByteReader* r : {static_cast<ByteReader*>(&file), static_cast<ByteReader*>(&memory)}) {
    EXPECT_EQ(r->length(), bytes.size());
    EXPECT_EQ(r->cursor(), 0u);
    EXPECT_FALSE(r->AtEnd());
    uint16_t head = 0;
    // The raw bytes 01 00 read as 1 on a little-endian host.
    r->Read(&head, 2);
    EXPECT_EQ(head, 1u);
    EXPECT_EQ(r->ReadToString(0), "");
    EXPECT_EQ(r->cursor(), 2u);
    // The explicit length 8 keeps the trailing zero byte; without it the literal would stop after
    // 7 characters.
    EXPECT_EQ(r->ReadToString(8), std::string("\x02\x03hello\x00", 8));
    EXPECT_EQ(r->remaining(), 4u);
    EXPECT_EQ(r->ReadToString(4), "tail");
    EXPECT_EQ(r->cursor(), r->length());
    EXPECT_TRUE(r->AtEnd());
    r->Read(&head, 0);  // nothing left, nothing asked
  }
  std::remove(path.c_str());
}

// The reader refers to the caller's string and holds no copy, so the string must outlive the
// reader.
TEST(ByteReader, MemoryReaderFollowsTheCallersString) {
  std::string bytes = "abcd";
  StringBufferReader r(bytes);
  bytes[2] = 'X';  // same storage: the reader sees the change
  EXPECT_EQ(r.ReadToString(4), "abXd");
}

TEST(ByteReaderDeathTest, FileFailures) {
  EXPECT_DEATH(BinaryFileReader("/nonexistent/morvik.nb"),
               "Check failed: file_: Unable to open file: /nonexistent/morvik.nb");
  const std::string path = WriteTemp("empty", "");
  {
    // The enclosing block destroys the reader before its file is removed.
    BinaryFileReader r(path);
    EXPECT_EQ(r.length(), 0u);
    EXPECT_TRUE(r.AtEnd());
    char buf[2];
    EXPECT_DEATH(r.Read(buf, 2),
                 "Check failed: \\(fread\\(dst, 1, size, file_\\) == size\\): 0!==2 Failed to read "
                 "2 bytes\\.");
    // The file is empty too, so seeing the dst message shows that the null check runs before the
    // read.
    EXPECT_DEATH(r.Read(nullptr, 1), "Check failed: dst: ");
    // A size past the end is refused before the string is made.
    EXPECT_DEATH(r.ReadToString(SIZE_MAX / 2),
                 "Check failed: \\(size <= remaining\\(\\)\\): 9223372036854775807!<=0 Failed "
                 "to read 9223372036854775807 bytes\\.");
  }
  std::remove(path.c_str());
}

// With the cursor at 2, adding SIZE_MAX would wrap to 1 and seem to fit in three bytes. Comparing
// the size with remaining() needs no such sum.
TEST(ByteReaderDeathTest, MemoryReadStopsAtTheEnd) {
  const std::string bytes = "abc";
  StringBufferReader r(bytes);
  char buf[8];
  EXPECT_DEATH(r.Read(buf, 4),
               "Check failed: \\(size <= remaining\\(\\)\\): 4!<=3 Failed to read 4 bytes\\.");
  r.Read(buf, 2);
  EXPECT_DEATH(r.Read(buf, 2),
               "Check failed: \\(size <= remaining\\(\\)\\): 2!<=1 Failed to read 2 bytes\\.");
  // A size that would wrap the cursor around is refused as well.
  EXPECT_DEATH(r.Read(buf, SIZE_MAX), "Failed to read 18446744073709551615 bytes\\.");
  // One byte is still left, so the null destination is the only reason to refuse this read.
  EXPECT_DEATH(r.Read(nullptr, 1), "Check failed: dst: ");
  EXPECT_DEATH(r.ReadToString(SIZE_MAX), "Failed to read 18446744073709551615 bytes\\.");
  // The fatal reads ran in child processes, so only the one successful read moved this cursor.
  EXPECT_EQ(r.cursor(), 2u);
}

TEST(ParserBuffer, LazyGrowthAndMove) {
  ParserBuffer empty;
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_EQ(empty.size(), 0u);

  ParserBuffer b;
  // A request for 0 still allocates one byte, so data() is not null afterwards.
  b.ResetLazy(0);
  EXPECT_EQ(b.size(), 1u);
  EXPECT_NE(b.data(), nullptr);
  b.ResetLazy(1000);
  void* big = b.data();
  static_cast<char*>(big)[99] = 'k';
  // Shrinking changes only the reported size. Index 99 is the last byte inside the new size, so it
  // must still hold its value.
  b.ResetLazy(100);
  EXPECT_EQ(b.data(), big);  // kept, contents too
  EXPECT_EQ(b.size(), 100u);
  EXPECT_EQ(static_cast<char*>(b.data())[99], 'k');

  ParserBuffer moved(std::move(b));
  EXPECT_EQ(moved.data(), big);
  EXPECT_EQ(moved.size(), 100u);
  EXPECT_EQ(b.data(), nullptr);  // NOLINT(bugprone-use-after-move)
  // A default-built buffer also has null data() yet accepts ResetLazy, as b did above; a
  // moved-from one is refused.
  EXPECT_DEATH(b.ResetLazy(4), "Check failed: raw_: ");

  ParserBuffer sized(24);
  EXPECT_EQ(sized.size(), 24u);
}

TEST(ByteReaderDeathTest, MessageSizeIsCheckedBeforeAllocating) {
  // Sizes near 2^64 would be refused by the allocator (or the sanitizer);
  // the remaining-bytes check comes first on both readers.
  const std::string bytes(32, '\0');
  const std::string path = WriteTemp("message_size", bytes);
  BinaryFileReader file(path);
  StringBufferReader memory(bytes);
  for (ByteReader* r : {static_cast<ByteReader*>(&file), static_cast<ByteReader*>(&memory)}) {
    ParserBuffer buf;
    EXPECT_DEATH(ReadMessage(r, &buf, uint64_t{1} << 62),
                 "Check failed: \\(size <= remaining\\(\\)\\): 4611686018427387904!<=32 Failed to "
                 "read 4611686018427387904 bytes\\.");
    ReadMessage(r, &buf, 32);
    EXPECT_EQ(buf.size(), 32u);
    // Both readers are at their end here, and a zero size still passes because 0 <= 0.
    ReadMessage(r, &buf, 0);
    EXPECT_EQ(buf.size(), 1u);
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace model_parser
}  // namespace zent
}  // namespace morvik
