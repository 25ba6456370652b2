// SPDX-License-Identifier: GPL-3.0-or-later
// A frame's bytes as a hex dump, sixteen bytes a line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace k2 {

inline constexpr int kHexDumpBytesPerLine = 16;

// One line per sixteen bytes: the offset of the line's first byte in four
// hexadecimal digits and ":", then each byte as a blank and two upper-case
// hexadecimal digits ("0010: 0F 10 A1"). No line for no bytes.
std::vector<std::string> hex_dump_lines(std::span<const std::uint8_t> bytes);

// Where byte `offset` of a frame stands in hex_dump_lines(): its line and the
// column of its first digit.
struct HexDumpPlace {
  int line;
  int column;
};
HexDumpPlace hex_dump_place(int offset);

}  // namespace k2
