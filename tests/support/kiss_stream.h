// SPDX-License-Identifier: GPL-3.0-or-later
// KISS streams for the live tests: a varied stream of frames, and the 9-byte
// timestamp frame.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/frames.h"

namespace k2::testing {

// A 9-byte timestamp frame: type 9, `ms` as an 8-byte big-endian number.
inline std::string kiss_count_timestamp(std::uint64_t ms) {
  Bytes data(8);
  for (int i = 0; i < 8; ++i) data[i] = static_cast<std::uint8_t>(ms >> (56 - 8 * i));
  return kiss_frame(data, 9);
}

// A frame of the kind with signature (s0, s1) whose fields vary with `n` and
// hold the bytes KISS escapes.
inline Bytes varied_frame(std::uint8_t s0, std::uint8_t s1, int n, std::size_t length = 104) {
  Bytes b = frame(s0, s1, length);
  for (std::size_t i = 6; i < b.size(); ++i)
    b[i] = static_cast<std::uint8_t>((n * 37 + i * 11) & 0xFF);
  if (b.size() > 20) {
    b[10] = 0xC0;
    b[11] = 0xDB;
  }
  return b;
}

// Frames of every sort the live decoder meets, for the kind (s0, s1): data
// frames with and without timestamp frames of both kinds before them, a short
// frame, frames of another kind, an escape that escapes nothing, bytes between
// frames, two FENDs in a row and a count past the year 9999.
inline std::string mixed_stream(std::uint8_t s0, std::uint8_t s1) {
  std::string s;
  s += kiss_frame(varied_frame(s0, s1, 1));  // no timestamp yet: the clock's time
  s += kiss_frame(varied_frame(s0, s1, 2));
  s += kiss_timestamp("2016-09-21 10:14:02");
  s += kiss_frame(varied_frame(s0, s1, 3));
  s += kiss_frame(varied_frame(0x00, 0x00, 4));  // another kind
  s += "garbage between frames\xC0";
  s += "\xC0\xC0";                               // two FENDs in a row
  s += kiss_count_timestamp(1'474'453'262'999);  // 2016-09-21 10:21:02.999
  s += kiss_frame(varied_frame(s0, s1, 5, 40));
  s += kiss_frame(Bytes{0x01, 0x02, 0x03});  // short: the rest of the buffer shows through
  // FESC before a plain byte: both pass; the data are 01 02 DB 41 s0 s1.
  for (const std::uint8_t b : Bytes{0xC0, 0x00, 0x01, 0x02, 0xDB, 0x41, s0, s1, 0xC0}) {
    s += static_cast<char>(b);
  }
  s += kiss_count_timestamp(253'402'300'800'000);  // past 9999-12-31 23:59:59: passed over
  s += kiss_frame(varied_frame(s0, s1, 6, 300));
  s += kiss_timestamp("2016-09-21 10:30:00");
  s += kiss_frame(varied_frame(s0, s1, 7, 1000));  // beyond the buffer's end
  return s;
}

}  // namespace k2::testing
