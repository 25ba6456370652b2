#include "core/store.h"

#include "core/fields.h"

#include <cstdlib>
#include <new>
#include <type_traits>

namespace k2 {

void RecordStore::Free::operator()(void* p) const { std::free(p); }

static_assert(std::is_trivially_default_constructible_v<ShortText> &&
              std::is_trivially_copyable_v<ShortText>);

RecordStore::RecordStore(int channel_count, int capacity)
    : channels_(channel_count),
      capacity_(capacity > 0 ? capacity : 1),
      values_(static_cast<double*>(
          std::calloc(static_cast<std::size_t>(capacity_) *
                          static_cast<std::size_t>(channel_count > 0 ? channel_count : 1),
                      sizeof(double)))),
      texts_(static_cast<ShortText*>(
          std::calloc(2 * static_cast<std::size_t>(capacity_), sizeof(ShortText)))) {
  if (!values_ || !texts_) throw std::bad_alloc();
}

int RecordStore::append() {
  if (count_ >= capacity_) return 0;
  return ++count_;
}

bool is_own_kind(const TelemetryProfile& profile, const FrameBuffer& fb) {
  return fb.bytes[4] == profile.signature[0] && fb.bytes[5] == profile.signature[1];
}

namespace {

// Reads a channel's raw field. Equal to the le_integer-based extractors of
// fields.h (all results are exact integers), without the byte copy.
inline std::uint32_t le_bytes(const std::uint8_t* b, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

inline int field_width(Extract kind) {
  switch (kind) {
    case Extract::Byte:
      return 1;
    case Extract::U16LE:
    case Extract::S16LE:
      return 2;
    case Extract::U32LE:
    case Extract::S32LE:
      return 4;
    case Extract::None:
      break;
  }
  return 0;
}

inline double raw_field(const FrameBuffer& fb, Extract kind, int offset) {
  const int width = field_width(kind);
  std::uint8_t tmp[4] = {0, 0, 0, 0};
  const std::uint8_t* b;
  if (offset >= 0 && offset + width <= FrameBuffer::kSize) {
    b = fb.bytes.data() + offset;
  } else {  // only partly inside the buffer: the bytes outside read 0
    for (int i = 0; i < width; ++i) {
      const int o = offset + i;
      if (o >= 0 && o < FrameBuffer::kSize) tmp[i] = fb.bytes[static_cast<std::size_t>(o)];
    }
    b = tmp;
  }
  switch (kind) {
    case Extract::Byte:
      return b[0];
    case Extract::U16LE:
      return le_bytes(b, 2);
    case Extract::S16LE:
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(le_bytes(b, 2)));
    case Extract::U32LE:
      return le_bytes(b, 4);
    case Extract::S32LE:
      return static_cast<std::int32_t>(le_bytes(b, 4));
    case Extract::None:
      break;
  }
  return 0.0;
}

}  // namespace

std::string obc_time_text(const FrameBuffer& fb, int offset) {
  // "20" yy "/" mm "/" dd " " hh ":" mm ":" ss, each byte by two_digits.
  static constexpr char kSeparators[] = "// ::";
  char buf[32];
  char* p = buf;
  *p++ = '2';
  *p++ = '0';
  for (int i = 0; i < 6; ++i) {
    if (i > 0) *p++ = kSeparators[i - 1];
    const unsigned b = fb.bytes[static_cast<std::size_t>(offset + i)];
    if (b >= 100) *p++ = static_cast<char>('0' + b / 100);
    *p++ = static_cast<char>('0' + (b / 10) % 10);
    *p++ = static_cast<char>('0' + b % 10);
  }
  return std::string(buf, p);
}

void decode(const TelemetryProfile& profile, const FrameBuffer& fb, RecordStore& store, int n) {
  if (profile.shows_obc_time) {
    const int off = profile.obc_time_offset;
    if (off >= 0 && off + 6 <= FrameBuffer::kSize) store.set_obc_time(n, obc_time_text(fb, off));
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

std::string_view chart_row_label(ChartLabel rule, std::string_view rx_time,
                                 std::string_view obc_time) {
  switch (rule) {
    case ChartLabel::TimeOfDay: {
      const std::string_view t = rx_time.empty() ? obc_time : rx_time;
      return t.size() > 11 ? t.substr(11) : std::string_view();
    }
    case ChartLabel::WholeRxTime:
      return rx_time;
    case ChartLabel::First8:
      return rx_time.substr(0, rx_time.size() < 8 ? rx_time.size() : 8);
  }
  return {};
}

}  // namespace k2
