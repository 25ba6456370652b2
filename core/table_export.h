// SPDX-License-Identifier: GPL-3.0-or-later
// The plot-ready table: RFC 4180 comma-separated values in UTF-8 that
// plotting tools and spreadsheets read without options.
//
//   Record,UTC Time,VBatt TX Voltage [V],...,Reserved 1
//   1,2016-09-30T10:14:02Z,3.9125,...,0
//
// A header row, then one row per record: the record number, the reception
// time in ISO 8601 UTC (empty where unknown), then every channel's value with
// "." and the shortest digits that read back as the same double (empty where
// the value is not a finite number). A channel's heading is its caption and
// its unit in brackets, the caption alone where it has no unit, "Channel i"
// where it has no caption. Fields holding a comma, a quote or a line break
// are quoted. Every row ends with CR LF; no row ends with a separator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/profile.h"

namespace k2 {

class RecordSources;
class Session;

// One field as RFC 4180 writes it: quoted, with quotes doubled, where it holds
// a comma, a quote, CR or LF; as it is otherwise.
std::string csv_field(std::string_view text);

// A channel's value: shortest round-trip digits, "." as separator; empty for
// NaN and infinities.
std::string table_value(double v);

// The header row with its CR LF.
std::string table_header(const TelemetryProfile& profile);

// Appends one row with its CR LF.
void append_table_row(std::string& out, long long number, std::optional<std::int64_t> time_ms,
                      std::span<const double> values);

// Writes the table to a file, row by row, replacing a file of that name.
class TableWriter {
 public:
  explicit TableWriter(const TelemetryProfile& profile) : profile_(profile) {}
  ~TableWriter();
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  // Creates the file and writes the header; false when it cannot be created.
  bool open(const std::string& path);
  void row(long long number, std::optional<std::int64_t> time_ms, std::span<const double> values);
  // Flushes and closes; false when anything could not be written.
  bool close();
  long long rows() const { return rows_; }

 private:
  void flush_buffer();
  const TelemetryProfile& profile_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  long long rows_ = 0;
  bool failed_ = false;
};

// The table of the session's records 1 to count, their times from `sources`.
// The status line reports the result: "<path> has been written" or
// "<path> could not be written". True when written.
bool write_table_file(Session& session, const RecordSources& sources, const std::string& path);

}  // namespace k2
