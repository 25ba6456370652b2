// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fields.h"

#include <gtest/gtest.h>

namespace k2 {
namespace {

// Checks the field helpers against fixed tables: hex_value on tokens of the debug print, rssi_dbm
// on raw words whose bit fields pick a gain table entry, and bits8 and pad_right on fixed-width
// text. Each case prints its input when it fails.
struct HexCase {
  const char* token;
  std::int32_t value;
};

TEST(HexValue, ReadsTokensOfTheDebugPrint) {
  // Either case and the prefixes 0x or &H are accepted, and reading stops at the first non-hex
  // character. Leading blanks, a sign, or a value above 0x7FFFFFFF give 0, though any number of
  // leading zeros is fine.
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

TEST(RssiDbm, FollowsTheGainTable) {
  struct Case {
    std::uint32_t raw;
    double dbm;
  };
  // Bits 0..6 hold the code, 7..8 the filter and 9..10 the lna; for example, 0x057F splits into
  // code 127, filter 2 and lna 2.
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
  EXPECT_EQ(bits8(5), "00000101");
  EXPECT_EQ(bits8(0x80), "10000000");
  EXPECT_EQ(pad_right("abc", 5), "abc  ");
  // A longer text is returned whole, never cut.
  EXPECT_EQ(pad_right("abcdef", 5), "abcdef");
  EXPECT_EQ(pad_right("", 3), "   ");
}

}  // namespace
}  // namespace k2
