// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/chart_label.h"

#include <gtest/gtest.h>

namespace k2 {
namespace {

struct LabelCase {
  ChartLabel rule;
  std::string_view rx_time;
  std::string_view obc_time;
  std::string_view label;
};

TEST(ChartLabel, TimeOfDayWhereverTheTimeHasOneElseTheRule) {
  using R = ChartLabel;
  const LabelCase cases[] = {
      // Text files: 8 characters of time, with " UTC" in the COM programs.
      {R::TimeOfDay, "10:14:02", "2016/09/21 10:14:09", "10:14:02"},
      {R::WholeRxTime, "10:14:02", "", "10:14:02"},
      {R::First8, "12:34:56 UTC", "", "12:34:56"},
      // Capture files: a date in front of the time.
      {R::TimeOfDay, "2016-09-21 10:14:02", "x", "10:14:02"},
      {R::First8, "2016-09-21 10:14:02", "", "10:14:02"},
      {R::WholeRxTime, "2016-09-21 10:14:02", "", "10:14:02"},
      {R::First8, "2016-09-21 10:14:02 UTC", "", "10:14:02"},
      // The OBC time where there is no RX time.
      {R::TimeOfDay, "", "2016/09/21 10:14:02", "10:14:02"},
      {R::WholeRxTime, "", "2016/09/21 10:14:02", ""},
      // No time of day: the rule as it stands.
      {R::TimeOfDay, "2016-09-21 10:1x:02", "", "10:1x:02"},
      {R::TimeOfDay, "10:14", "", ""},
      {R::WholeRxTime, "pass 7", "", "pass 7"},
      {R::First8, "1234", "", "1234"},
      {R::First8, "2016-09-21", "", "2016-09-"},
      {R::First8, "", "", ""},
  };
  for (const LabelCase& c : cases) {
    EXPECT_EQ(chart_row_label(c.rule, c.rx_time, c.obc_time), c.label)
        << static_cast<int>(c.rule) << " \"" << c.rx_time << "\" \"" << c.obc_time << "\"";
  }
}

TEST(ChartLabel, SecondsOfDay) {
  EXPECT_EQ(seconds_of_day("00:00:00"), 0);
  EXPECT_EQ(seconds_of_day("10:14:02"), 36842);
  EXPECT_EQ(seconds_of_day("23:59:59 UTC"), 86399);
  EXPECT_EQ(seconds_of_day("10:14"), std::nullopt);
  EXPECT_EQ(seconds_of_day("1a:14:02"), std::nullopt);
}

}  // namespace
}  // namespace k2
