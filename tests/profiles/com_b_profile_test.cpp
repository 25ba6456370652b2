// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/com_b/com_b_profile.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/profiles/decode_helpers.h"

namespace k2 {
namespace {

using namespace k2::testing;

// The current and temperature cases trace the formulas. 0xE064 keeps its low 13 bits, 0x0064 =
// 100, and 100 / 2.5 = 40. STM32 raw 1038 gives 1038 * 3000 / 4096 = 760.2539, minus 760 is
// 0.2539, divided by 2.5 is 0.1016, plus 25 is 25.1016. PA raw 3200 / 128 = 25 and -128 / 128 =
// -1.
TEST(ComBProfile, ChannelValues) {
  const ValueCase cases[] = {
      {"RX current 0xE064", {{6, {0x64, 0xE0}}}, 0, 40, "40.00"},
      {"RX voltage raw 6567", {{8, {0xA7, 0x19}}}, 1, 3.28, "3.28"},
      {"STM32 raw 1038", {{14, {0x0E, 0x04}}}, 4, 25.1015625, "25.10"},
      {"STM32 raw -32768",
       {{14, {0x00, 0x80}}},
       4,
       (-32768 * 3000.0 / 4096 - 760) / 2.5 + 25,
       "-9879.00"},
      {"STM32 raw 32767",
       {{14, {0xFF, 0x7F}}},
       4,
       (32767 * 3000.0 / 4096 - 760) / 2.5 + 25,
       "9320.71"},
      {"PA raw 3200", {{16, {0x80, 0x0C}}}, 5, 25, "25.00"},
      {"PA raw -128", {{16, {0x80, 0xFF}}}, 5, -1, "-1.00"},
      {"reset count signed", {{37, {0xFF, 0xFF}}}, 15, -1, "-1"},
      {"TX disable 2", {{55, {2}}}, 25, 2, "True"},
      {"TX disable 0", {{55, {0}}}, 25, 0, "False"},
      {"RSSI word", {{30, {0x7F, 0x05}}}, 12, -66.5, "-66.50"},
      {"runtime u32", {{32, {0x10, 0x0E, 0x00, 0x00}}}, 13, 3600, "3600"},
      {"RF RX count u32 at 50", {{50, {0, 0, 0, 1}}}, 23, 16777216, "16777216"},
      {"overtemp enable at 60", {{60, {1}}}, 30, 1, "True"},
  };
  // The base frame uses the COM B leading byte 0x13, with 61 as the frame builder's third
  // argument.
  expect_values(com_b::profile(), frame(0x13, 0xA1, 61), cases);
}

TEST(ComBProfile, SignatureAndTable) {
  EXPECT_EQ(decode_one(com_b::profile(), frame(0x13, 0xA1, 61)).count, 1);
  EXPECT_EQ(decode_one(com_b::profile(), frame(0xBB, 0xA1, 61)).count, 0);
  // The COM A leading byte 0x12 must be rejected here.
  EXPECT_EQ(decode_one(com_b::profile(), frame(0x12, 0xA1, 61)).count, 0);
  const TelemetryProfile& p = com_b::profile();
  ASSERT_EQ(p.channel_count(), 31);
  std::set<std::pair<int, int>> cells;
  for (const ChannelDef& ch : p.channels) {
    // Unlike COM A, every COM B channel must have a cell. The caption names the channel that
    // fails.
    EXPECT_TRUE(ch.cell.visible()) << ch.caption;
    cells.insert({ch.cell.row, ch.cell.column});
  }
  EXPECT_EQ(cells.size(), 31u);
  // Rows 10 and 11 of column 3 stay empty in this layout.
  EXPECT_EQ(cells.count({10, 3}) + cells.count({11, 3}), 0u);
  int units = 0;
  for (const ChannelDef& ch : p.channels) units += ch.unit.empty() ? 0 : 1;
  EXPECT_EQ(units, 8);  // channels 0 to 5, 12 and 13
  EXPECT_EQ(p.inputs[0].menu_caption, "Open KISS File");
  EXPECT_EQ(p.inputs[1].menu_caption, "Open Text File");
  EXPECT_EQ(p.initial_channel, 5);
}

}  // namespace
}  // namespace k2
