// SPDX-License-Identifier: GPL-3.0-or-later
// The text that labels a record's point on the trend chart.
#pragma once

#include <optional>
#include <string_view>

#include "core/profile.h"

namespace k2 {

// The time of day ("HH:MM:SS") that a record's time carries: characters 12
// to 19 of a time with a date in front ("2016-09-21 10:14:02"), else its
// first 8 characters ("10:14:02 UTC"). Empty when neither place holds one.
std::string_view time_of_day(std::string_view time);

// Seconds since midnight of a "HH:MM:SS" text as time_of_day() gives it.
std::optional<int> seconds_of_day(std::string_view hh_mm_ss);

// The time a record is labelled and found by: its rx_time, or under the
// time-of-day rule its obc_time where the rx_time is empty.
std::string_view label_source(ChartLabel rule, std::string_view rx_time, std::string_view obc_time);

// The label of a record with these times: its time of day wherever the time
// carries one, so that labels neither come out empty nor repeat the date of
// every record; otherwise the profile's rule.
std::string_view chart_row_label(ChartLabel rule, std::string_view rx_time,
                                 std::string_view obc_time);

}  // namespace k2
