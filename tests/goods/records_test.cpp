/*
 * Checks the byte layout of goods records, the state a run starts from, and text fields with and
 * without a terminator. Records are encoded and compared whole with the byte strings that
 * expected::record builds, so a misplaced field shows up even where reading it back would hide it.
 * The test of a run's start fills the shared globals with junk before it calls begin_run.
 */
#include "goods/records.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "encoding/gbk.h"
#include "goods/catalogue.h"
#include "goods/state.h"
#include "tests/harness/expected.h"

namespace {

using encoding::gbk;

std::string bytes_of(const goods::product& record) {
  unsigned char bytes[goods::product_size];
  goods::encode(record, bytes);
  // The length is passed because a record holds zero bytes, at which a plain C string would end.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(Gbk, LiteralsAreGbkBytes) {
  EXPECT_EQ(std::string(gbk<"钢笔">), "\xB8\xD6\xB1\xCA");
  // The expected literal is split because a hex escape takes every hex digit after it: "\xADb"
  // would be read as one escape.
  EXPECT_EQ(std::string(gbk<"a…b">),
            "a\xA1\xAD"
            "b");
}

// The table behind the literals must agree with the platform's own GBK converter.
TEST(Gbk, TableAgreesWithIconv) {
  // Naming the byte order keeps a byte order mark out of the conversion; it fits the bytes of a
  // char32_t on a little-endian machine.
  iconv_t cd = iconv_open("GBK", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "this C library has no GBK converter";
  for (const encoding::GbkPair& pair : encoding::gbk_table) {
    char32_t in = pair.code_point;
    char out[4] = {};
    char* in_at = reinterpret_cast<char*>(&in);
    char* out_at = out;
    std::size_t in_left = sizeof in, out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
    ASSERT_EQ(out_at - out, 2) << "U+" << std::hex << static_cast<unsigned>(pair.code_point);
    // The lead byte goes high, so B8 D6 gives 0xB8D6. Without the casts, a signed char of 0xB8
    // would extend its sign over the upper bits.
    EXPECT_EQ(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]),
              pair.gbk)
        << "U+" << std::hex << static_cast<unsigned>(pair.code_point);
  }
  iconv_close(cd);
}

TEST(Records, EncodeWritesTheDocumentedLayout) {
  for (int slot = 0; slot < goods::goods_count; ++slot) {
    EXPECT_EQ(bytes_of(goods::builtin_catalogue[slot]), expected::record(expected::catalogue[slot]))
        << "slot " << slot;
  }
}

// Whatever an earlier run left (the fuzzer runs many in one process), a run begins with the
// built-in catalogue and no order lines.
TEST(Records, RunStartsWithTheBuiltInCatalogueAndNoOrders) {
  // Junk rather than zeros, so that anything begin_run leaves untouched differs from what is
  // expected below.
  std::memset(goods::pro, 0x5A, sizeof goods::pro);
  std::memset(goods::userpro, 0x5A, sizeof goods::userpro);
  goods::j = 20;
  goods::dgs = 9;
  goods::ac = -1;
  goods::begin_run();
  for (int slot = 0; slot < goods::goods_count; ++slot) {
    EXPECT_EQ(bytes_of(goods::pro[slot]), expected::record(expected::catalogue[slot]))
        << "slot " << slot;
  }
  // Comparing the whole array also covers lines beyond the count in j, which must be cleared too.
  static const goods::userproduct empty[goods::order_capacity] = {};
  EXPECT_EQ(std::memcmp(goods::userpro, empty, sizeof empty), 0);
  EXPECT_EQ(goods::j, 0);
  EXPECT_EQ(goods::dgs, 0);
  EXPECT_EQ(goods::ac, 0);
}

TEST(Records, DecodeReadsBackEveryByte) {
  std::string bytes = expected::record({-7, "name", "type", 12.5f, "origin", -1, 2147483647});
  // The name starts at byte 4, after num, and its terminator is at byte 8, so byte 14 is still in
  // the name field but past its text.
  bytes[4 + 10] = '\x99';  // bytes after a terminator come back as they were
  goods::product record;
  goods::decode(reinterpret_cast<const unsigned char(&)[88]>(*bytes.data()), record);
  EXPECT_EQ(record.num, -7);
  EXPECT_EQ(record.price, 12.5f);
  EXPECT_EQ(record.stock, -1);
  EXPECT_EQ(record.ordered, 2147483647);
  EXPECT_EQ(bytes_of(record), bytes);
}

// A field read from a file may hold 24 bytes of text and no terminator.
TEST(Text, FieldWithoutTerminatorIsTwentyFourBytesOfText) {
  char field[goods::text_size];
  std::memset(field, 'x', sizeof field);
  const std::string word(24, 'x');
  EXPECT_EQ(goods::text_length(field), 24u);
  EXPECT_TRUE(goods::text_equals(field, word.c_str()));
  EXPECT_FALSE(goods::text_equals(field, word.substr(0, 23).c_str()));

  // The extra byte is a guard: it must still be '-' after a copy that finds no terminator to stop
  // at.
  char copy[goods::text_size + 1];
  std::memset(copy, '-', sizeof copy);
  goods::copy_text(reinterpret_cast<char(&)[goods::text_size]>(copy), field);
  EXPECT_EQ(std::string(copy, sizeof copy), word + "-");
}

TEST(Text, CopyStopsAfterTheTerminator) {
  char to[goods::text_size];
  std::memset(to, '-', sizeof to);
  char from[goods::text_size] = "ab";
  // from now holds "ab", three zeros and 'z'. The copy must end at the first zero, leaving to[3]
  // as '-'.
  from[5] = 'z';
  goods::copy_text(to, from);
  EXPECT_EQ(std::string(to, 4), std::string("ab\0-", 4));
  EXPECT_TRUE(goods::text_equals(from, "ab"));
  EXPECT_FALSE(goods::text_equals(from, "a"));
  EXPECT_FALSE(goods::text_equals(from, "abz"));
}

}  // namespace
