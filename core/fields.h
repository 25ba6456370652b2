// Field extraction from the frame buffer and the small text functions shared
// by the readers, the record view, the frame dump and the TLM listing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace k2 {

struct FrameBuffer;

// Receives the messages that the field functions show to the user. The window
// shows them in a message box, the headless mode prints them on stderr.
using MessageHook = std::function<void(std::string_view text)>;
void set_message_hook(MessageHook hook);
void show_message(std::string_view text);

inline constexpr std::string_view kRangeMessage =
    "Start record can not be greater then End record...!";

// Little-endian assembly over a byte array numbered from 1: element `first`
// has weight 1. `last` <= 0 means the highest element. A reversed or negative
// range shows kRangeMessage and gives -1; an element outside the array gives 0.
double le_integer(std::span<const std::uint8_t> bytes, std::int32_t first, std::int32_t last,
                  bool is_unsigned);

std::int32_t u16le(const FrameBuffer& fb, int offset);
std::int16_t s16le(const FrameBuffer& fb, int offset);
std::uint32_t u32le(const FrameBuffer& fb, int offset);
std::int32_t s32le(const FrameBuffer& fb, int offset);

// Received signal strength in dBm from a transceiver's 16-bit RSSI word.
double rssi_dbm(std::uint32_t raw);

// Value of a hexadecimal token ("ff", "0xFF", "&Hff"); 0 when there is no digit
// or the number does not fit a signed 32-bit integer.
std::int32_t hex_value(std::string_view text);

// The value of one hexadecimal digit, upper or lower case; -1 for any other
// character. Inline: the text reader calls it for every byte token.
inline constexpr std::array<std::int8_t, 256> kHexDigit = [] {
  std::array<std::int8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[static_cast<std::size_t>(c)] = c >= '0' && c <= '9'   ? static_cast<std::int8_t>(c - '0')
                                     : c >= 'A' && c <= 'F' ? static_cast<std::int8_t>(c - 'A' + 10)
                                     : c >= 'a' && c <= 'f' ? static_cast<std::int8_t>(c - 'a' + 10)
                                                            : std::int8_t{-1};
  }
  return t;
}();
inline int hex_digit(char c) {
  return kHexDigit[static_cast<unsigned char>(c)];
}

std::string two_digits(std::uint8_t b);
std::string hex_byte(std::uint8_t b);
std::string bits8(std::uint8_t b);
std::string pad_right(std::string_view text, int width);

}  // namespace k2
