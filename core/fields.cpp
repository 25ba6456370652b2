#include "core/fields.h"

#include <utility>

#include "core/frame_buffer.h"

namespace k2 {

namespace {
MessageHook& message_hook() {
  static MessageHook hook;
  return hook;
}

// Copies `n` bytes of the frame buffer into an array numbered from 1 and
// assembles them with le_integer, as the fixed-width extractors do.
double extract(const FrameBuffer& fb, int offset, int n, bool is_unsigned) {
  std::uint8_t a[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const int at = offset + i;
    a[i + 1] = (at >= 0 && at < FrameBuffer::kSize) ? fb.bytes[static_cast<std::size_t>(at)] : 0;
  }
  return le_integer(std::span<const std::uint8_t>(a, static_cast<std::size_t>(n + 1)), 1, n,
                    is_unsigned);
}
}  // namespace

void set_message_hook(MessageHook hook) {
  message_hook() = std::move(hook);
}

void show_message(std::string_view text) {
  if (message_hook()) message_hook()(text);
}

double le_integer(std::span<const std::uint8_t> bytes, std::int32_t first, std::int32_t last,
                  bool is_unsigned) {
  // Element numbers count from 1; bytes[0] is not an element.
  const std::int64_t highest = static_cast<std::int64_t>(bytes.size()) - 1;
  std::int64_t lo = first;
  std::int64_t hi = last <= 0 ? highest : last;
  if (hi < lo || lo < 0) {
    show_message(kRangeMessage);
    return -1.0;
  }
  if (lo < 1 || hi > highest) return 0.0;
  double weight = 1.0;
  double result = bytes[static_cast<std::size_t>(lo)];
  for (std::int64_t i = lo + 1; i <= hi; ++i) {
    weight *= 256.0;
    const double b = bytes[static_cast<std::size_t>(i)];
    if (i == hi && !is_unsigned && b >= 128.0) {
      result += (b - 256.0) * weight;
    } else {
      result += b * weight;
    }
  }
  return result;
}

std::int32_t u16le(const FrameBuffer& fb, int offset) {
  return static_cast<std::int32_t>(extract(fb, offset, 2, true));
}
std::int16_t s16le(const FrameBuffer& fb, int offset) {
  return static_cast<std::int16_t>(extract(fb, offset, 2, false));
}
std::uint32_t u32le(const FrameBuffer& fb, int offset) {
  return static_cast<std::uint32_t>(extract(fb, offset, 4, true));
}
std::int32_t s32le(const FrameBuffer& fb, int offset) {
  return static_cast<std::int32_t>(extract(fb, offset, 4, false));
}

double rssi_dbm(std::uint32_t raw) {
  const int code = static_cast<int>(raw & 0x7Fu);
  const int filter_gain = static_cast<int>((raw >> 7) & 3u);
  const int lna_gain = static_cast<int>((raw >> 9) & 3u);
  int correction = 0;
  if (lna_gain == 2 && filter_gain == 2) {
    correction = 0;
  } else if (lna_gain == 1 && filter_gain == 2) {
    correction = 24;
  } else if (lna_gain == 1 && filter_gain == 1) {
    correction = 38;
  } else if (lna_gain == 1 && filter_gain == 0) {
    correction = 58;
  } else if (lna_gain == 0 && filter_gain == 0) {
    correction = 86;
  }
  return (code + correction) / 2.0 - 130.0;
}

std::int32_t hex_value(std::string_view text) {
  if (text.size() >= 2) {
    const char c0 = text[0];
    const char c1 = text[1];
    if ((c0 == '0' && (c1 == 'x' || c1 == 'X')) || (c0 == '&' && (c1 == 'h' || c1 == 'H'))) {
      text.remove_prefix(2);
    }
  }
  std::uint32_t value = 0;
  for (const char c : text) {
    const int d = hex_digit(c);
    if (d < 0) break;
    if (value > 0x7FFFFFFu) return 0;  // the next digit would pass 2147483647
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return static_cast<std::int32_t>(value);
}

std::string two_digits(std::uint8_t b) {
  std::string s = std::to_string(b);
  if (b <= 9) s.insert(s.begin(), '0');
  return s;
}

std::string hex_byte(std::uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[b >> 4], kDigits[b & 15]};
}

std::string bits8(std::uint8_t b) {
  std::string s(8, '0');
  for (int i = 0; i < 8; ++i) {
    if (b & (0x80 >> i)) s[static_cast<std::size_t>(i)] = '1';
  }
  return s;
}

std::string pad_right(std::string_view text, int width) {
  std::string s(text);
  if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
    s.append(static_cast<std::size_t>(width) - s.size(), ' ');
  }
  return s;
}

}  // namespace k2
