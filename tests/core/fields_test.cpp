#include "core/fields.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/frame_buffer.h"

namespace k2 {
namespace {

struct HexCase {
  const char* token;
  std::int32_t value;
};

TEST(HexValue, ReadsTokensOfTheDebugPrint) {
  const HexCase cases[] = {
      {"ff", 255},
      {"FF", 255},
      {"0xFF", 255},
      {"0Xff", 255},
      {"&Hff", 255},
      {"&hFF", 255},
      {"", 0},
      {"GZ", 0},
      {"0010", 16},
      {"a1\r", 0xA1},
      {"A1junk", 0xA1},
      {"ZZ", 0},
      {"7FFFFFFF", 2147483647},
      {"80000000", 0},
      {"FFFFFFFFF", 0},
      {"00000000000000000010", 16},
      {"0x", 0},
      {"-1", 0},
      {"\t12", 0},
      {"12\t", 0x12},
  };
  for (const HexCase& c : cases) {
    EXPECT_EQ(hex_value(c.token), c.value) << '"' << c.token << '"';
  }
}

TEST(LeInteger, AssemblesLittleEndianWithTheSignInTheTopByte) {
  const std::vector<std::uint8_t> a = {0, 0xFF, 0xFF, 0xFF, 0xFF};  // elements 1..4
  EXPECT_EQ(le_integer(a, 1, 2, true), 65535.0);
  EXPECT_EQ(le_integer(a, 1, 2, false), -1.0);
  EXPECT_EQ(le_integer(a, 1, 4, true), 4294967295.0);
  EXPECT_EQ(le_integer(a, 1, 4, false), -1.0);
  EXPECT_EQ(le_integer(a, 1, 1, false), 255.0);      // no sign from a single byte
  EXPECT_EQ(le_integer(a, 2, 0, true), 16777215.0);  // last <= 0: up to the highest element
  EXPECT_EQ(le_integer(a, 0, 2, true), 0.0);         // element 0 does not exist
  EXPECT_EQ(le_integer(a, 3, 9, true), 0.0);         // beyond the array
  const std::vector<std::uint8_t> b = {0, 0x34, 0x12, 0x00, 0x80};
  EXPECT_EQ(le_integer(b, 1, 2, false), 0x1234);
  EXPECT_EQ(le_integer(b, 1, 4, false), -2147483648.0 + 0x1234);
}

TEST(LeInteger, ReversedOrNegativeRangeShowsTheMessage) {
  std::vector<std::string> shown;
  set_message_hook([&](std::string_view t) { shown.emplace_back(t); });
  const std::vector<std::uint8_t> a = {0, 1, 2, 3};
  EXPECT_EQ(le_integer(a, 3, 2, true), -1.0);
  EXPECT_EQ(le_integer(a, -1, 2, true), -1.0);
  EXPECT_EQ(le_integer(a, 1, 3, true), 1 + 2 * 256 + 3 * 65536);
  set_message_hook(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Start record can not be greater then End record...!");
}

TEST(Extractors, ReadTheFrameBufferLittleEndian) {
  FrameBuffer fb;
  fb.bytes[10] = 0xFF;
  fb.bytes[11] = 0xFF;
  fb.bytes[12] = 0xFF;
  fb.bytes[13] = 0xFF;
  EXPECT_EQ(u16le(fb, 10), 65535);
  EXPECT_EQ(s16le(fb, 10), -1);
  EXPECT_EQ(u32le(fb, 10), 4294967295u);
  EXPECT_EQ(s32le(fb, 10), -1);
  fb.bytes[20] = 0x00;
  fb.bytes[21] = 0x80;
  EXPECT_EQ(s16le(fb, 20), -32768);
  EXPECT_EQ(u16le(fb, 20), 32768);
  fb.bytes[511] = 0x01;
  fb.bytes[512] = 0x02;
  EXPECT_EQ(u16le(fb, 511), 0x0201);
}

TEST(RssiDbm, FollowsTheGainTable) {
  struct Case {
    std::uint32_t raw;
    double dbm;
  };
  const Case cases[] = {
      {0x0000, -87.0},                       // lna 0, filter 0: +86
      {0x057F, -66.5},                       // lna 2, filter 2, code 127
      {0x0140, -98.0},                       // lna 0, filter 2: not in the table
      {(1u << 9) | (2u << 7) | 10, -113.0},  // lna 1, filter 2: +24
      {(1u << 9) | (1u << 7) | 10, -106.0},  // lna 1, filter 1: +38
      {(1u << 9) | 10, -96.0},               // lna 1, filter 0: +58
      {0xF800 | 0x057F, -66.5},              // bits 11..15 ignored
  };
  for (const Case& c : cases) EXPECT_EQ(rssi_dbm(c.raw), c.dbm) << c.raw;
}

TEST(TextFunctions, FixedWidthRenderings) {
  EXPECT_EQ(two_digits(7), "07");
  EXPECT_EQ(two_digits(0), "00");
  EXPECT_EQ(two_digits(10), "10");
  EXPECT_EQ(two_digits(123), "123");
  EXPECT_EQ(hex_byte(10), "0A");
  EXPECT_EQ(hex_byte(0), "00");
  EXPECT_EQ(hex_byte(255), "FF");
  EXPECT_EQ(bits8(5), "00000101");
  EXPECT_EQ(bits8(0x80), "10000000");
  EXPECT_EQ(pad_right("abc", 5), "abc  ");
  EXPECT_EQ(pad_right("abcdef", 5), "abcdef");
  EXPECT_EQ(pad_right("", 3), "   ");
}

}  // namespace
}  // namespace k2
