// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/hex_dump.h"

#include <gtest/gtest.h>

#include <numeric>

namespace k2 {
namespace {

// Each line starts with the offset of its first byte as four hex digits, then up to sixteen
// upper-case hex bytes, each after a space. 35 bytes give lines at 0000, 0010 and 0020, and 513
// bytes give 33 lines, the last holding one byte at 0200.
TEST(HexDump, SixteenBytesALineWithTheOffset) {
  std::vector<std::uint8_t> bytes(35);
  std::iota(bytes.begin(), bytes.end(), 0xF0);  // F0 .. FF, then 00 .. 12
  const std::vector<std::string> lines = hex_dump_lines(bytes);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "0000: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF");
  EXPECT_EQ(lines[1], "0010: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
  EXPECT_EQ(lines[2], "0020: 10 11 12");
  EXPECT_TRUE(hex_dump_lines({}).empty());
  const std::vector<std::uint8_t> full(513, 0xAB);
  const std::vector<std::string> all = hex_dump_lines(full);
  ASSERT_EQ(all.size(), 33u);
  EXPECT_EQ(all.back(), "0200: AB");
}

// hex_dump_place maps a byte offset to its line and the column of its two digits, which is checked
// by reading those two characters back out of the dumped line.
TEST(HexDump, PlaceOfAByte) {
  std::vector<std::uint8_t> bytes(40, 0);
  bytes[4] = 0xBB;
  bytes[5] = 0xA1;
  bytes[37] = 0x7E;
  const std::vector<std::string> lines = hex_dump_lines(bytes);
  for (const int offset : {4, 5, 37}) {
    const HexDumpPlace at = hex_dump_place(offset);
    char want[3];
    std::snprintf(want, sizeof want, "%02X", bytes[static_cast<std::size_t>(offset)]);
    EXPECT_EQ(
        lines[static_cast<std::size_t>(at.line)].substr(static_cast<std::size_t>(at.column), 2),
        want)
        << offset;
  }
}

}  // namespace
}  // namespace k2
