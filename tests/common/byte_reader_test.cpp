// Bounded reading: values, strings and failure at the end of the bytes.
#include "common/byte_reader.h"

#include <gtest/gtest.h>

#include "common/byte_writer.h"

namespace tessel {
namespace {

// A remaining() of 0 shows that the reader consumed exactly the bytes the writer produced,
// including the string's terminating zero.
TEST(ByteReader, ReadsWhatTheWriterWrote) {
  ByteWriter w;
  w.WriteU8(0xAB);
  w.WriteI16LE(-10);
  w.WriteU32LE(0x12345678);
  w.WriteCString("name");
  w.WriteI32LE(-2);
  ByteReader r(w.bytes());
  EXPECT_EQ(r.ReadU8(), 0xAB);
  EXPECT_EQ(r.ReadI16LE(), -10);
  EXPECT_EQ(r.ReadU32LE(), 0x12345678u);
  EXPECT_EQ(r.ReadCString(), "name");
  EXPECT_EQ(r.ReadI32LE(), -2);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, FailsInsteadOfReadingPastTheEnd) {
  const uint8_t bytes[] = {1, 2, 3};
  ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.ReadU16LE(), 0x0201);
  // Two bytes are wanted but one is left, so the read gives 0 and puts the reader into the failed
  // state.
  EXPECT_EQ(r.ReadU16LE(), 0);  // one byte left
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.ReadU8(), 0);  // stays failed
}

TEST(ByteReader, StringWithoutZeroByteFails) {
  const uint8_t bytes[] = {'a', 'b'};
  ByteReader r(bytes, sizeof bytes);
  // Without a zero byte the string reads as empty and the reader fails.
  EXPECT_EQ(r.ReadCString(), "");
  EXPECT_FALSE(r.ok());
}

TEST(ByteReader, SeekAndSkipAreBounded) {
  const uint8_t bytes[4] = {};
  ByteReader r(bytes, sizeof bytes);
  // Seeking to exactly the end is allowed, but skipping even one byte past it, or seeking to 5, is
  // refused.
  EXPECT_TRUE(r.Seek(4));
  EXPECT_FALSE(r.Skip(1));
  ByteReader r2(bytes, sizeof bytes);
  EXPECT_FALSE(r2.Seek(5));
}

}  // namespace
}  // namespace tessel
