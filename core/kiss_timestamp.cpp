// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/kiss_timestamp.h"

#include <chrono>
#include <cstdio>

namespace k2 {

namespace {

constexpr std::uint64_t kMsPerDay = 86'400'000;
// 10000-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr std::uint64_t kEndOfYear9999 = 253'402'300'800'000;

struct CivilTime {
  int year, month, day, hour, minute, second;
};

std::optional<CivilTime> civil_time(std::uint64_t ms) {
  // The limit keeps the year at four digits and the day count within int.
  if (ms >= kEndOfYear9999) return std::nullopt;
  using namespace std::chrono;
  // Days since 1970 become a civil date through std::chrono, and the rest of the day is cut to
  // whole seconds. Example: 90061500 ms gives day 1 and 3661 s, which is 1970-01-02 01:01:01.
  const sys_days day{days{static_cast<int>(ms / kMsPerDay)}};
  const year_month_day ymd{day};
  const auto in_day = static_cast<int>((ms % kMsPerDay) / 1000);
  return CivilTime{static_cast<int>(ymd.year()),
                   static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day())),
                   in_day / 3600,
                   in_day / 60 % 60,
                   in_day % 60};
}

}  // namespace

std::optional<std::string> utc_time_text(std::uint64_t ms) {
  const std::optional<CivilTime> t = civil_time(ms);
  if (!t) return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t->year, t->month, t->day,
                t->hour, t->minute, t->second);
  // Below the limit the text is exactly 19 characters.
  return std::string(buf, kRxTimeLength);
}

// `p` must point at eight readable bytes, the highest first.
std::uint64_t big_endian_u64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

std::string text_timestamp_data(std::string_view time, std::uint64_t ms) {
  // 19 characters and 8 bytes make 27 data bytes, and with the type byte that is
  // kTextTimestampLength.
  std::string data(time.substr(0, kRxTimeLength));
  data.resize(kRxTimeLength, ' ');
  for (int shift = 56; shift >= 0; shift -= 8) data += static_cast<char>((ms >> shift) & 0xFF);
  return data;
}

std::string kiss_frame_bytes(std::uint8_t type, std::string_view data) {
  std::string out;
  // Each escaped byte grows the text past this reservation.
  out.reserve(data.size() + 4);
  out += '\xC0';
  auto put = [&out](std::uint8_t b) {
    if (b == 0xC0) {
      out += "\xDB\xDC";
    } else if (b == 0xDB) {
      out += "\xDB\xDD";
    } else {
      out += static_cast<char>(b);
    }
  };
  // The type byte is escaped in the same way as the data.
  put(type);
  for (const char c : data) put(static_cast<std::uint8_t>(c));
  out += '\xC0';
  return out;
}

std::string capture_file_name(std::string_view program, std::uint64_t ms) {
  // A time past year 9999 is named by that year's last second. Example: program "rx" at 0 ms gives
  // "rx-19700101-000000.kss".
  const CivilTime t = civil_time(ms).value_or(CivilTime{9999, 12, 31, 23, 59, 59});
  char buf[32];
  std::snprintf(buf, sizeof buf, "-%04d%02d%02d-%02d%02d%02d.kss", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return std::string(program) + buf;
}

}  // namespace k2
