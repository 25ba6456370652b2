// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reception_time.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace k2 {

namespace {

// Milliseconds in a UTC day.
constexpr std::int64_t kDayMs = 86'400'000;

// `n` decimal digits at text[at], or -1.
int digits(std::string_view text, std::size_t at, std::size_t n) {
  // Fails when the text is too short for all n digits; n is at most 4 here, so v cannot overflow.
  if (at + n > text.size()) return -1;
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<std::int64_t> date_ms(int y, int m, int d) {
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  // ok() turns away impossible dates such as February 30.
  if (!ymd.ok()) return std::nullopt;
  // sys_days counts days from 1970-01-01, negative before it.
  return static_cast<std::int64_t>(sys_days(ymd).time_since_epoch().count()) * kDayMs;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  // Rounds toward minus infinity: floor_div(-1, kDayMs) is -1, so one millisecond before 1970
  // falls on 1969-12-31.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::optional<int> time_of_day_s(std::string_view text) {
  const int h = digits(text, 0, 2), m = digits(text, 3, 2), s = digits(text, 6, 2);
  // The digit checks have already proven the text is at least 8 characters long, so text[2] and
  // text[5] are in range.
  if (h < 0 || m < 0 || s < 0 || text[2] != ':' || text[5] != ':') return std::nullopt;
  // A second of 60 is let through, for a leap second.
  if (h > 23 || m > 59 || s > 60) return std::nullopt;
  return h * 3600 + m * 60 + s;
}

std::optional<std::int64_t> dated_time_ms(std::string_view text) {
  const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
  if (y < 0 || mo < 0 || d < 0 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // The size test comes first, so text[10] and the 8 characters after index 11 are present.
  if (text.size() < 19 || (text[10] != ' ' && text[10] != 'T')) return std::nullopt;
  const auto tod = time_of_day_s(text.substr(11));
  const auto day = date_ms(y, mo, d);
  if (!tod || !day) return std::nullopt;
  return *day + std::int64_t{*tod} * 1000;
}

std::optional<std::int64_t> reception_time_ms(std::string_view rx_time,
                                              std::optional<std::int64_t> file_mtime_ms) {
  if (const auto dated = dated_time_ms(rx_time)) return dated;
  const auto tod = time_of_day_s(rx_time);
  if (!tod || !file_mtime_ms) return std::nullopt;
  // Example: with the file modified at 2016-10-01T00:10:00Z, "23:59:58" is later than 600 s into
  // the day, so it falls on the day before and gives 2016-09-30T23:59:58Z. An equal time of day
  // stays on the file's own day.
  const std::int64_t midnight = floor_div(*file_mtime_ms, kDayMs) * kDayMs;
  // The offset from midnight is never negative, so the integer division here rounds down.
  const std::int64_t file_tod_s = (*file_mtime_ms - midnight) / 1000;
  const std::int64_t day = *tod > file_tod_s ? midnight - kDayMs : midnight;
  return day + std::int64_t{*tod} * 1000;
}

std::optional<std::int64_t> file_mtime_ms(const std::string& path) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(std::filesystem::path(path), ec);
  if (ec) return std::nullopt;
  const auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
}

std::string iso_utc(std::int64_t ms) {
  using namespace std::chrono;
  // Floor division keeps `rest` within 0..kDayMs - 1 even for times before 1970.
  const std::int64_t day = floor_div(ms, kDayMs);
  const std::int64_t rest = ms - day * kDayMs;
  const year_month_day ymd{sys_days(days(day))};
  const int h = static_cast<int>(rest / 3'600'000), m = static_cast<int>(rest / 60'000 % 60),
            s = static_cast<int>(rest / 1000 % 60), f = static_cast<int>(rest % 1000);
  char buf[40];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", int(ymd.year()),
                        unsigned(ymd.month()), unsigned(ymd.day()), h, m, s);
  // 1500 ms gives "1970-01-01T00:00:01.500Z"; a whole second gives no fraction.
  if (f != 0) n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ".%03d", f);
  buf[n++] = 'Z';
  return std::string(buf, static_cast<std::size_t>(n));
}

std::optional<std::int64_t> parse_iso_utc(std::string_view text) {
  const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
  if (y < 0 || mo < 0 || d < 0 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto day = date_ms(y, mo, d);
  if (!day) return std::nullopt;
  std::string_view rest = text.substr(10);
  // A date alone, with or without "Z", is the start of that day.
  if (rest.empty() || rest == "Z") return day;
  if (rest[0] != 'T' && rest[0] != ' ') return std::nullopt;
  rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == 'Z') rest.remove_suffix(1);
  const int h = digits(rest, 0, 2), mi = digits(rest, 3, 2);
  // digits(rest, 3, 2) has already proven at least 5 characters, so rest[2] is in range.
  if (h < 0 || mi < 0 || rest[2] != ':' || h > 23 || mi > 59) return std::nullopt;
  std::int64_t ms = *day + (std::int64_t{h} * 60 + mi) * 60'000;
  rest.remove_prefix(5);
  if (rest.empty()) return ms;
  const int s = digits(rest, 1, 2);
  // The digit check at index 1 has proven at least 3 characters before rest[0] is read.
  if (rest[0] != ':' || s < 0 || s > 60) return std::nullopt;
  ms += std::int64_t{s} * 1000;
  rest.remove_prefix(3);
  if (rest.empty()) return ms;
  if (rest[0] != '.' || rest.size() < 2) return std::nullopt;
  int frac = 0, scale = 100;
  // The digits are weighted 100, 10, 1, then 0: ".5" gives 500, and ".123456" gives 123, though
  // every extra character must still be a digit.
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
    frac += (rest[i] - '0') * scale;
    scale /= 10;
  }
  return ms + frac;
}

}  // namespace k2
