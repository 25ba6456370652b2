// SPDX-License-Identifier: GPL-3.0-or-later
// The archive: every decoded frame a program has loaded, kept in a database
// (an SQLite file of the program, or a club's PostgreSQL server), with a
// summary pyramid that lets the history window plot any channel over any
// time range in bounded time.
//
// Schema, version 2 (the same statements on both databases; only the type
// name of byte columns differs, BLOB or BYTEA):
//   archive_schema(id, version)                one row (id 1): the schema version
//   channels(program, channel, caption, unit)  the channel table of each program
//   frames(program, rx_key, bytes, rx_ms, channel_values, source)
//     key (program, rx_key, bytes): the same bytes at the same time are kept
//     once, per program (frame kind). rx_ms: reception time, UTC ms since
//     1970, NULL when unknown; rx_key: rx_ms, or kNoTime when unknown.
//     channel_values: the decoded values, little-endian doubles in channel
//     order. source: the input file's name (or a live link's).
//   channel_summary(program, level, bucket, revision, figures)
//     key (program, level, bucket): for the frames of time bucket
//     [bucket * W, (bucket + 1) * W), W = level_width_ms(level), per channel
//     count, sum, minimum and maximum of its finite values (32 bytes a
//     channel, little-endian). revision counts the updates, so that two
//     programs of a club adding to one bucket at once never lose a sum.
// Version 1 (the first layout) had frames(program, rx_time, bytes,
// channel_values, source) with the time as text and no summary; open()
// migrates it.
//
// An Archive is one database connection, to be used on the thread that made
// it. Every value goes into the SQL as a bound parameter.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "archive/archive_location.h"
#include "core/profile.h"

namespace k2::archive {

inline constexpr int kSchemaVersion = 2;
inline constexpr std::int64_t kNoTime = INT64_MIN;

// Widths of the summary levels: 4 minutes (a pass holds a few), then 4
// times wider each level, up to about 2 years.
inline constexpr int kLevels = 10;
constexpr std::int64_t level_width_ms(int level) {
  return std::int64_t{240'000} << (2 * level);
}

// Frames to add, in the order they were received.
struct FrameBatch {
  int channels = 0;
  std::vector<std::optional<std::int64_t>> times;  // UTC ms
  std::vector<double> values;                      // channels per frame
  std::vector<std::uint8_t> bytes;                 // all frames' bytes one after another
  std::vector<std::size_t> byte_ends;              // end of each frame's bytes
  std::vector<QString> sources;

  explicit FrameBatch(int channel_count = 0) : channels(channel_count) {}
  std::size_t size() const { return times.size(); }
  void add(std::optional<std::int64_t> time, std::span<const double> frame_values,
           std::span<const std::uint8_t> frame_bytes, const QString& source);
  std::span<const double> values_of(std::size_t i) const;
  std::span<const std::uint8_t> bytes_of(std::size_t i) const;
  void clear();
};

struct ImportCounts {
  long long imported = 0;  // new in the archive
  long long present = 0;   // already there (same bytes, same time)
};

// The figures of one channel over a time range.
struct ChannelStats {
  long long count = 0;
  double min = 0;
  double max = 0;
  double sum = 0;
  double mean() const { return count > 0 ? sum / static_cast<double>(count) : 0.0; }
  void add(double v);
  void merge(const ChannelStats& o);
};

// One pixel column of a plot: the range of values of the frames whose time
// falls into it.
struct PlotColumn {
  int column = 0;
  double min = 0;
  double max = 0;
  bool gap_before = false;  // a pause in reception lies between this and the column before
};

struct PlotSeries {
  std::vector<PlotColumn> columns;  // in column order, only those holding frames
  int level = -1;                   // the summary level read; -1: the frames themselves
  long long items = 0;              // rows read from the database
};

class Archive {
 public:
  Archive();
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Opens (creating where needed) the archive for the profile's frame kind,
  // migrates an older schema and records the profile's channel table. False
  // with error() set when it cannot. `for_reading`: the channel table is left
  // as it is, so that a reader (the history window) never waits for the
  // writer's lock.
  bool open(const ArchiveLocation& where, const TelemetryProfile& profile,
            bool for_reading = false);
  bool is_open() const { return open_; }
  void close();
  // The reason of the last failure, without the password.
  const QString& error() const { return error_; }
  const ArchiveLocation& location() const { return where_; }
  const QString& program() const { return program_; }
  int channel_count() const { return channels_; }
  int schema_version_found() const { return found_version_; }

  // Adds the frames in one transaction; frames already there are counted and
  // passed over. Nothing on failure (the transaction is rolled back).
  std::optional<ImportCounts> import(const FrameBatch& batch);

  long long frame_count();
  // The first and last reception time of the program's frames.
  std::optional<std::pair<std::int64_t, std::int64_t>> time_span();

  // The frames received in [from, to), in time order: time, values, bytes, source.
  using FrameVisitor =
      std::function<void(std::int64_t time, std::span<const double> values,
                         std::span<const std::uint8_t> bytes, const QString& source)>;
  bool frames(std::int64_t from, std::int64_t to, const FrameVisitor& visit);

  // Exact figures of a channel over [from, to).
  std::optional<ChannelStats> stats(int channel, std::int64_t from, std::int64_t to);

  // A channel over [from, to) reduced to `columns` pixel columns: at most a
  // few rows per column are read, whatever the number of frames.
  std::optional<PlotSeries> plot(int channel, std::int64_t from, std::int64_t to, int columns);

  // The most frames the plot reads one by one before it takes the finest
  // summary level instead, per pixel column.
  static constexpr int kRawPerColumn = 4;

 private:
  bool fail(const QString& what, const QString& detail);
  bool exec(const QString& sql);
  bool ensure_schema();
  bool create_tables();
  bool migrate_from_1();
  bool write_channels(const TelemetryProfile& profile);
  std::optional<ImportCounts> import_rows(const QString& program, const FrameBatch& batch);
  bool add_to_summary(const QString& program, int level,
                      const std::map<std::int64_t, std::vector<ChannelStats>>& sums);
  std::optional<ChannelStats> stats_at(int channel, int level, std::int64_t from, std::int64_t to);
  std::optional<ChannelStats> raw_stats(int channel, std::int64_t from, std::int64_t to);

  QString connection_;
  ArchiveLocation where_;
  QString program_;
  int channels_ = 0;
  bool open_ = false;
  int found_version_ = 0;
  QString blob_type_ = "BLOB";
  QString error_;
};

}  // namespace k2::archive
