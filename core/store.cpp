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
inline double raw_field(const FrameBuffer& fb, Extract kind, int offset) {
  auto at = [&](int i) -> std::uint32_t {
    const int o = offset + i;
    return (o >= 0 && o < FrameBuffer::kSize) ? fb.bytes[static_cast<std::size_t>(o)] : 0u;
  };
  switch (kind) {
    case Extract::Byte:
      return at(0);
    case Extract::U16LE:
      return static_cast<double>(at(0) | (at(1) << 8));
    case Extract::S16LE:
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(at(0) | (at(1) << 8)));
    case Extract::U32LE:
      return static_cast<double>(at(0) | (at(1) << 8) | (at(2) << 16) | (at(3) << 24));
    case Extract::S32LE:
      return static_cast<std::int32_t>(at(0) | (at(1) << 8) | (at(2) << 16) | (at(3) << 24));
    case Extract::None:
      break;
  }
  return 0.0;
}

}  // namespace

std::string obc_time_text(const FrameBuffer& fb, int offset) {
  auto b = [&](int i) { return fb.bytes[static_cast<std::size_t>(offset + i)]; };
  std::string t;
  t.reserve(25);
  t += "20";
  t += two_digits(b(0));
  t += '/';
  t += two_digits(b(1));
  t += '/';
  t += two_digits(b(2));
  t += ' ';
  t += two_digits(b(3));
  t += ':';
  t += two_digits(b(4));
  t += ':';
  t += two_digits(b(5));
  return t;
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
