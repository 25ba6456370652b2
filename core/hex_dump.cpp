// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/hex_dump.h"

namespace k2 {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
constexpr int kOffsetWidth = 5;  // "0010:"
constexpr int kByteWidth = 3;    // " 0F"
}  // namespace

std::vector<std::string> hex_dump_lines(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size(); at += kHexDumpBytesPerLine) {
    std::string line;
    // The line's offset is written as four digits, highest first, so only its low 16 bits show.
    for (int shift = 12; shift >= 0; shift -= 4) line += kDigits[(at >> shift) & 15];
    line += ':';
    // The last line ends with the last byte, so it may hold fewer than sixteen.
    for (std::size_t i = at; i < bytes.size() && i < at + kHexDumpBytesPerLine; ++i) {
      line += ' ';
      line += kDigits[bytes[i] >> 4];
      line += kDigits[bytes[i] & 15];
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

HexDumpPlace hex_dump_place(int offset) {
  return {offset / kHexDumpBytesPerLine,
          kOffsetWidth + (offset % kHexDumpBytesPerLine) * kByteWidth + 1};
}

}  // namespace k2
