// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/table_export.h"

#include <charconv>
#include <cmath>

#include "core/reception_time.h"
#include "core/record_sources.h"
#include "core/session.h"

namespace k2 {

namespace {

// The profiles' texts are single-byte (Latin-1); the table is UTF-8.
std::string utf8_from_latin1(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Each byte of 0x80 or more becomes two bytes: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Rows collect in memory and are written in one fwrite once the buffer reaches 65536 bytes.
constexpr std::size_t kFlushAt = 1 << 16;

}  // namespace

std::string csv_field(std::string_view text) {
  // Leading or trailing spaces alone do not cause quoting.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    // Quotes are doubled inside the quoted field: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string table_value(double v) {
  if (!std::isfinite(v)) return {};
  char buf[32];
  // to_chars with no format gives the shortest digits that round-trip, with "." whatever the
  // locale is; 32 bytes hold any double.
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string table_header(const TelemetryProfile& profile) {
  std::string out = "Record,UTC Time";
  for (int i = 0; i < profile.channel_count(); ++i) {
    const ChannelDef& ch = profile.channels[static_cast<std::size_t>(i)];
    std::string heading =
        ch.caption.empty() ? "Channel " + std::to_string(i) : utf8_from_latin1(ch.caption);
    if (!ch.unit.empty()) heading += " [" + utf8_from_latin1(ch.unit) + "]";
    out += ',';
    out += csv_field(heading);
  }
  out += "\r\n";
  return out;
}

void append_table_row(std::string& out, long long number, std::optional<std::int64_t> time_ms,
                      std::span<const double> values) {
  char buf[32];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, number).ptr);
  out += ',';
  // The comma is written even when the time is unknown, so columns stay aligned.
  if (time_ms) out += iso_utc(*time_ms);
  for (const double v : values) {
    out += ',';
    if (std::isfinite(v)) out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  }
  out += "\r\n";
}

TableWriter::~TableWriter() {
  if (file_) std::fclose(file_);
}

bool TableWriter::open(const std::string& path) {
  // Opening again closes the previous file and restarts the buffer with the header, so each file
  // begins with its own header.
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "wb");
  failed_ = file_ == nullptr;
  rows_ = 0;
  buffer_ = table_header(profile_);
  return file_ != nullptr;
}

void TableWriter::row(long long number, std::optional<std::int64_t> time_ms,
                      std::span<const double> values) {
  append_table_row(buffer_, number, time_ms, values);
  ++rows_;
  if (buffer_.size() >= kFlushAt) flush_buffer();
}

void TableWriter::flush_buffer() {
  // After a failed write, the buffer is still cleared, so later rows are dropped instead of piling
  // up, and close returns false.
  if (file_ && !failed_ && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    failed_ = true;
  }
  buffer_.clear();
}

bool TableWriter::close() {
  if (!file_) return false;
  flush_buffer();
  // fclose can write data still held by stdio, so its failure also counts.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool write_table_file(Session& session, const RecordSources& sources, const std::string& path) {
  const RecordStore& store = session.store();
  TableWriter writer(session.profile());
  bool ok = writer.open(path);
  // When open fails, no rows are produced.
  for (int n = 1; ok && n <= store.count(); ++n) {
    writer.row(n, sources.time_ms(store, n),
               std::span(store.values(n), static_cast<std::size_t>(store.channel_count())));
  }
  // close runs before ok is tested, so the file is always closed even when open failed.
  ok = writer.close() && ok;
  session.set_status(path + (ok ? " has been written" : " could not be written"));
  return ok;
}

}  // namespace k2
