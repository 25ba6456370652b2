// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/com_b/com_b_profile.h"

#include <array>

#include "profiles/conversions.h"

namespace k2::com_b {

namespace {

using D = Display;
using X = Extract;

// Builds the row and column cell that places a channel in the window's grid. In the table below,
// rows run 1 to 11 to match grid_rows, and each offset counts bytes into the frame with the
// extract's width after it. For example, the U32LE at 26 takes bytes 26 to 29, so the next channel
// starts at 30; likewise the Byte at 36 is followed by the next channel at 37.
constexpr GridCell at(int row, int column) {
  return {row, column};
}

// clang-format off
constexpr std::array<ChannelDef, 31> kChannels{{
  // caption               unit   display         grid        offset extract  scale
  {"3v3 RX Current",       "mA",  D::TwoDecimals, at(1, 1),   6,  X::U16LE, conv::shunt_current_ma},
  {"3v3 RX Voltage",       "V",   D::TwoDecimals, at(1, 2),   8,  X::U16LE, conv::bus_voltage_v},
  {"3v3 TX Current",       "mA",  D::TwoDecimals, at(1, 3),   10, X::U16LE, conv::shunt_current_ma},
  {"3v3 TX Voltage",       "V",   D::TwoDecimals, at(2, 1),   12, X::U16LE, conv::bus_voltage_v},
  {"STM32 Temperature",    "C",   D::TwoDecimals, at(2, 2),   14, X::S16LE, conv::mcu_temp_c},
  {"PA Temperature",       "C",   D::TwoDecimals, at(2, 3),   16, X::S16LE, conv::sensor_temp_c},
  {"I2C1 TX Count",        "",    D::Integer,     at(3, 1),   18, X::U16LE, nullptr},
  {"I2C1 RX Count",        "",    D::Integer,     at(3, 2),   20, X::U16LE, nullptr},
  {"TX PLL Lock Status",   "",    D::Integer,     at(3, 3),   22, X::Byte,  nullptr},
  {"RX PLL Lock Status",   "",    D::Integer,     at(4, 1),   23, X::Byte,  nullptr},
  {"RF1 TX Count",         "",    D::Integer,     at(4, 2),   24, X::U16LE, nullptr},
  {"Command Count",        "",    D::Integer,     at(4, 3),   26, X::U32LE, nullptr},
  {"RSSI",                 "dBm", D::TwoDecimals, at(5, 1),   30, X::U16LE, conv::rssi_word_dbm},
  {"Runtime",              "s",   D::Integer,     at(5, 2),   32, X::U32LE, nullptr},
  {"Direct Instr Status",  "",    D::Integer,     at(11, 1),  36, X::Byte,  nullptr},
  {"Reset Count",          "",    D::Integer,     at(6, 1),   37, X::S16LE, nullptr},
  {"TX Mode",              "",    D::Integer,     at(11, 2),  39, X::Byte,  nullptr},
  {"RX Mode",              "",    D::Integer,     at(5, 3),   40, X::Byte,  nullptr},
  {"OverTemp Threshold",   "",    D::Integer,     at(7, 1),   41, X::Byte,  nullptr},
  {"I2C2 TX Count",        "",    D::Integer,     at(6, 2),   42, X::U16LE, nullptr},
  {"I2C2 RX Count",        "",    D::Integer,     at(6, 3),   44, X::U16LE, nullptr},
  {"RF2 TX Count",         "",    D::Integer,     at(8, 1),   46, X::U16LE, nullptr},
  {"RF2 RX Count",         "",    D::Integer,     at(7, 2),   48, X::U16LE, nullptr},
  {"RF RX Count",          "",    D::Integer,     at(7, 3),   50, X::U32LE, nullptr},
  {"Flash TimeOut",        "",    D::Integer,     at(9, 1),   54, X::Byte,  nullptr},
  {"TX Disable",           "",    D::TrueFalse,   at(8, 2),   55, X::Byte,  nullptr},
  {"RX Disable",           "",    D::TrueFalse,   at(8, 3),   56, X::Byte,  nullptr},
  {"Last Reset",           "",    D::Integer,     at(10, 1),  57, X::Byte,  nullptr},
  {"RSSI Enable",          "",    D::TrueFalse,   at(9, 2),   58, X::Byte,  nullptr},
  {"RX PLL Unlock Reset",  "",    D::Integer,     at(9, 3),   59, X::Byte,  nullptr},
  {"OverTemp Enable",      "",    D::TrueFalse,   at(10, 2),  60, X::Byte,  nullptr},
}};
// clang-format on

constexpr std::array<InputDef, 2> kInputs{{
    {InputKind::Kiss, "Open KISS File"},
    {InputKind::Text, "Open Text File"},
}};

// The obc_* rectangles stay empty because this profile sets shows_obc_time to false. link_check is
// empty too, while the lamp and the link's texts have places. The lamp's 7950 and 135 against the
// texts' 7875 and 285 put both centres at 8017.5, so the lamp sits level with the text. The chart
// frame's 3120 plus 4695 ends at 7815, just above that row, and bottom_y at 8220 lies below it.
constexpr WindowGeometry kGeometry{
    .client_width = 10530,
    .client_height = 8670,
    .grid_rows = 11,
    .kind_label = {240, 2880, 2655, 255},
    .kind_look = {8.25, true, {0, 0, 255}},
    .obc_caption = {},
    .obc_field = {},
    .obc_look = {},
    .rx_caption = {7320, 2640, 735, 255},
    .rx_field = {9120, 2640, 1335, 255},
    .rx_look = {8.25, true, {}},
    // The KISS live link's row between the chart and the bottom line.
    .link_check = {},
    .link_lamp = {240, 7950, 255, 135},
    .link_status = {600, 7875, 3600, 285},
    .link_countdown = {4320, 7875, 1560, 285},
    .link_received = {6000, 7875, 1800, 285},
    .link_last = {7920, 7875, 2415, 285},
    .chart_frame = {120, 3120, 10335, 4695},
    .bottom_y = 8220,
};

// Fills a default profile field by field, taking the channels and inputs from the tables above.
// Fields not set here keep the defaults of TelemetryProfile.
TelemetryProfile make() {
  TelemetryProfile p;
  p.program_name = "comb_decoder";
  p.window_title = "Korvella-2 COM B (FSK Transceiver) Telemetry Decoder (QX4ZT)";
  p.record_kind_label = "COM B (FSK Transceiver)";
  p.tlm_title = "Korvella-2 COM B (FSK Transceiver) Telemetry - Channel Listing (QX4ZT)";
  p.channels = kChannels;
  // The second signature byte 0xA1 is the same in the OBC profiles; the first byte is what differs
  // between them.
  p.signature[0] = 0x13;
  p.signature[1] = 0xA1;
  p.initial_channel = 5;
  p.inputs = kInputs;
  p.rx_time_suffix = " UTC";
  p.shows_obc_time = false;
  p.chart_row_label = ChartLabel::First8;
  p.about_subtitle = "COM B (FSK transceiver)";
  p.version = "0.4";
  p.release_date = "30 September 2016";
  p.geometry = kGeometry;
  // These control names differ from the ones the OBC profiles share.
  p.control_names = {"Option10", "Text10", "Label20"};
  p.unreadable_text = UnreadableText::BlankText;
  p.text_frame_dump = false;
  p.kiss_frame_dump = true;
  return p;
}

}  // namespace

// Built on the first call only. C++ runs the initialisation of a function-local static exactly
// once, even with concurrent callers, and the returned reference stays valid until the program
// ends.
const TelemetryProfile& profile() {
  static const TelemetryProfile p = make();
  return p;
}

}  // namespace k2::com_b
