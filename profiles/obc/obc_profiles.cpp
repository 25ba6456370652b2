// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/obc/obc_profiles.h"

#include <array>

#include "profiles/conversions.h"

namespace k2::obc {

namespace {

using D = Display;
using X = Extract;

// A byte counting steps of `Step` (mA, mV, ...).
template <int Step>
bool times(double r, double& v) {
  // The comma operator stores the scaled value and then yields true. Example: times<32> turns a
  // raw 5 into 160, and times<3> turns a raw 200 into 600.
  return v = r * Step, true;
}
// Example: a raw 100 gives -48.
bool minus148(double r, double& v) {
  return v = r - 148, true;
}
// Used with a signed 16-bit reading: -40 gives -2.5 and 400 gives 25.
bool div16(double r, double& v) {
  return v = r / 16, true;
}
// Example: a raw 10 gives (320 - 50.1) / 343.9, about 0.785. A raw 0 gives about -0.146, and since
// 50.1 / 32 is no whole number, no raw value yields exactly zero.
bool dc_offset_khz(double r, double& v) {
  return v = (r * 32 - 50.1) / 343.9, true;
}

// A default cell for the two reserved entries, which also extract nothing (X::None) yet keep their
// offsets 29 and 31 in the table.
constexpr GridCell none{};
// The table below is ordered by offset, not by grid position. The gaps at (6, 2) and (5, 3) beside
// the reserved bytes are filled by ADCS Interrupt Count at offset 96 and ADCS HW Status at 103.
// The 60 placed channels fill all 60 cells of 20 rows by 3 columns, matching grid_rows of 20.
// Moving a channel therefore means swapping cells, or one cell ends up shared and another empty.
constexpr GridCell at(int row, int column) {
  return {row, column};
}

// clang-format off
constexpr std::array<ChannelDef, 62> kChannels{{
  // caption                 unit     display         grid        offset extract  scale
  {"OBC A OnDuty Status",    "",      D::Integer,     at(1, 1),   6,  X::Byte,  nullptr},
  {"Bus Status",             "",      D::Integer,     at(1, 2),   13, X::Byte,  nullptr},
  {"Payload Power Status",   "",      D::Integer,     at(1, 3),   14, X::Byte,  nullptr},
  {"GPS Status",             "",      D::Integer,     at(2, 1),   15, X::Byte,  nullptr},
  {"Delayed Cmds Count",     "",      D::Integer,     at(2, 2),   16, X::Byte,  nullptr},
  {"Error Flag",             "",      D::Integer,     at(2, 3),   17, X::Byte,  nullptr},
  {"COM A TX Source",        "",      D::Integer,     at(3, 1),   18, X::Byte,  nullptr},
  {"COM A Mode",             "",      D::Integer,     at(3, 2),   19, X::Byte,  nullptr},
  {"COM A Cmds Count",       "",      D::Integer,     at(3, 3),   20, X::U32LE, nullptr},
  {"COM A IO Status",        "",      D::Integer,     at(4, 1),   24, X::Byte,  nullptr},
  {"COM A HW SelfCheck",     "",      D::Integer,     at(4, 2),   25, X::Byte,  nullptr},
  {"COM A VBat TX Cur",      "mA",    D::TwoDecimals, at(4, 3),   26, X::Byte,  times<32>},
  {"COM A STM32 Temp",       "C",     D::TwoDecimals, at(5, 1),   27, X::Byte,  nullptr},
  {"COM A PA Temp",          "C",     D::TwoDecimals, at(5, 2),   28, X::Byte,  nullptr},
  {"reserved",               "",      D::TwoDecimals, none,       29, X::None,  nullptr},
  {"COM A HAM DC Offs",      "KHz",   D::TwoDecimals, at(6, 1),   30, X::Byte,  dc_offset_khz},
  {"reserved",               "",      D::TwoDecimals, none,       31, X::None,  nullptr},
  {"COM A HAM RSSI",         "dbm",   D::TwoDecimals, at(6, 3),   32, X::Byte,  minus148},
  {"COM A TX Gain",          "",      D::Integer,     at(7, 1),   33, X::Byte,  times<256>},
  {"COM B 3v3 RX Cur",       "mA",    D::TwoDecimals, at(7, 2),   34, X::U16LE, conv::shunt_current_ma},
  {"COM B 3v3 RX Volt",      "V",     D::TwoDecimals, at(7, 3),   36, X::U16LE, conv::bus_voltage_v},
  {"COM B 3v3 TX Cur",       "mA",    D::TwoDecimals, at(8, 1),   38, X::U16LE, conv::shunt_current_ma},
  {"COM B 3v3 TX Volt",      "V",     D::TwoDecimals, at(8, 2),   40, X::U16LE, conv::bus_voltage_v},
  {"COM B PA Temp",          "C",     D::TwoDecimals, at(8, 3),   42, X::U16LE, conv::sensor_temp_c},
  {"COM B Cmds Count",       "",      D::TwoDecimals, at(9, 1),   44, X::U32LE, nullptr},
  {"COM B RSSI",             "",      D::TwoDecimals, at(9, 2),   48, X::U16LE, conv::rssi_word_dbm},
  {"COM B Status",           "",      D::Integer,     at(9, 3),   50, X::Byte,  nullptr},
  {"EPS A MPPT1 Cur",        "mA",    D::Integer,     at(10, 1),  51, X::Byte,  times<3>},
  {"EPS A MPPT2 Cur",        "mA",    D::Integer,     at(10, 2),  52, X::Byte,  times<3>},
  {"EPS A MPPT3 Cur",        "mA",    D::Integer,     at(10, 3),  53, X::Byte,  times<3>},
  {"EPS A MPPT4 Cur",        "mA",    D::Integer,     at(11, 1),  54, X::Byte,  times<3>},
  {"EPS A MPPT5 Cur",        "mA",    D::Integer,     at(11, 2),  55, X::Byte,  times<3>},
  {"EPS A 5v Cur",           "mA",    D::Integer,     at(11, 3),  56, X::Byte,  times<15>},
  {"EPS A 3v3 Cur",          "mA",    D::Integer,     at(12, 1),  57, X::Byte,  times<15>},
  {"EPS A VBat Cur",         "mA",    D::Integer,     at(12, 2),  58, X::Byte,  times<10>},
  {"EPS A Bat 1 Volt",       "mV",    D::Integer,     at(12, 3),  59, X::Byte,  times<20>},
  {"EPS A Bat 2 Volt",       "mV",    D::Integer,     at(13, 1),  60, X::Byte,  times<20>},
  {"EPS A Bat 3 Volt",       "mV",    D::Integer,     at(13, 2),  61, X::Byte,  times<20>},
  {"EPS A Bat Temp",         "C",     D::TwoDecimals, at(13, 3),  62, X::S16LE, div16},
  {"EPS A Flags",            "",      D::Integer,     at(14, 1),  64, X::S16LE, nullptr},
  {"EPS B Panel 1 Volt",     "mV",    D::Integer,     at(14, 2),  66, X::U16LE, nullptr},
  {"EPS B Panel 2 Volt",     "mV",    D::Integer,     at(14, 3),  68, X::U16LE, nullptr},
  {"EPS B Panel 3 Volt",     "mV",    D::Integer,     at(15, 1),  70, X::U16LE, nullptr},
  {"EPS B Panel Cur",        "mA",    D::Integer,     at(15, 2),  72, X::U16LE, nullptr},
  {"EPS B Bat Volt",         "mV",    D::Integer,     at(15, 3),  74, X::U16LE, nullptr},
  {"EPS B Cur",              "mA",    D::Integer,     at(16, 1),  76, X::U16LE, nullptr},
  {"EPS B DC/DC1 Temp",      "C",     D::Integer,     at(16, 2),  78, X::S16LE, nullptr},
  {"EPS B DC/DC2 Temp",      "C",     D::Integer,     at(16, 3),  80, X::S16LE, nullptr},
  {"EPS B DC/DC3 Temp",      "C",     D::Integer,     at(17, 1),  82, X::S16LE, nullptr},
  {"EPS B Bat Temp",         "C",     D::Integer,     at(17, 2),  84, X::S16LE, nullptr},
  {"FPGA Status",            "",      D::Integer,     at(17, 3),  86, X::Byte,  nullptr},
  {"ADCS Q1",                "",      D::Integer,     at(18, 1),  87, X::Byte,  nullptr},
  {"ADCS Q2",                "",      D::Integer,     at(18, 2),  88, X::Byte,  nullptr},
  {"ADCS Q3",                "",      D::Integer,     at(18, 3),  89, X::Byte,  nullptr},
  {"Gyro X raw",             "deg/s", D::Integer,     at(19, 1),  90, X::S16LE, nullptr, true},
  {"Gyro Y raw",             "deg/s", D::Integer,     at(19, 2),  92, X::S16LE, nullptr, true},
  {"Gyro Z raw",             "deg/s", D::Integer,     at(19, 3),  94, X::S16LE, nullptr, true},
  {"ADCS Interrupt Count",   "",      D::Integer,     at(6, 2),   96, X::U16LE, nullptr},
  {"Longitude",              "deg",   D::Integer,     at(20, 2),  98, X::S16LE, nullptr},
  {"Altitude",               "km",    D::Integer,     at(20, 3),  100, X::U16LE, nullptr},
  {"Latitude",               "deg",   D::Integer,     at(20, 1),  102, X::Byte, nullptr},
  {"ADCS HW Status",         "",      D::Integer,     at(5, 3),   103, X::Byte, nullptr},
}};
// clang-format on

constexpr std::array<InputDef, 2> kObcbInputs{{
    {InputKind::Kiss, "Open KISS File "},
    {InputKind::Text, "Open Textfile"},
}};
// OBC A offers only the text input, while OBC B also reads KISS files.
constexpr std::array<InputDef, 1> kObcaInputs{{{InputKind::Text, "Open"}}};

// Shared by both geometries for the record-kind label.
constexpr Rgb kDarkBlue{0, 0, 192};

// The area above the chart matches kObcaGeometry (labels at 5040, same chart frame), but this
// geometry adds the live link's row at 10035. The client height and the bottom line each sit 300
// lower: 10815 against 10515, and 10380 against 10080. The chart frame's 5280 plus 4695 ends at
// 9975, above the link row.
constexpr WindowGeometry kObcbGeometry{
    .client_width = 10515,
    .client_height = 10815,
    .grid_rows = 20,
    .kind_label = {240, 5040, 2775, 255},
    .kind_look = {9.75, true, kDarkBlue},
    .obc_caption = {3840, 5040, 975, 255},
    .obc_field = {4800, 5040, 2535, 255},
    .obc_look = {8.25, true, {}},
    .rx_caption = {7440, 5040, 735, 255},
    .rx_field = {8280, 5040, 2055, 255},
    .rx_look = {8.25, true, {}},
    // The KISS live link's row between the chart and the bottom line.
    .link_check = {},
    .link_lamp = {240, 10110, 255, 135},
    .link_status = {600, 10035, 3600, 285},
    .link_countdown = {4320, 10035, 1560, 285},
    .link_received = {6000, 10035, 1800, 285},
    .link_last = {7920, 10035, 2415, 285},
    .chart_frame = {120, 5280, 10335, 4695},
    .bottom_y = 10380,
};

// The link_* members are left out, so they take WindowGeometry's defaults. C++ designated
// initializers must follow declaration order, so members can be skipped but not reordered.
constexpr WindowGeometry kObcaGeometry{
    .client_width = 10545,
    .client_height = 10515,
    .grid_rows = 20,
    .kind_label = {240, 5040, 2415, 255},
    .kind_look = {9.75, true, kDarkBlue},
    .obc_caption = {3840, 5040, 975, 255},
    .obc_field = {4800, 5040, 2535, 255},
    .obc_look = {9.75, true, {}},
    .rx_caption = {8280, 5040, 735, 255},
    .rx_field = {9120, 5040, 1095, 255},
    .rx_look = {8.25, true, {}},
    .chart_frame = {120, 5280, 10335, 4695},
    .bottom_y = 10080,
};

// Shared by both OBC profiles; make_obca does not override it.
constexpr ControlNames kNames{"Option1", "Text1", "Label2"};

// The base profile. make_obca starts from a copy of it, so any field set here and not overridden
// there changes both programs. Among these are the channel table, initial_channel,
// obc_time_offset, rx_time_suffix and the two dump flags.
TelemetryProfile make_obcb() {
  TelemetryProfile p;
  p.program_name = "obcb_decoder";
  p.window_title = "Korvella-2 OBC B Reatltime Telemetry Decoder (QX4ZT)";
  p.record_kind_label = "OBC B Realtime";
  p.tlm_title = "Korvella-2 OBC B Realtime Telemetry - Channel Listing (QX4ZT Decoder)";
  p.channels = kChannels;
  p.signature[0] = 0xBB;
  p.signature[1] = 0xA1;
  p.initial_channel = 15;
  p.inputs = kObcbInputs;
  p.rx_time_suffix = "";
  p.shows_obc_time = true;
  // Offset 7 lies in bytes 7 to 12, which no channel reads: the first channel is at 6 and the next
  // at 13.
  p.obc_time_offset = 7;
  p.chart_row_label = ChartLabel::TimeOfDay;
  p.about_subtitle = "";
  p.version = "1.3";
  p.release_date = "21 September 2016";
  p.geometry = kObcbGeometry;
  p.control_names = kNames;
  p.unreadable_text = UnreadableText::EndBatch;
  p.text_frame_dump = true;
  p.kiss_frame_dump = false;
  return p;
}

TelemetryProfile make_obca() {
  // Copies the OBC B profile and then changes only names, signature, inputs, chart label, version
  // fields, geometry and unreadable-text handling. shows_obc_time is inherited, so the OBC time
  // stays shown.
  TelemetryProfile p = make_obcb();
  p.program_name = "obca_decoder";
  p.window_title = "Korvella-2 OBC A Reatltime Telemetry Decoder (QX4ZT)";
  p.record_kind_label = "OBC A Realtime";
  p.tlm_title = "Korvella-2 OBC A Realtime Telemetry - Channel Listing (QX4ZT Decoder)";
  p.signature[0] = 0xAA;
  p.signature[1] = 0xA1;
  p.inputs = kObcaInputs;
  p.chart_row_label = ChartLabel::WholeRxTime;
  p.version = "0.4";
  p.release_date = "19 June 2016";
  p.geometry = kObcaGeometry;
  p.unreadable_text = UnreadableText::BlankText;
  return p;
}

}  // namespace

// Each profile is its own static, built on its first call. obca_profile runs make_obcb again
// rather than copying this object.
const TelemetryProfile& obcb_profile() {
  static const TelemetryProfile p = make_obcb();
  return p;
}

const TelemetryProfile& obca_profile() {
  static const TelemetryProfile p = make_obca();
  return p;
}

}  // namespace k2::obc
