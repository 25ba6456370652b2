// SPDX-License-Identifier: GPL-3.0-or-later
// Reception times as UTC milliseconds since 1970-01-01T00:00:00Z.
//
// A debug-print text file gives each frame's time of day only ("HH:MM:SS",
// with a suffix in some programs). Its date comes from the file's
// modification time, which the receiving software sets during the pass: the
// date of that time (UTC), except that a time of day later than the file's
// own time of day belongs to the day before (the pass went over midnight).
// Times that carry their date ("YYYY-MM-DD HH:MM:SS", from KISS captures and
// live links) are taken as they are, as UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace k2 {

// The reception time of a record whose rx_time text is `rx_time`, read from a
// file last modified at `file_mtime_ms` (nothing when that is unknown).
// Nothing when the text is no time, or a time of day without a file time.
std::optional<std::int64_t> reception_time_ms(std::string_view rx_time,
                                              std::optional<std::int64_t> file_mtime_ms);

// "YYYY-MM-DD HH:MM:SS" (or with "T") at the start of `text`, as UTC.
std::optional<std::int64_t> dated_time_ms(std::string_view text);

// "HH:MM:SS" at the start of `text`: seconds since midnight.
std::optional<int> time_of_day_s(std::string_view text);

// The file's modification time, or nothing when it cannot be found.
std::optional<std::int64_t> file_mtime_ms(const std::string& path);

// ISO 8601 in UTC: "2016-09-30T23:59:58Z", with ".mmm" before the "Z" when
// the milliseconds are not 0.
std::string iso_utc(std::int64_t ms);

// An ISO 8601 time as given on a command line, taken as UTC: "YYYY-MM-DD",
// "YYYY-MM-DDTHH:MM", "YYYY-MM-DDTHH:MM:SS", optional ".fff" and "Z" (a blank
// may stand for the "T"). Nothing when the text is none of these.
std::optional<std::int64_t> parse_iso_utc(std::string_view text);

}  // namespace k2
