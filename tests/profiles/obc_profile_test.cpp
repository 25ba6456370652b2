// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>

#include "core/chart_label.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/profiles/decode_helpers.h"

namespace k2 {
namespace {

using namespace k2::testing;

TEST(ObcProfile, AllZeroFrame) {
  // frame() is called here without the third argument used by the COM tests.
  const Decoded d = decode_one(obc::obcb_profile(), frame(0xBB, 0xA1));
  ASSERT_EQ(d.count, 1);
  // The year is printed as 2000 plus the raw byte, with zero-padded fields, so an all-zero time
  // prints as "2000/00/00 00:00:00".
  EXPECT_EQ(d.obc_time, "2000/00/00 00:00:00");
  for (int i = 0; i < 62; ++i) {
    if (i == 15) {
      // The DC offset formula (raw * 32 - 50.1) / 343.9 is nonzero at raw 0.
      EXPECT_DOUBLE_EQ(d.values[15], -50.1 / 343.9);
      EXPECT_EQ(d.texts[15], "-0.15");
    } else if (i == 17) {
      // The RSSI byte has 148 subtracted, so raw 0 gives -148.
      EXPECT_EQ(d.values[17], -148);
      EXPECT_EQ(d.texts[17], "-148.00");
    } else if (i == 25) {
      // The COM B RSSI word maps raw 0 to -87. Every other channel must stay exactly 0.
      EXPECT_EQ(d.values[25], -87);
      EXPECT_EQ(d.texts[25], "-87.00");
    } else {
      EXPECT_EQ(d.values[static_cast<std::size_t>(i)], 0) << i;
    }
  }
}

TEST(ObcProfile, ChannelValues) {
  // Traces through the scalings: 0xFF * 256 = 65280. 0x19A7 keeps 0x19A0, dropping the low four
  // bits, then / 2000 gives 3.28. 0xFFF0 is -16, and -16 / 16 = -1. DC offset raw 11 gives (352 -
  // 50.1) / 343.9 = 0.878, shown as "0.88".
  const ValueCase cases[] = {
      {"TX gain x256", {{33, {0xFF}}}, 18, 65280, "65280"},
      {"13-bit current", {{34, {0xFF, 0xFF}}}, 19, 8191 / 100.0 / 0.025, "3276.40"},
      {"voltage low bits cleared", {{36, {0x07, 0x00}}}, 20, 0, "0.00"},
      {"voltage", {{40, {0xA7, 0x19}}}, 22, 0x19A0 / 2000.0, "3.28"},
      {"battery temp s16 / 16", {{62, {0xF0, 0xFF}}}, 38, -1, "-1.00"},
      {"PA temp / 8 / 16", {{42, {0x80, 0x0C}}}, 23, 25, "25.00"},
      {"u32 counter in full", {{20, {0xFF, 0xFF, 0xFF, 0xFF}}}, 8, 4294967295.0, "4294967295"},
      {"u32 with two decimals", {{44, {0x01, 0x00, 0x00, 0x00}}}, 24, 1, "1.00"},
      {"VBat TX x32", {{26, {10}}}, 11, 320, "320.00"},
      {"RSSI byte - 148", {{32, {100}}}, 17, -48, "-48.00"},
      {"MPPT x3", {{51, {255}}}, 27, 765, "765"},
      {"5V x15", {{56, {2}}}, 32, 30, "30"},
      {"VBat x10", {{58, {2}}}, 34, 20, "20"},
      {"cell x20", {{61, {200}}}, 37, 4000, "4000"},
      {"EPS flags signed", {{64, {0xFE, 0xFF}}}, 39, -2, "-2"},
      {"gyro signed", {{94, {0x00, 0x80}}}, 56, -32768, "-32768"},
      {"longitude", {{98, {0x9C, 0xFF}}}, 58, -100, "-100"},
      {"altitude", {{100, {0x02, 0x02}}}, 59, 514, "514"},
      {"latitude", {{102, {47}}}, 60, 47, "47"},
      {"ADCS HW status at 103", {{103, {0x5A}}}, 61, 0x5A, "90"},
      {"COM B RSSI word", {{48, {0x7F, 0x05}}}, 25, -66.5, "-66.50"},
      {"DC offset", {{30, {11}}}, 15, (11 * 32 - 50.1) / 343.9, "0.88"},
      {"reserved 29 and 31 never written", {{29, {0xFF}}, {31, {0xFF}}}, 14, 0, "0.00"},
      {"reserved 16", {{31, {0xFF}}}, 16, 0, "0.00"},
      {"OnDuty", {{6, {1}}}, 0, 1, "1"},
      {"interrupt count", {{96, {0x34, 0x12}}}, 57, 0x1234, "4660"},
  };
  expect_values(obc::obcb_profile(), frame(0xBB, 0xA1), cases);
}

TEST(ObcProfile, ObcTime) {
  Bytes f = frame(0xBB, 0xA1);
  f[7] = 5;
  f[8] = 9;
  f[9] = 21;
  f[10] = 123;
  f[11] = 4;
  f[12] = 59;
  // Bytes 7 to 12 are year offset, month, day, hour, minute and second. They are printed without
  // range checks, so hour 123 appears as is, and year 5 becomes 2005.
  EXPECT_EQ(decode_one(obc::obcb_profile(), f).obc_time, "2005/09/21 123:04:59");
}

TEST(ObcProfile, SignaturesOfTheTwoSides) {
  EXPECT_EQ(decode_one(obc::obcb_profile(), frame(0xBB, 0xA1)).count, 1);
  EXPECT_EQ(decode_one(obc::obcb_profile(), frame(0xAA, 0xA1)).count, 0);
  EXPECT_EQ(decode_one(obc::obca_profile(), frame(0xAA, 0xA1)).count, 1);
  EXPECT_EQ(decode_one(obc::obca_profile(), frame(0xBB, 0xA1)).count, 0);
  // A second argument of 0xA2 instead of 0xA1 is rejected as well.
  EXPECT_EQ(decode_one(obc::obcb_profile(), frame(0xBB, 0xA2)).count, 0);
  // Both sides decode the same layout.
  Bytes b = with(frame(0xBB, 0xA1), {{6, {3}}, {44, {9, 0, 0, 0}}, {7, {16}}});
  Bytes a = b;
  // Only the leading byte differs between the two frames, so equal values prove both profiles read
  // the same offsets.
  a[4] = 0xAA;
  const Decoded db = decode_one(obc::obcb_profile(), b);
  const Decoded da = decode_one(obc::obca_profile(), a);
  EXPECT_EQ(db.values, da.values);
  EXPECT_EQ(db.obc_time, da.obc_time);
}

TEST(ObcProfile, TableData) {
  const TelemetryProfile& p = obc::obcb_profile();
  ASSERT_EQ(p.channel_count(), 62);
  std::set<std::pair<int, int>> cells;
  for (const ChannelDef& ch : p.channels) {
    if (!ch.cell.visible()) continue;
    // insert returns false on a repeated cell, which flags two visible channels sharing a place.
    // The row must also lie within the grid.
    EXPECT_TRUE(cells.insert({ch.cell.row, ch.cell.column}).second) << ch.caption;
    EXPECT_LE(ch.cell.row, p.geometry.grid_rows);
  }
  // Of 62 channels, the two hidden ones (14 and 16) leave 60 for the grid.
  EXPECT_EQ(cells.size(), 60u);  // every cell of the 20 x 3 grid
  EXPECT_FALSE(p.channels[14].cell.visible());
  EXPECT_FALSE(p.channels[16].cell.visible());
  EXPECT_EQ(p.channels[15].caption, "COM A HAM DC Offs");
  EXPECT_EQ(p.initial_channel, 15);
  EXPECT_EQ(p.window_title, "Korvella-2 OBC B Reatltime Telemetry Decoder (QX4ZT)");
  // The captions are compared exactly, trailing space included.
  EXPECT_EQ(p.inputs[0].menu_caption, "Open KISS File ");
  EXPECT_EQ(p.inputs[1].menu_caption, "Open Textfile");
  const TelemetryProfile& a = obc::obca_profile();
  EXPECT_EQ(a.window_title, "Korvella-2 OBC A Reatltime Telemetry Decoder (QX4ZT)");
  EXPECT_EQ(a.tlm_title.size(), 69u);
  EXPECT_EQ(p.tlm_title.size(), 69u);
  // OBC A offers a single input against OBC B's two.
  ASSERT_EQ(a.inputs.size(), 1u);
  EXPECT_EQ(a.inputs[0].menu_caption, "Open");
  EXPECT_EQ(a.geometry.client_width, 10545);
  EXPECT_EQ(a.geometry.rx_field.x, 9120);
  EXPECT_EQ(a.geometry.obc_look.points, 9.75);
  int wide = 0;
  for (const ChannelDef& ch : p.channels) wide += ch.wide_unit ? 1 : 0;
  // Exactly three OBC B channels use the wide unit column.
  EXPECT_EQ(wide, 3);
}

TEST(ObcProfile, ChartLabels) {
  // OBC B takes the time part of the first text when it has one, ignoring the OBC time.
  EXPECT_EQ(chart_row_label(obc::obcb_profile().chart_row_label, "2016-09-21 10:14:02", "x"),
            "10:14:02");
  // With an empty first text, OBC B falls back to the time part of the second.
  EXPECT_EQ(chart_row_label(obc::obcb_profile().chart_row_label, "", "2016/09/21 10:14:02"),
            "10:14:02");
  EXPECT_EQ(chart_row_label(obc::obcb_profile().chart_row_label, "10:14:02", "2016/09/21 10:14:02"),
            "10:14:02");
  // OBC A uses only the first text, even when the second is cut short.
  EXPECT_EQ(chart_row_label(obc::obca_profile().chart_row_label, "10:14:02", "2016/09/21 1"),
            "10:14:02");
  // With an empty first text, OBC A gives no label at all.
  EXPECT_EQ(chart_row_label(obc::obca_profile().chart_row_label, "", "2016/09/21 10:14:02"), "");
}

}  // namespace
}  // namespace k2
