// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/decode.h"

#include <cstdint>
#include <string_view>

namespace k2 {

bool is_own_kind(const TelemetryProfile& profile, const FrameBuffer& fb) {
  return fb.bytes[4] == profile.signature[0] && fb.bytes[5] == profile.signature[1];
}

namespace {

// Width and signedness of each extraction, as a shift that keeps the field's
// bytes of a 32-bit little-endian word.
struct FieldShape {
  std::uint8_t shift;  // 32 - 8 * width
  bool is_signed;
};
constexpr FieldShape kShapes[] = {
    {32, false},  // None (never read)
    {24, false},  // Byte
    {16, false},  // U16LE
    {16, true},   // S16LE
    {0, false},   // U32LE
    {0, true},    // S32LE
};

inline double field_value(const std::uint8_t* b, Extract kind) {
  const std::uint32_t w =
      static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  const FieldShape shape = kShapes[static_cast<int>(kind)];
  if (shape.shift == 32) return 0.0;
  const std::uint32_t top = w << shape.shift;
  if (shape.is_signed) return static_cast<double>(static_cast<std::int32_t>(top) >> shape.shift);
  return static_cast<double>(top >> shape.shift);
}

// Reads a channel's raw field: the little-endian assembly of its bytes, the
// sign in the top byte of the signed kinds. Every result is an exact integer.
inline double raw_field(const FrameBuffer& fb, Extract kind, int offset) {
  if (offset >= 0 && offset <= FrameBuffer::kSize - 4) {
    return field_value(fb.bytes.data() + offset, kind);
  }
  // Near or beyond the buffer's end: the bytes outside read 0.
  std::uint8_t tmp[4] = {0, 0, 0, 0};
  const int width = (32 - kShapes[static_cast<int>(kind)].shift) / 8;
  for (int i = 0; i < width; ++i) {
    const int o = offset + i;
    if (o >= 0 && o < FrameBuffer::kSize) tmp[i] = fb.bytes[static_cast<std::size_t>(o)];
  }
  return field_value(tmp, kind);
}

// Writes the OBC time at `p` (room for at least 25 characters) and returns its end:
// "20" yy "/" mm "/" dd " " hh ":" mm ":" ss, each byte in decimal with at
// least two digits.
char* put_obc_time(const FrameBuffer& fb, int offset, char* p) {
  static constexpr char kSeparators[] = "// ::";
  *p++ = '2';
  *p++ = '0';
  for (int i = 0; i < 6; ++i) {
    if (i > 0) *p++ = kSeparators[i - 1];
    const unsigned b = fb.bytes[static_cast<std::size_t>(offset + i)];
    if (b >= 100) *p++ = static_cast<char>('0' + b / 100);
    *p++ = static_cast<char>('0' + (b / 10) % 10);
    *p++ = static_cast<char>('0' + b % 10);
  }
  return p;
}

}  // namespace

void decode(const TelemetryProfile& profile, const FrameBuffer& fb, RecordStore& store, int n) {
  if (profile.shows_obc_time) {
    const int off = profile.obc_time_offset;
    if (off >= 0 && off + 6 <= FrameBuffer::kSize) {
      char buf[32];
      store.set_obc_time(
          n, std::string_view(buf, static_cast<std::size_t>(put_obc_time(fb, off, buf) - buf)));
    }
  }
  double* values = store.mutable_values(n);
  const int count = profile.channel_count();
  for (int i = 0; i < count; ++i) {
    const ChannelDef& ch = profile.channels[static_cast<std::size_t>(i)];
    if (ch.extract == Extract::None) continue;
    const double raw = raw_field(fb, ch.extract, ch.offset);
    if (ch.scale == nullptr) {
      values[i] = raw;
    } else {
      double v;
      if (ch.scale(raw, v)) values[i] = v;
    }
  }
}

}  // namespace k2
