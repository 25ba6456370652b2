// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record_search.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "core/chart_label.h"

namespace k2 {

namespace {

// Used both to reject typed times of a day or more and to measure record distances around
// midnight.
constexpr int kSecondsPerDay = 24 * 3600;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// False for an empty view, so an empty answer is never taken as a record number.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "H:MM", "HH:MM" or "HH:MM:SS" as seconds since midnight.
std::optional<int> typed_time(std::string_view s) {
  const std::size_t colon = s.find(':');
  // A colon first, or after more than two hour digits, cannot be a time: ":30" and "123:00" give
  // nothing.
  if (colon == std::string_view::npos || colon == 0 || colon > 2) return std::nullopt;
  // A one-digit hour gets a leading zero and a missing seconds part gets ":00": "7:05" becomes
  // "07:05:00".
  std::string clock(colon == 1 ? "0" : "");
  clock += s;
  if (clock.size() == 5) clock += ":00";
  const std::optional<int> seconds = seconds_of_day(clock);
  if (!seconds || clock.size() != 8) return std::nullopt;
  // Positions 3 and 6 hold the tens of minutes and seconds, so "07:65:00" is refused.
  if (*seconds >= kSecondsPerDay || clock[3] > '5' || clock[6] > '5') return std::nullopt;
  return seconds;
}

}  // namespace

int find_record(const TelemetryProfile& profile, const RecordStore& store,
                std::string_view answer) {
  const int count = store.count();
  if (count == 0) return 0;
  std::string_view s = trimmed(answer);
  if (!s.empty() && s.front() == '#') s = trimmed(s.substr(1));
  if (all_digits(s)) {
    // Ten or more digits lie past any count an int can hold, so the last record is returned
    // without calling atoi.
    if (s.size() > 9) return count;
    // "0" gives the first record and "99999" in a store of 40 gives record 40.
    return std::clamp(std::atoi(std::string(s).c_str()), 1, count);
  }
  const std::optional<int> wanted = typed_time(s);
  if (!wanted) return 0;
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int n = 1; n <= count; ++n) {
    const std::string_view time =
        time_of_day(label_source(profile.chart_row_label, store.rx_time(n), store.obc_time(n)));
    const std::optional<int> seconds = seconds_of_day(time);
    if (!seconds) continue;
    const int d = std::abs(*seconds - *wanted);
    // The shorter way round the clock: 23:59:59 against 00:00:00 gives d = 86399 and a distance of
    // 1.
    const int distance = std::min(d, kSecondsPerDay - d);
    // Strict less-than keeps the first of equally near records.
    if (distance < best_distance) {
      best = n;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace k2
