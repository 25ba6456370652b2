// SPDX-License-Identifier: GPL-3.0-or-later
// Builders for test input: debug-print text units and KISS frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace k2::testing {

using Bytes = std::vector<std::uint8_t>;

// A frame of `length` zero bytes with the signature at offsets 4 and 5.
inline Bytes frame(std::uint8_t sig0, std::uint8_t sig1, std::size_t length = 104) {
  Bytes b(length, 0);
  if (length > 5) {
    b[4] = sig0;
    b[5] = sig1;
  }
  return b;
}

// The hex lines of a unit: 16 bytes a line, "0000: 00 11 ..." with `eol`.
inline std::string hex_lines(const Bytes& bytes, const std::string& eol = "\n") {
  std::string out;
  char buf[8];
  for (std::size_t i = 0; i < bytes.size(); i += 16) {
    std::snprintf(buf, sizeof buf, "%04X:", static_cast<unsigned>(i));
    out += buf;
    for (std::size_t j = i; j < bytes.size() && j < i + 16; ++j) {
      std::snprintf(buf, sizeof buf, " %02X", bytes[j]);
      out += buf;
    }
    out += eol;
  }
  return out;
}

inline const std::string kSeparator = "*********************************";

// One debug-print unit; an empty `time` leaves out the time line.
inline std::string text_unit(const Bytes& bytes, const std::string& time = "",
                             const std::string& eol = "\n") {
  std::string out = "pdu_length = " + std::to_string(bytes.size()) + eol;
  if (!time.empty()) out += "@UTC " + time + " byte_corr = 0" + eol;
  out += hex_lines(bytes, eol);
  out += kSeparator + eol;
  return out;
}

// `n` debug-print units of the frame `base` in which byte `counter` counts up
// from `first`. Unit i is received at `time_prefix` followed by the two-digit
// seconds i % 60 ("10:00:00", "10:00:01", ...); an empty prefix leaves out the
// time lines.
inline std::string counted_units(Bytes base, int n, std::size_t counter, int first = 1,
                                 const std::string& time_prefix = "10:00:") {
  std::string out;
  for (int i = 0; i < n; ++i) {
    base[counter] = static_cast<std::uint8_t>(first + i);
    std::string time;
    if (!time_prefix.empty()) {
      const int second = i % 60;
      time =
          time_prefix + static_cast<char>('0' + second / 10) + static_cast<char>('0' + second % 10);
    }
    out += text_unit(base, time);
  }
  return out;
}

// `n` OBC B units, byte 6 counting up from `first`, received from 10:00:00 on.
inline std::string obcb_units(int n, int first = 1) {
  return counted_units(frame(0xBB, 0xA1), n, 6, first);
}

// A KISS frame: FEND, the escaped type byte and data, FEND.
inline std::string kiss_frame(const Bytes& data, std::uint8_t type = 0) {
  std::string out(1, '\xC0');
  auto put = [&](std::uint8_t b) {
    if (b == 0xC0) {
      out += "\xDB\xDC";
    } else if (b == 0xDB) {
      out += "\xDB\xDD";
    } else {
      out += static_cast<char>(b);
    }
  };
  put(type);
  for (std::uint8_t b : data) put(b);
  out += '\xC0';
  return out;
}

// A timestamp frame: type 9, 19 characters of time, 8 more bytes.
inline std::string kiss_timestamp(const std::string& time19, std::uint8_t filler = 0) {
  Bytes data(time19.begin(), time19.end());
  data.resize(19, ' ');
  data.insert(data.end(), 8, filler);
  return kiss_frame(data, 9);
}

}  // namespace k2::testing
