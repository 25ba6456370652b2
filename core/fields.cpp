// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fields.h"

namespace k2 {

// Bits 0-6 hold the code, bits 7-8 the filter gain and bits 9-10 the LNA gain. Higher bits are
// ignored, and gain pairs not listed take no correction. Example: code 100 with both gains 2 gives
// 100 / 2 - 130 = -80 dBm.
double rssi_dbm(std::uint32_t raw) {
  const int code = static_cast<int>(raw & 0x7Fu);
  const int filter_gain = static_cast<int>((raw >> 7) & 3u);
  const int lna_gain = static_cast<int>((raw >> 9) & 3u);
  int correction = 0;
  if (lna_gain == 2 && filter_gain == 2) {
    correction = 0;
  } else if (lna_gain == 1 && filter_gain == 2) {
    correction = 24;
  } else if (lna_gain == 1 && filter_gain == 1) {
    correction = 38;
  } else if (lna_gain == 1 && filter_gain == 0) {
    correction = 58;
  } else if (lna_gain == 0 && filter_gain == 0) {
    correction = 86;
  }
  return (code + correction) / 2.0 - 130.0;
}

// A leading "0x" or "&H", in either case, is dropped. Reading stops at the first non-digit, so
// "1Fz" gives 31.
std::int32_t hex_value(std::string_view text) {
  if (text.size() >= 2) {
    const char c0 = text[0];
    const char c1 = text[1];
    if ((c0 == '0' && (c1 == 'x' || c1 == 'X')) || (c0 == '&' && (c1 == 'h' || c1 == 'H'))) {
      text.remove_prefix(2);
    }
  }
  std::uint32_t value = 0;
  for (const char c : text) {
    const int d = hex_digit(c);
    if (d < 0) break;
    // Example: "80000000" reaches 0x8000000 after seven digits and gives 0, while "7FFFFFFF" fits.
    if (value > 0x7FFFFFFu) return 0;  // the next digit would pass 2147483647
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return static_cast<std::int32_t>(value);
}

// Highest bit first: 5 gives "00000101".
std::string bits8(std::uint8_t b) {
  std::string s(8, '0');
  for (int i = 0; i < 8; ++i) {
    if (b & (0x80 >> i)) s[static_cast<std::size_t>(i)] = '1';
  }
  return s;
}

std::string pad_right(std::string_view text, int width) {
  std::string s(text);
  if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
    s.append(static_cast<std::size_t>(width) - s.size(), ' ');
  }
  return s;
}

}  // namespace k2
