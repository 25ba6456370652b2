// SPDX-License-Identifier: GPL-3.0-or-later
// The plain, byte-by-byte forms of the field extraction and of the OBC time's
// and frame dump's number texts. The programs decode with faster table-driven
// code; tests compare it with these.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/frame_buffer.h"

namespace k2::reference {

// Little-endian assembly over a byte array numbered from 1: element `first`
// has weight 1, the sign (unless `is_unsigned`) in element `last`. `last` <= 0
// means the highest element. A reversed or negative range gives -1; an element
// outside the array gives 0.
inline double le_integer(std::span<const std::uint8_t> bytes, std::int32_t first, std::int32_t last,
                         bool is_unsigned) {
  // Element numbers count from 1; bytes[0] is not an element.
  const std::int64_t highest = static_cast<std::int64_t>(bytes.size()) - 1;
  const std::int64_t lo = first;
  const std::int64_t hi = last <= 0 ? highest : last;
  if (hi < lo || lo < 0) return -1.0;
  if (lo < 1 || hi > highest) return 0.0;
  double weight = 1.0;
  double result = bytes[static_cast<std::size_t>(lo)];
  for (std::int64_t i = lo + 1; i <= hi; ++i) {
    weight *= 256.0;
    const double b = bytes[static_cast<std::size_t>(i)];
    if (i == hi && !is_unsigned && b >= 128.0) {
      result += (b - 256.0) * weight;
    } else {
      result += b * weight;
    }
  }
  return result;
}

// Copies `n` bytes of the frame buffer from `offset` into an array numbered
// from 1 (bytes outside the buffer read 0) and assembles them.
inline double extract(const FrameBuffer& fb, int offset, int n, bool is_unsigned) {
  std::uint8_t a[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const int at = offset + i;
    a[i + 1] = (at >= 0 && at < FrameBuffer::kSize) ? fb.bytes[static_cast<std::size_t>(at)] : 0;
  }
  return le_integer(std::span<const std::uint8_t>(a, static_cast<std::size_t>(n + 1)), 1, n,
                    is_unsigned);
}

inline std::int32_t u16le(const FrameBuffer& fb, int offset) {
  return static_cast<std::int32_t>(extract(fb, offset, 2, true));
}
inline std::int16_t s16le(const FrameBuffer& fb, int offset) {
  return static_cast<std::int16_t>(extract(fb, offset, 2, false));
}
inline std::uint32_t u32le(const FrameBuffer& fb, int offset) {
  return static_cast<std::uint32_t>(extract(fb, offset, 4, true));
}
inline std::int32_t s32le(const FrameBuffer& fb, int offset) {
  return static_cast<std::int32_t>(extract(fb, offset, 4, false));
}

// The decimal digits of b, with a leading "0" when b is 9 or less.
inline std::string two_digits(std::uint8_t b) {
  std::string s = std::to_string(b);
  if (b <= 9) s.insert(s.begin(), '0');
  return s;
}

// Two upper-case hexadecimal digits.
inline std::string hex_byte(std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[b >> 4], kDigits[b & 15]};
}

}  // namespace k2::reference
