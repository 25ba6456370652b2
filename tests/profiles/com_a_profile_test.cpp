// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/com_a/com_a_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/chart_label.h"
#include "tests/profiles/decode_helpers.h"

namespace k2 {
namespace {

using namespace k2::testing;

// Each case writes bytes at a frame offset, decodes, and checks one channel's value and shown
// text. Multi-byte fields are little-endian, so {0xE8, 0x03} is raw 1000 and {0x80, 0x0C} is raw
// 3200.
TEST(ComAProfile, ChannelValues) {
  // The all-ones cases probe the limits. As current, 0xFFFF gives 8191 / 2.5, so only the low 13
  // bits count. As voltage, the same pattern gives -0.004, read as signed -1. Full u32 and s32
  // extremes must print in full, without rounding or an exponent.
  const ValueCase cases[] = {
      {"mode as bits", {{9, {0x05}}}, 1, 5, "00000101"},
      {"current raw -1", {{16, {0xFF, 0xFF}}}, 6, 8191 / 2.5, "3276.40"},
      {"voltage raw -1", {{18, {0xFF, 0xFF}}}, 7, -0.004, "-0.00"},
      {"VBatt TX voltage", {{22, {0xE7, 0x39}}}, 9, 0x39E0 / 2000.0, "7.41"},
      {"STM32 raw 1000", {{28, {0xE8, 0x03}}}, 12, 13.96875, "13.97"},
      {"PA raw 3200", {{30, {0x80, 0x0C}}}, 13, 25, "25.00"},
      {"DC offset raw 394", {{54, {0x8A, 0x01}}}, 24, (394 - 50.1) / 343.9, "1.00"},
      {"HAM RSSI raw 22026",
       {{60, {0x0A, 0x56, 0, 0}}},
       26,
       10 * std::log(22026.0) - 148,
       "-48.00"},
      {"channel 23 hidden u16", {{52, {0x01, 0x01}}}, 23, 257, "257"},
      {"channel 25 hidden s32", {{56, {0xFF, 0xFF, 0xFF, 0xFF}}}, 25, -1, "-1"},
      {"command count u32", {{48, {0xFF, 0xFF, 0xFF, 0xFF}}}, 22, 4294967295.0, "4294967295"},
      {"FM SQL s32", {{76, {0x00, 0x00, 0x00, 0x80}}}, 37, -2147483648.0, "-2147483648"},
      {"AVR runtime at 96", {{96, {1, 0, 0, 1}}}, 46, 16777217, "16777217"},
      {"TX gain signed", {{66, {0xFF, 0xFF}}}, 28, -1, "-1"},
      {"PA overtemp", {{64, {85}}}, 27, 85, "85"},
  };
  // decode_one builds a fresh Session for every case, so no case sees values left by an earlier
  // one.
  expect_values(com_a::profile(), frame(0x12, 0xA1, 100), cases);
}

TEST(ComAProfile, RssiOfZeroLeavesTheValueUnwritten) {
  // In a fresh slot the value stays 0; the other channels are still written.
  const Decoded d = decode_one(com_a::profile(), with(frame(0x12, 0xA1, 100), {{72, {9}}}));
  // A raw RSSI of 0 has no logarithm in 10 * log(raw) - 148. Channel 26 therefore keeps its
  // initial 0 instead of holding minus infinity.
  EXPECT_EQ(d.values[26], 0);
  // Channel 33 still carries the 9 poked at offset 72, which shows the decode went on past the
  // skipped RSSI.
  EXPECT_EQ(d.values[33], 9);
}

TEST(ComAProfile, SignatureAndTable) {
  EXPECT_EQ(decode_one(com_a::profile(), frame(0x12, 0xA1, 100)).count, 1);
  // 0x13 and 0xBB are the leading bytes the COM B and OBC B tests use, so this profile must not
  // claim their frames.
  EXPECT_EQ(decode_one(com_a::profile(), frame(0x13, 0xA1, 100)).count, 0);
  EXPECT_EQ(decode_one(com_a::profile(), frame(0xBB, 0xA1, 100)).count, 0);
  const TelemetryProfile& p = com_a::profile();
  ASSERT_EQ(p.channel_count(), 47);
  std::set<std::pair<int, int>> cells;
  for (const ChannelDef& ch : p.channels) {
    // Hidden channels such as 23 and 25 have no cell. The 45 distinct pairs from 47 channels fill
    // the grid.
    if (ch.cell.visible()) cells.insert({ch.cell.row, ch.cell.column});
  }
  EXPECT_EQ(cells.size(), 45u);  // every cell of the 15 x 3 grid
  EXPECT_EQ(p.channels[23].caption, "");
  EXPECT_EQ(p.channels[25].caption, "");
  EXPECT_EQ(p.initial_channel, 9);
  EXPECT_EQ(p.rx_time_suffix, " UTC");
  // The label drops the " UTC" suffix and any date part, and passes a text with neither unchanged.
  EXPECT_EQ(chart_row_label(p.chart_row_label, "12:34:56 UTC", ""), "12:34:56");
  EXPECT_EQ(chart_row_label(p.chart_row_label, "2016-09-21 10:14:02", ""), "10:14:02");
  EXPECT_EQ(chart_row_label(p.chart_row_label, "1234", ""), "1234");
}

}  // namespace
}  // namespace k2
