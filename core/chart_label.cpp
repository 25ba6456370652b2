// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/chart_label.h"

namespace k2 {

namespace {

constexpr std::size_t kClockLength = 8;      // "HH:MM:SS"
constexpr std::size_t kDatedLength = 19;     // "YYYY-MM-DD HH:MM:SS"
// In "2016-09-21 10:14:02" the clock starts at index 11, after the date and its space.
constexpr std::size_t kClockAfterDate = 11;  // the clock from the 12th character on

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// Only the first 8 characters are checked, so trailing text such as " UTC" still counts as a
// clock.
bool is_clock(std::string_view t) {
  return t.size() >= kClockLength && digit(t[0]) && digit(t[1]) && t[2] == ':' && digit(t[3]) &&
         digit(t[4]) && t[5] == ':' && digit(t[6]) && digit(t[7]);
}

}  // namespace

std::string_view time_of_day(std::string_view time) {
  // The dated form is tried first: "2016-09-21 10:14:02" gives "10:14:02".
  if (time.size() >= kDatedLength && is_clock(time.substr(kClockAfterDate))) {
    return time.substr(kClockAfterDate, kClockLength);
  }
  if (is_clock(time)) return time.substr(0, kClockLength);
  return {};
}

std::optional<int> seconds_of_day(std::string_view t) {
  if (!is_clock(t)) return std::nullopt;
  auto two = [&](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  // "10:14:02" gives 10*3600 + 14*60 + 2 = 36842; the digits are not range-checked, so "99:99:99"
  // gives 362439.
  return two(0) * 3600 + two(3) * 60 + two(6);
}

std::string_view label_source(ChartLabel rule, std::string_view rx_time,
                              std::string_view obc_time) {
  // Falls back to obc_time only under the time-of-day rule and only when rx_time is empty.
  return rule == ChartLabel::TimeOfDay && rx_time.empty() ? obc_time : rx_time;
}

std::string_view chart_row_label(ChartLabel rule, std::string_view rx_time,
                                 std::string_view obc_time) {
  const std::string_view source = label_source(rule, rx_time, obc_time);
  if (const std::string_view clock = time_of_day(source); !clock.empty()) return clock;
  switch (rule) {
    case ChartLabel::TimeOfDay:
      // No clock found: the text after its 11th character, or empty when there is none.
      return source.size() > 11 ? source.substr(11) : std::string_view();
    case ChartLabel::WholeRxTime:
      return rx_time;
    case ChartLabel::First8:
      // At most the first 8 characters, fewer when rx_time is shorter.
      return rx_time.substr(0, rx_time.size() < 8 ? rx_time.size() : 8);
  }
  return {};
}

}  // namespace k2
