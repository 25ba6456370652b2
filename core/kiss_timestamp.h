// SPDX-License-Identifier: GPL-3.0-or-later
// Reception times of KISS streams: the 19-character time text, the two kinds
// of timestamp frame, and the name of a capture file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace k2 {

// "YYYY-MM-DD HH:MM:SS"
inline constexpr std::size_t kRxTimeLength = 19;

// The KISS type byte of both timestamp frames.
inline constexpr std::uint8_t kTimestampType = 9;
// Unescaped lengths, type byte included: the capture files' kind (19
// characters of time and 8 bytes more) and the kind that holds the
// milliseconds since 1970-01-01 00:00 UTC as an 8-byte big-endian number.
inline constexpr int kTextTimestampLength = 28;
inline constexpr int kCountTimestampLength = 9;

// The UTC time of `ms` milliseconds since 1970-01-01 00:00 as
// "YYYY-MM-DD HH:MM:SS", the seconds cut, not rounded. Nothing for a count
// past 9999-12-31 23:59:59.
std::optional<std::string> utc_time_text(std::uint64_t ms);

// The 8-byte big-endian number at `p`.
std::uint64_t big_endian_u64(const std::uint8_t* p);

// The data of a 28-byte timestamp frame (the type byte left out): the time
// text, blank-padded or cut to 19 characters, then `ms` as an 8-byte
// big-endian number.
std::string text_timestamp_data(std::string_view time, std::uint64_t ms);

// A frame as written to a capture file: FEND, the type byte and the data with
// FEND and FESC escaped, FEND.
std::string kiss_frame_bytes(std::uint8_t type, std::string_view data);

// The capture file's name for a program and a connection made at `ms`:
// "PROGRAM-YYYYMMDD-HHMMSS.kss" in UTC.
std::string capture_file_name(std::string_view program, std::uint64_t ms);

}  // namespace k2
