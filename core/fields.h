// SPDX-License-Identifier: GPL-3.0-or-later
// The small functions the channel tables, the readers, the record view and the
// TLM listing share: the RSSI conversion, hexadecimal tokens and fixed-width texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace k2 {

// Received signal strength in dBm from a transceiver's 16-bit RSSI word.
double rssi_dbm(std::uint32_t raw);

// Value of a hexadecimal token ("ff", "0xFF", "&Hff"); 0 when there is no digit
// or the number does not fit a signed 32-bit integer.
std::int32_t hex_value(std::string_view text);

// The value of one hexadecimal digit, upper or lower case; -1 for any other
// character. Inline: the text reader calls it for every byte token.
inline constexpr std::array<std::int8_t, 256> kHexDigit = [] {
  std::array<std::int8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[static_cast<std::size_t>(c)] = c >= '0' && c <= '9'   ? static_cast<std::int8_t>(c - '0')
                                     : c >= 'A' && c <= 'F' ? static_cast<std::int8_t>(c - 'A' + 10)
                                     : c >= 'a' && c <= 'f' ? static_cast<std::int8_t>(c - 'a' + 10)
                                                            : std::int8_t{-1};
  }
  return t;
}();
inline int hex_digit(char c) {
  return kHexDigit[static_cast<unsigned char>(c)];
}

std::string bits8(std::uint8_t b);
std::string pad_right(std::string_view text, int width);

}  // namespace k2
