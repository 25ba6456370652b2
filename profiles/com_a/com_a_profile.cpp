// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/com_a/com_a_profile.h"

#include <array>
#include <cmath>

#include "profiles/conversions.h"

namespace k2::com_a {

namespace {

using D = Display;
using X = Extract;

// Current sense register: low 13 bits, 0.4 mA per step.
bool current_ma(double r, double& v) {
  // The integer from conv::as_int keeps its low 13 bits, at 0.4 mA a step: 8197 (0x2005) keeps 5
  // and gives 2.0 mA. The comma expression stores v and returns true, so every reading gives a
  // value.
  return v = static_cast<double>(conv::as_int(r) & 0x1FFF) / 2.5, true;
}
bool dc_offset_khz(double r, double& v) {
  // A reading of 50.1 gives 0 kHz, 393.9 gives 1 kHz and 0 gives about -0.15 kHz; every reading
  // gives a value.
  return v = (r - 50.1) / 343.9, true;
}
// Logarithmic RSSI detector; a reading of 0 gives no value.
bool ham_rssi_dbm(double r, double& v) {
  // Written as !(r > 0) so a NaN is refused along with zero and negative readings.
  if (!(r > 0)) return false;
  // Natural logarithm: a reading of 1 gives -148 dBm and 100 gives about -101.95 dBm.
  v = 10.0 * std::log(r) - 148.0;
  return true;
}

// The value-initialised cell, used by the two captionless entries at offsets 52 and 56 in place of
// a row and column.
constexpr GridCell none{};
// Keeps each table line short; the named channels sit in rows 1 to 15, the geometry's grid_rows,
// and in columns 1 to 3.
constexpr GridCell at(int row, int column) {
  return {row, column};
}

// clang-format off
constexpr std::array<ChannelDef, 47> kChannels{{
  // caption               unit   display         grid        offset extract  scale
  {"TX Source",            "",    D::Integer,     at(1, 1),   8,  X::Byte,  nullptr},
  {"Mode",                 "",    D::Bits,        at(1, 2),   9,  X::Byte,  nullptr},
  {"Direct Instr Status",  "",    D::Integer,     at(1, 3),   10, X::Byte,  nullptr},
  {"CMX973 Status",        "",    D::Integer,     at(2, 1),   11, X::Byte,  nullptr},
  {"DMA Overflow Count",   "",    D::Integer,     at(2, 2),   12, X::U16LE, nullptr},
  {"Mailbox Msg Count",    "",    D::Integer,     at(2, 3),   14, X::U16LE, nullptr},
  {"3v3 Input Current",    "mA",  D::TwoDecimals, at(3, 1),   16, X::S16LE, current_ma},
  {"3v3 Input Voltage",    "V",   D::TwoDecimals, at(3, 2),   18, X::S16LE, conv::bus_voltage_v},
  {"VBatt TX Current",     "mA",  D::TwoDecimals, at(3, 3),   20, X::S16LE, current_ma},
  {"VBatt TX Voltage",     "V",   D::TwoDecimals, at(4, 1),   22, X::S16LE, conv::bus_voltage_v},
  {"VBatt RX Current",     "mA",  D::TwoDecimals, at(4, 2),   24, X::S16LE, current_ma},
  {"VBatt RX Voltage",     "V",   D::TwoDecimals, at(4, 3),   26, X::S16LE, conv::bus_voltage_v},
  {"STM32 Temperature",    "C",   D::TwoDecimals, at(5, 1),   28, X::S16LE, conv::mcu_temp_c},
  {"PA Temperature",       "C",   D::TwoDecimals, at(5, 2),   30, X::S16LE, conv::sensor_temp_c},
  {"RF TX Count",          "",    D::Integer,     at(8, 2),   32, X::U16LE, nullptr},
  {"RF RX Count",          "",    D::Integer,     at(6, 1),   34, X::U16LE, nullptr},
  {"RF TX Err Count",      "",    D::Integer,     at(7, 3),   36, X::U16LE, nullptr},
  {"RF RX Err Count",      "",    D::Integer,     at(5, 3),   38, X::U16LE, nullptr},
  {"I2C TX Count",         "",    D::Integer,     at(7, 1),   40, X::U16LE, nullptr},
  {"I2C RX Count",         "",    D::Integer,     at(6, 2),   42, X::U16LE, nullptr},
  {"I2C TX Err Count",     "",    D::Integer,     at(6, 3),   44, X::U16LE, nullptr},
  {"I2C RX Err Count",     "",    D::Integer,     at(8, 1),   46, X::U16LE, nullptr},
  {"Command Count",        "",    D::Integer,     at(7, 2),   48, X::U32LE, nullptr},
  {"",                     "",    D::Integer,     none,       52, X::U16LE, nullptr},
  {"HAM DC Offset",        "kHz", D::TwoDecimals, at(9, 1),   54, X::S16LE, dc_offset_khz},
  {"",                     "",    D::Integer,     none,       56, X::S32LE, nullptr},
  {"HAM RSSI",             "dBm", D::TwoDecimals, at(8, 3),   60, X::U32LE, ham_rssi_dbm},
  {"PA Overtemp Thr",      "C",   D::Integer,     at(10, 1),  64, X::Byte,  nullptr},
  {"TX Gain",              "",    D::Integer,     at(9, 2),   66, X::S16LE, nullptr},
  {"CMX973 Reg2A",         "",    D::Integer,     at(9, 3),   68, X::Byte,  nullptr},
  {"CMX973 Reg2B",         "",    D::Integer,     at(10, 2),  69, X::Byte,  nullptr},
  {"CMX973 Reg2D",         "",    D::Integer,     at(10, 3),  70, X::Byte,  nullptr},
  {"CMX973 Reg2E",         "",    D::Integer,     at(11, 1),  71, X::Byte,  nullptr},
  {"I2C1 Cmd Count",       "",    D::Integer,     at(12, 1),  72, X::Byte,  nullptr},
  {"I2C1 Tlm Count",       "",    D::Integer,     at(13, 1),  73, X::Byte,  nullptr},
  {"Flag reset",           "",    D::Integer,     at(14, 1),  74, X::Byte,  nullptr},
  {"Flag reset src",       "",    D::Integer,     at(15, 1),  75, X::Byte,  nullptr},
  {"FM SQL Threshold",     "",    D::Integer,     at(11, 2),  76, X::S32LE, nullptr},
  {"STM32 Runtime",        "",    D::Integer,     at(12, 2),  80, X::U32LE, nullptr},
  {"ADF7021 Lock Stat",    "",    D::Integer,     at(13, 2),  84, X::Byte,  nullptr},
  {"RSSI Const Count",     "",    D::Integer,     at(14, 2),  85, X::Byte,  nullptr},
  {"RX Analog RSSI",       "",    D::Integer,     at(15, 2),  86, X::U16LE, nullptr},
  {"AVR I2C TX Count",     "",    D::Integer,     at(11, 3),  88, X::U16LE, nullptr},
  {"AVR I2C RX Count",     "",    D::Integer,     at(12, 3),  90, X::U16LE, nullptr},
  {"AVR UART TX Count",    "",    D::Integer,     at(13, 3),  92, X::U16LE, nullptr},
  {"AVR UART RX Count",    "",    D::Integer,     at(14, 3),  94, X::U16LE, nullptr},
  {"AVR Runtime",          "",    D::Integer,     at(15, 3),  96, X::U32LE, nullptr},
}};
// clang-format on

constexpr std::array<InputDef, 1> kInputs{{{InputKind::Text, "Open"}}};

// Fields given as empty braces stay value-initialised: the OBC caption, field and look, with
// shows_obc_time false below, and the countdown and last-frame parts of the link row.
constexpr WindowGeometry kGeometry{
    .client_width = 10530,
    .client_height = 9735,
    .grid_rows = 15,
    .kind_label = {240, 3840, 3615, 255},
    .kind_look = {9.75, true, {0, 0, 192}},
    .obc_caption = {},
    .obc_field = {},
    .obc_look = {},
    .rx_caption = {7320, 3840, 735, 255},
    .rx_field = {9120, 3840, 1335, 255},
    .rx_look = {8.25, true, {}},
    // The TCP live link's row between the chart and the bottom line.
    .link_check = {120, 8955, 1275, 285},
    .link_lamp = {1440, 9030, 255, 135},
    .link_status = {1800, 8955, 3600, 285},
    .link_countdown = {},
    .link_received = {5520, 8955, 3600, 285},
    .link_last = {},
    .chart_frame = {120, 4200, 10335, 4695},
    .bottom_y = 9300,
};

// Built once, by profile().
TelemetryProfile make() {
  TelemetryProfile p;
  p.program_name = "coma_decoder";
  p.window_title = "Korvella-2 COM A (SDR Transceiver) Telemetry Decoder (QX4ZT)";
  p.record_kind_label = "COM A (SDR Transceiver)";
  p.tlm_title = "Korvella-2 COM A (SDR Transceiver) Telemetry - Channel Listing (QX4ZT)";
  // kChannels has static storage, so whatever p.channels keeps of it stays valid for the life of
  // the program; its 47 entries are in rising offset order, from offset 8 to the four bytes at 96.
  p.channels = kChannels;
  p.signature[0] = 0x12;
  p.signature[1] = 0xA1;
  p.initial_channel = 9;
  // Like kChannels, kInputs has static storage; it holds the single text input.
  p.inputs = kInputs;
  p.rx_time_suffix = " UTC";
  p.shows_obc_time = false;
  p.chart_row_label = ChartLabel::First8;
  p.about_subtitle = "COM A (SDR transceiver)";
  p.version = "0.1";
  p.release_date = "20 June 2016";
  p.geometry = kGeometry;
  p.control_names = {"Option100", "Text100", "Label200"};
  p.unreadable_text = UnreadableText::BlankText;
  p.text_frame_dump = true;
  p.kiss_frame_dump = false;
  return p;
}

}  // namespace

const TelemetryProfile& profile() {
  // A function-local static: make() runs on the first call only, once even with several threads,
  // and the same object is returned from then on.
  static const TelemetryProfile p = make();
  return p;
}

}  // namespace k2::com_a
