// SPDX-License-Identifier: GPL-3.0-or-later
// The constant description of one program's frame kind.
//
// A profile is plain data: texts, the channel table, the frame signature, the
// readers the program offers and the window's geometry. The core decodes,
// shows and exports frames by walking these tables; it never names a channel.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace k2 {

// The caption of message boxes that name no caption of their own.
inline constexpr std::string_view kProgramTitle = "Korvella2 Telemetry Decoder";

// How the record view renders a channel's value.
enum class Display : std::uint8_t {
  Integer,      // rounded half to even, all digits
  TwoDecimals,  // "0.00" with the locale's decimal separator
  Bits,         // the value as a byte in eight characters "0"/"1"
  TrueFalse,    // "True" when not 0, "False" when 0
};

// How a channel's raw field is taken from the frame buffer.
enum class Extract : std::uint8_t {
  None,  // the channel is never written (reserved)
  Byte,
  U16LE,
  S16LE,
  U32LE,
  S32LE,
};

// Turns the raw field into the engineering value. Returns false when no value
// can be given; the record's value is then left as it was.
using ScaleFn = bool (*)(double raw, double& value);

// A cell of the channel grid, both counted from 1; row 0 means no visible cell.
struct GridCell {
  int row = 0;
  int column = 0;
  constexpr bool visible() const { return row > 0; }
};

struct ChannelDef {
  std::string_view caption;
  std::string_view unit;
  Display display = Display::Integer;
  GridCell cell;
  int offset = 0;  // first byte of the field in the frame buffer
  Extract extract = Extract::None;
  ScaleFn scale = nullptr;  // nullptr: the raw value itself
  bool wide_unit = false;   // unit label 495 twips wide instead of 375
};

enum class InputKind : std::uint8_t { Kiss, Text };

// What the debug-print text reader does when a file's size is known but the
// file cannot be opened or read.
enum class UnreadableText : std::uint8_t {
  EndBatch,   // stop; the batch ends at this file
  BlankText,  // go on with a text of blanks of the file's size
};

struct InputDef {
  InputKind kind;
  std::string_view menu_caption;
};

// Which text of a record labels its point on the trend chart where the
// record's time carries no time of day (chart_label.h).
enum class ChartLabel : std::uint8_t {
  TimeOfDay,    // characters 12.. of rx_time, or of obc_time when rx_time is empty
  WholeRxTime,  // the whole rx_time
  First8,       // the first 8 characters of rx_time
};

// Positions and sizes in twips (15 twips = 1 pixel at 96 dpi), relative to the
// client area.
struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct LabelLook {
  double points = 8.25;
  bool bold = false;
  Rgb colour;
};

// A control on a line whose top is given elsewhere (bottom_y): its left edge,
// width and height, in twips as well.
struct Span {
  int x = 0;
  int w = 0;
  int h = 0;
};

// The channel grid's cells, the same in every program: three columns, a row
// every `row_pitch` twips from `top`. In a cell the option button, then the value
// box and the unit label at their distances from the cell's left edge.
struct GridLayout {
  int column_x[3] = {120, 3600, 7080};
  int top = 120;
  int row_pitch = 240;
  int option_w = 1935, option_h = 255;
  int value_dx = 2040, value_w = 735, value_h = 285;
  int unit_dx = 2880, unit_w = 375, wide_unit_w = 495, unit_h = 255;
  int hidden_dx = 1200;  // controls of channels without a cell: this far right of the client area
};

struct WindowGeometry {
  int client_width = 10515;
  int client_height = 10515;
  int grid_rows = 20;
  GridLayout grid{};
  Box kind_label;  // frame-kind label (Label7)
  LabelLook kind_look;
  Box obc_caption;  // "OBC Time" (Label6); unused without an OBC time
  Box obc_field;    // Label5
  LabelLook obc_look;
  Box rx_caption;  // "RX Time" (Label4)
  Box rx_field;    // Label3
  LabelLook rx_look;
  // The live link's "TCP client" box, status lamp and status text; unused in
  // a program without a live link.
  Box link_check{};
  Box link_lamp{};
  Box link_status{};
  // Beside them: the time to the next connection attempt, the frames (or
  // messages) received, the age of the last frame; width 0: not there.
  Box link_countdown{};
  Box link_received{};
  Box link_last{};
  Box chart_frame;                    // Frame1
  Box chart{120, 240, 10095, 4335};   // in the frame
  Box bar_box{9840, 4320, 375, 255};  // "B" (Check1), in the frame
  // The bottom line: the "S" button, the status line, the record counter and
  // the scroll bar, side by side from the left.
  int bottom_y = 10080;
  Span screenshot_button{120, 495, 315};  // Command1
  Span status_line{720, 7335, 285};       // Text4
  Span counter{8280, 735, 285};           // Text2
  Span scroll_bar{9120, 1335, 375};       // HScroll1
};

// Object names of the three control arrays of the channel grid.
struct ControlNames {
  std::string_view option;
  std::string_view value;
  std::string_view unit;
};

struct TelemetryProfile {
  std::string_view program_name;  // e.g. "obcb_decoder"
  std::string_view window_title;
  std::string_view record_kind_label;
  std::string_view tlm_title;
  std::span<const ChannelDef> channels;
  std::uint8_t signature[2] = {0, 0};  // bytes at frame offsets 4 and 5
  int initial_channel = 0;
  std::span<const InputDef> inputs;
  std::string_view rx_time_suffix;
  bool shows_obc_time = false;
  int obc_time_offset = 7;  // six bytes: year, month, day, hour, minute, second
  ChartLabel chart_row_label = ChartLabel::WholeRxTime;
  std::string_view about_subtitle;
  std::string_view version;
  std::string_view release_date;
  WindowGeometry geometry;
  ControlNames control_names;
  // Reader behaviour that differs between the programs.
  UnreadableText unreadable_text = UnreadableText::BlankText;
  bool text_frame_dump = true;   // text reader: one dump line per unit
  bool kiss_frame_dump = false;  // KISS reader: one dump line per accepted data frame

  int channel_count() const { return static_cast<int>(channels.size()); }
  bool offers(InputKind kind) const {
    for (const InputDef& in : inputs) {
      if (in.kind == kind) return true;
    }
    return false;
  }
};

}  // namespace k2
