// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/archive.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "core/reception_time.h"

namespace k2::archive {

namespace {

// Gives each Archive its own connection name; it is atomic, so archives made on different threads
// still get distinct names.
std::atomic<int> g_connections{0};

// Division rounded toward minus infinity, not toward zero as in C++: floor_div(-1, 1000) is -1,
// not 0, so a time before the epoch lands in the bucket before 0. b must not be 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
// Example: ceil_div(1001, 1000) = -floor_div(-1001, 1000) = -(-2) = 2.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) {
  return -floor_div(-a, b);
}

QString latin1(std::string_view s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Each double takes 8 bytes in little-endian order whatever the host, so a blob reads the same on
// any machine; on a little-endian host a plain copy already has that layout.
QByteArray pack_values(std::span<const double> values) {
  QByteArray out(static_cast<qsizetype>(values.size() * sizeof(double)), Qt::Uninitialized);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data(), values.data(), values.size() * sizeof(double));
  } else {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto bits = std::bit_cast<std::uint64_t>(values[i]);
      for (int b = 0; b < 8; ++b) out[static_cast<qsizetype>(i * 8 + b)] = char(bits >> (8 * b));
    }
  }
  return out;
}

// Reads 8 little-endian bytes starting at p back into a double; the caller makes sure all 8 are
// there.
double unpack_value(const char* p) {
  std::uint64_t bits = 0;
  for (int b = 7; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(p[b]);
  return std::bit_cast<double>(bits);
}

// Value `channel` of a packed value blob, or nothing when it holds fewer.
std::optional<double> value_of(const QByteArray& blob, int channel) {
  // Example: channel 2 needs bytes 16 to 23, so a 16-byte blob gives nothing for it.
  const qsizetype at = static_cast<qsizetype>(channel) * 8;
  if (channel < 0 || at + 8 > blob.size()) return std::nullopt;
  return unpack_value(blob.constData() + at);
}

// A tail shorter than 8 bytes is dropped: a 20-byte blob gives two values.
std::vector<double> unpack_all(const QByteArray& blob) {
  std::vector<double> out(static_cast<std::size_t>(blob.size() / 8));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = unpack_value(blob.constData() + 8 * i);
  return out;
}

// A missing time is bound as SQL NULL.
QVariant time_param(std::optional<std::int64_t> t) {
  return t ? QVariant(qint64{*t}) : QVariant();
}

// A summary bucket's figures: per channel the count (int64), sum, minimum
// and maximum (doubles), little-endian, kFigureBytes a channel.
constexpr int kFigureBytes = 32;

// The same byte order as pack_values, used for the count and for the bit patterns of the doubles
// in summary figures.
void put_le(char* p, std::uint64_t v) {
  for (int b = 0; b < 8; ++b) p[b] = static_cast<char>(v >> (8 * b));
}
std::uint64_t get_le(const char* p) {
  std::uint64_t v = 0;
  for (int b = 7; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(p[b]);
  return v;
}

// Example: for three channels the blob is 96 bytes; channel c's count is at 32c, its sum at 32c+8,
// its minimum at 32c+16 and its maximum at 32c+24.
QByteArray pack_figures(const std::vector<ChannelStats>& stats) {
  QByteArray out(static_cast<qsizetype>(stats.size()) * kFigureBytes, Qt::Uninitialized);
  char* p = out.data();
  for (const ChannelStats& s : stats) {
    put_le(p, static_cast<std::uint64_t>(s.count));
    put_le(p + 8, std::bit_cast<std::uint64_t>(s.sum));
    put_le(p + 16, std::bit_cast<std::uint64_t>(s.min));
    put_le(p + 24, std::bit_cast<std::uint64_t>(s.max));
    p += kFigureBytes;
  }
  return out;
}

// A channel the blob does not reach gives an empty ChannelStats (count 0), which merge() passes
// over, so a shorter blob adds nothing to the extra channels.
ChannelStats figures_of(const QByteArray& blob, int channel) {
  ChannelStats s;
  const qsizetype at = static_cast<qsizetype>(channel) * kFigureBytes;
  if (channel < 0 || at + kFigureBytes > blob.size()) return s;
  const char* p = blob.constData() + at;
  s.count = static_cast<long long>(get_le(p));
  s.sum = std::bit_cast<double>(get_le(p + 8));
  s.min = std::bit_cast<double>(get_le(p + 16));
  s.max = std::bit_cast<double>(get_le(p + 24));
  return s;
}

// Takes `into` by value and returns it with the blob merged in, channel by channel up to into's
// size.
std::vector<ChannelStats> merged_figures(std::vector<ChannelStats> into, const QByteArray& blob) {
  for (std::size_t c = 0; c < into.size(); ++c) {
    into[c].merge(figures_of(blob, static_cast<int>(c)));
  }
  return into;
}

}  // namespace

// --- FrameBatch ---------------------------------------------------------------

void FrameBatch::add(std::optional<std::int64_t> time, std::span<const double> frame_values,
                     std::span<const std::uint8_t> frame_bytes, const QString& source) {
  // Each frame takes exactly `channels` values: extra ones are cut and missing ones padded with
  // 0.0, so values_of(i) can index by i * channels. Example: channels 4 and three values give
  // those three plus one 0.0.
  times.push_back(time);
  const std::size_t n = std::min<std::size_t>(frame_values.size(), channels);
  values.insert(values.end(), frame_values.begin(), frame_values.begin() + n);
  values.resize(values.size() + (static_cast<std::size_t>(channels) - n), 0.0);
  bytes.insert(bytes.end(), frame_bytes.begin(), frame_bytes.end());
  // Frames' bytes differ in length, so byte_ends[i] keeps where frame i's bytes end; they start at
  // the previous end, or at 0 for the first frame.
  byte_ends.push_back(bytes.size());
  sources.push_back(source);
}

// No bounds check: i must be below the number of frames added.
std::span<const double> FrameBatch::values_of(std::size_t i) const {
  return {values.data() + i * static_cast<std::size_t>(channels),
          static_cast<std::size_t>(channels)};
}

std::span<const std::uint8_t> FrameBatch::bytes_of(std::size_t i) const {
  const std::size_t begin = i == 0 ? 0 : byte_ends[i - 1];
  return {bytes.data() + begin, byte_ends[i] - begin};
}

// Drops the frames but keeps the channel count, so the batch can be filled again at the same
// width.
void FrameBatch::clear() {
  times.clear();
  values.clear();
  bytes.clear();
  byte_ends.clear();
  sources.clear();
}

// --- ChannelStats -------------------------------------------------------------

void ChannelStats::add(double v) {
  // NaN and infinities are skipped, so count counts only finite values and min and max stay
  // finite; the first value sets both min and max whatever they held before.
  if (!std::isfinite(v)) return;
  if (count == 0 || v < min) min = v;
  if (count == 0 || v > max) max = v;
  sum += v;
  ++count;
}

// An empty other changes nothing; when this one is empty it takes the other's minimum and maximum
// as they are.
void ChannelStats::merge(const ChannelStats& o) {
  if (o.count == 0) return;
  if (count == 0 || o.min < min) min = o.min;
  if (count == 0 || o.max > max) max = o.max;
  sum += o.sum;
  count += o.count;
}

// --- Archive ------------------------------------------------------------------

Archive::Archive() : connection_("k2_archive_" + QString::number(++g_connections)) {}

// Closes the connection and removes it from Qt's list of connections.
Archive::~Archive() {
  close();
}

// Leaves the database alone when no connection of this name is registered; open_ is cleared either
// way, while error_ is kept.
void Archive::close() {
  if (QSqlDatabase::contains(connection_)) {
    {
      // The handle lives only in this block: while a QSqlDatabase for the connection still exists,
      // removeDatabase warns that the connection is still in use.
      QSqlDatabase db = QSqlDatabase::database(connection_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
  }
  open_ = false;
}

// Always returns false, so callers can write `return fail(...)`. The text is "what: detail", or
// what alone when detail is blank, and it goes through mask_password with where_ before it is
// stored.
bool Archive::fail(const QString& what, const QString& detail) {
  error_ =
      mask_password(detail.trimmed().isEmpty() ? what : what + ": " + detail.trimmed(), where_);
  return false;
}

// Runs one statement on this archive's connection without opening it again (the false argument);
// on failure error_ names the location and the driver's error.
bool Archive::exec(const QString& sql) {
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  if (q.exec(sql)) return true;
  return fail(where_.display(), q.lastError().text());
}

// Any earlier connection is closed and error_ and found_version_ are reset first, so one Archive
// can be opened again at another place. for_reading skips writing the channel table.
bool Archive::open(const ArchiveLocation& where, const TelemetryProfile& profile,
                   bool for_reading) {
  close();
  where_ = where;
  program_ = latin1(profile.program_name);
  channels_ = profile.channel_count();
  error_.clear();
  found_version_ = 0;
  // An unusable location fails before any driver is touched, with the location's own error as the
  // detail.
  if (!where.usable()) return fail("no archive", where.error);

  const bool sqlite = where.kind == ArchiveLocation::Kind::SQLite;
  const QString driver = sqlite ? "QSQLITE" : "QPSQL";
  if (!QSqlDatabase::isDriverAvailable(driver)) {
    return fail(where.display(), "the " + driver + " database driver is not installed");
  }
  // The connection is registered under this archive's own name; each failure path below calls
  // close() to remove it again.
  QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection_);
  if (sqlite) {
    const QFileInfo file(where.path);
    if (file.isDir()) return fail(where.display(), "is a folder");
    QDir().mkpath(file.absolutePath());  // a failure shows when the file cannot be opened
    db.setDatabaseName(where.path);
    // busy_ms is how long SQLite waits for a lock held by another connection before a statement
    // fails.
    db.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(where.busy_ms));
    // blob_type_ is the binary column type used when the tables are created: BLOB in SQLite, BYTEA
    // in PostgreSQL.
    blob_type_ = "BLOB";
  } else {
    db.setHostName(where.host);
    // A port of 0 or below leaves the driver's default port.
    if (where.port > 0) db.setPort(where.port);
    db.setUserName(where.user);
    // An empty password is not set, so the client library can look for one on its own, such as in
    // PGPASSWORD or ~/.pgpass.
    if (!where.password.isEmpty()) db.setPassword(where.password);
    // Given connect options are kept as they are when they name connect_timeout; otherwise
    // connect_timeout=10 is appended, after a ';' when there are other options.
    db.setDatabaseName(where.database);
    // An unreachable server must not hold the writer for ever.
    db.setConnectOptions(where.options.contains("connect_timeout")
                             ? where.options
                             : (where.options.isEmpty() ? "" : where.options + ";") +
                                   "connect_timeout=10");
    blob_type_ = "BYTEA";
  }
  // A failed open keeps the driver's error in error_ and removes the connection again.
  if (!db.open()) {
    fail(where.display(), db.lastError().text());
    close();
    return false;
  }
  // PostgreSQL: no notices ("table exists, skipping") on standard error.
  if (!sqlite && !exec("SET client_min_messages = WARNING")) {
    close();
    return false;
  }
  // SQLite: readers (the history window) never wait for the writer.
  // A larger page cache and reads from mapped memory keep the history
  // window's queries off the disk.
  if (sqlite && !(exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") &&
                  exec("PRAGMA cache_size=-32768") && exec("PRAGMA mmap_size=1073741824"))) {
    close();
    return false;
  }
  // Two programs of a club may create the tables at the same moment; the
  // loser of that race tries again.
  bool ok = false;
  // ensure_schema rolls back its own transaction when it fails, so each attempt starts afresh;
  // what is left in error_ comes from the last attempt.
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = ensure_schema();
  // Only a writer stores the channel captions and units; a reader needs the schema alone.
  if (!ok || (!for_reading && !write_channels(profile))) {
    const QString why = error_;
    close();
    error_ = why;
    return false;
  }
  // open_ is set only here, after every step has succeeded; import() refuses to run without it.
  open_ = true;
  return true;
}

// In one transaction: it makes the version table, reads row 1, and then creates the tables
// (version 0), migrates them (version 1), or leaves them as they are (current). A version above
// kSchemaVersion is refused, so this program does not write into a layout it does not know.
bool Archive::ensure_schema() {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (!db.transaction()) return fail(where_.display(), db.lastError().text());
  auto rollback = [&] {
    db.rollback();
    return false;
  };
  if (!exec("CREATE TABLE IF NOT EXISTS archive_schema ("
            "id INTEGER PRIMARY KEY, version INTEGER NOT NULL)")) {
    return rollback();
  }
  QSqlQuery q(db);
  if (!q.exec("SELECT version FROM archive_schema WHERE id = 1")) {
    fail(where_.display(), q.lastError().text());
    return rollback();
  }
  // No row in the table means a new archive, taken as version 0.
  found_version_ = q.next() ? q.value(0).toInt() : 0;
  // Releases the result before other statements run on the same connection.
  q.finish();
  if (found_version_ > kSchemaVersion) {
    fail(where_.display(),
         QString("written by a newer program (schema version %1)").arg(found_version_));
    return rollback();
  }
  if (found_version_ == 0) {
    QSqlQuery ins(db);
    // When another program inserted row 1 first, this adds nothing and still succeeds; that
    // program's tables were made with CREATE TABLE IF NOT EXISTS as well.
    ins.prepare("INSERT INTO archive_schema (id, version) VALUES (1, ?) ON CONFLICT DO NOTHING");
    ins.addBindValue(kSchemaVersion);
    if (!create_tables() || !ins.exec()) {
      // create_tables has stored its own error already; only a failed insert is recorded here.
      if (ins.lastError().isValid()) fail(where_.display(), ins.lastError().text());
      return rollback();
    }
  } else if (found_version_ == 1) {
    // The migration runs inside this transaction, so a failure rolls back the rename and the
    // partial import with it.
    if (!migrate_from_1()) return rollback();
  }
  if (!db.commit()) {
    fail(where_.display(), db.lastError().text());
    return rollback();
  }
  return true;
}

// frames is keyed by program, reception key and raw bytes, so the same frame received at the same
// time is stored once. channel_summary keeps one blob of figures for each program, level and
// bucket, with a revision that add_to_summary checks before it writes.
bool Archive::create_tables() {
  return exec(
             "CREATE TABLE IF NOT EXISTS channels ("
             "program TEXT NOT NULL, channel INTEGER NOT NULL, "
             "caption TEXT NOT NULL, unit TEXT NOT NULL, "
             "PRIMARY KEY (program, channel))") &&
         exec(QString("CREATE TABLE IF NOT EXISTS frames ("
                      "program TEXT NOT NULL, rx_key BIGINT NOT NULL, bytes %1 NOT NULL, "
                      "rx_ms BIGINT, channel_values %1 NOT NULL, source TEXT NOT NULL, "
                      "PRIMARY KEY (program, rx_key, bytes))")
                  .arg(blob_type_)) &&
         exec(QString("CREATE TABLE IF NOT EXISTS channel_summary ("
                      "program TEXT NOT NULL, level INTEGER NOT NULL, bucket BIGINT NOT NULL, "
                      "revision BIGINT NOT NULL, figures %1 NOT NULL, "
                      "PRIMARY KEY (program, level, bucket))")
                  .arg(blob_type_));
}

// Version 1 kept the reception time as text ("YYYY-MM-DD HH:MM:SS" UTC) and
// no summary. Its frames go through the import of version 2, program by
// program, inside the transaction of ensure_schema().
bool Archive::migrate_from_1() {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  // The old table is renamed before the new ones are made, so its rows can be read from frames_v1
  // while the new frames table fills.
  if (!exec("ALTER TABLE frames RENAME TO frames_v1") || !create_tables()) return false;
  QSqlQuery q(db);
  // The PostgreSQL driver drops the rest of a row-by-row result when the
  // same connection runs another statement: there the rows come all at once.
  q.setForwardOnly(where_.kind == ArchiveLocation::Kind::SQLite);
  if (!q.exec("SELECT program, rx_time, bytes, channel_values, source FROM frames_v1 "
              "ORDER BY program")) {
    return fail(where_.display(), q.lastError().text());
  }
  QString program;
  FrameBatch batch;
  // Imports what has been gathered and starts an empty batch of the same width; an empty batch
  // counts as success.
  auto flush = [&] {
    if (batch.size() == 0) return true;
    const bool ok = import_rows(program, batch).has_value();
    batch = FrameBatch(batch.channels);
    return ok;
  };
  while (q.next()) {
    const QString p = q.value(0).toString();
    const QByteArray bytes = q.value(2).toByteArray();
    const std::vector<double> values = unpack_all(q.value(3).toByteArray());
    const int channels = static_cast<int>(values.size());
    // Rows come grouped by program; a new batch starts when the program changes, when a row has a
    // different number of values, or after 4096 rows. Example: rows of program A with 10 values,
    // then rows of A with 12, give two batches.
    if (p != program || channels != batch.channels || batch.size() >= 4096) {
      if (!flush()) return false;
      program = p;
      batch = FrameBatch(channels);
    }
    std::optional<std::int64_t> time;
    // A NULL rx_time leaves the frame without a time; text is converted with dated_time_ms.
    if (!q.value(1).isNull()) time = dated_time_ms(q.value(1).toString().toStdString());
    batch.add(time, values,
              std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size())),
              q.value(4).toString());
  }
  if (!flush()) return false;
  q.finish();
  QSqlQuery ver(db);
  ver.prepare("UPDATE archive_schema SET version = ? WHERE id = 1");
  ver.addBindValue(kSchemaVersion);
  if (!ver.exec()) return fail(where_.display(), ver.lastError().text());
  // frames_v1 is dropped only after all its rows were imported and the version was raised to the
  // current one.
  return exec("DROP TABLE frames_v1");
}

// Upserts one row for each channel of the profile in one transaction, so a caption or unit changed
// in the profile replaces the stored one; rows with higher channel numbers are left as they are.
bool Archive::write_channels(const TelemetryProfile& profile) {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (!db.transaction()) return fail(where_.display(), db.lastError().text());
  QSqlQuery q(db);
  q.prepare(
      "INSERT INTO channels (program, channel, caption, unit) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (program, channel) DO UPDATE SET caption = excluded.caption, "
      "unit = excluded.unit");
  for (int i = 0; i < profile.channel_count(); ++i) {
    const ChannelDef& ch = profile.channels[static_cast<std::size_t>(i)];
    q.bindValue(0, program_);
    q.bindValue(1, i);
    q.bindValue(2, latin1(ch.caption));
    q.bindValue(3, latin1(ch.unit));
    if (!q.exec()) {
      fail(where_.display(), q.lastError().text());
      db.rollback();
      return false;
    }
  }
  if (!db.commit()) {
    fail(where_.display(), db.lastError().text());
    db.rollback();
    return false;
  }
  return true;
}

// Wraps import_rows in a transaction of its own, so a batch lands whole or not at all; on a closed
// archive any earlier error is kept rather than replaced.
std::optional<ImportCounts> Archive::import(const FrameBatch& batch) {
  if (!open_) {
    if (error_.isEmpty()) fail(where_.display(), "the archive is not open");
    return std::nullopt;
  }
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (!db.transaction()) {
    fail(where_.display(), db.lastError().text());
    return std::nullopt;
  }
  const auto counts = import_rows(program_, batch);
  if (!counts) {
    db.rollback();
    return std::nullopt;
  }
  if (!db.commit()) {
    fail(where_.display(), db.lastError().text());
    db.rollback();
    return std::nullopt;
  }
  return counts;
}

// Opens no transaction of its own: import() and migrate_from_1 hold one around it. Each frame is
// inserted and counted as imported or already present; the new frames that have a time are summed
// into finest-level buckets, which are then rolled up into every level of the summary.
std::optional<ImportCounts> Archive::import_rows(const QString& program, const FrameBatch& batch) {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  QSqlQuery ins(db);
  if (!ins.prepare("INSERT INTO frames (program, rx_key, bytes, rx_ms, channel_values, source) "
                   "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING")) {
    fail(where_.display(), ins.lastError().text());
    return std::nullopt;
  }
  const int channels = batch.channels;
  // Finest-level sums of the new frames: bucket -> one ChannelStats a channel.
  std::unordered_map<std::int64_t, std::size_t> slot_of;
  std::vector<std::int64_t> slot_bucket;
  std::vector<ChannelStats> sums;
  std::int64_t last_bucket = 0;
  std::size_t last_slot = SIZE_MAX;
  const std::int64_t w0 = level_width_ms(0);

  ImportCounts counts;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const std::span<const std::uint8_t> raw = batch.bytes_of(i);
    const QByteArray bytes(reinterpret_cast<const char*>(raw.data()),
                           static_cast<qsizetype>(raw.size()));
    const std::optional<std::int64_t> t = batch.times[i];
    ins.bindValue(0, program);
    // A frame without a time is keyed by kNoTime, which is part of the primary key, and its rx_ms
    // is NULL; the reads use rx_key > kNoTime, so it is left out of them.
    ins.bindValue(1, qint64{t ? *t : kNoTime});
    ins.bindValue(2, bytes);
    ins.bindValue(3, time_param(t));
    ins.bindValue(4, pack_values(batch.values_of(i)));
    ins.bindValue(5, batch.sources[i]);
    if (!ins.exec()) {
      fail(where_.display(), ins.lastError().text());
      return std::nullopt;
    }
    // No row affected means the key was already stored; such a frame adds nothing to the summary,
    // so a file loaded twice is counted once.
    if (ins.numRowsAffected() <= 0) {
      ++counts.present;
      continue;
    }
    ++counts.imported;
    // Frames without a time are stored but not summarised.
    if (!t) continue;
    const std::int64_t bucket = floor_div(*t, w0);
    // Frames mostly come in time order, so while the bucket stays the same the previous slot is
    // reused without a hash lookup.
    if (last_slot == SIZE_MAX || bucket != last_bucket) {
      const auto [it, added] = slot_of.try_emplace(bucket, slot_bucket.size());
      if (added) {
        slot_bucket.push_back(bucket);
        // Each slot owns `channels` ChannelStats in a row: channel c of slot k is sums[k *
        // channels + c].
        sums.resize(sums.size() + static_cast<std::size_t>(channels));
      }
      last_bucket = bucket;
      last_slot = it->second;
    }
    ChannelStats* s = &sums[last_slot * static_cast<std::size_t>(channels)];
    const std::span<const double> v = batch.values_of(i);
    for (int c = 0; c < channels; ++c) s[c].add(v[static_cast<std::size_t>(c)]);
  }
  // Only duplicates or frames without a time: there is no summary to touch.
  if (slot_bucket.empty()) return counts;

  for (int level = 0; level < kLevels; ++level) {
    // Each level's bucket holds 4^level finest buckets.
    std::map<std::int64_t, std::vector<ChannelStats>> level_sums;
    for (std::size_t k = 0; k < slot_bucket.size(); ++k) {
      // Shifting by 2 * level groups 4^level finest buckets: at level 2, finest buckets 0 to 15 go
      // to bucket 0 and 16 to 31 to bucket 1; the shift of a negative number rounds down, so -1 >>
      // 4 is -1.
      std::vector<ChannelStats>& into = level_sums[slot_bucket[k] >> (2 * level)];
      into.resize(static_cast<std::size_t>(channels));
      for (int c = 0; c < channels; ++c) {
        into[static_cast<std::size_t>(c)].merge(
            sums[k * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]);
      }
    }
    if (!add_to_summary(program, level, level_sums)) return std::nullopt;
  }
  return counts;
}

// Adds the figures of new frames to the summary buckets of one level. A
// bucket another program of a club changed meanwhile (its revision moved on)
// is read again and merged again.
bool Archive::add_to_summary(const QString& program, int level,
                             const std::map<std::int64_t, std::vector<ChannelStats>>& sums) {
  if (sums.empty()) return true;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  struct Held {
    qint64 revision;
    QByteArray figures;
  };
  std::map<std::int64_t, Held> held;
  QSqlQuery sel(db);
  // One range query reads the revision and figures of every bucket from the smallest to the
  // largest touched; stored buckets in between that are not touched come along and are not used.
  sel.prepare(
      "SELECT bucket, revision, figures FROM channel_summary "
      "WHERE program = ? AND level = ? AND bucket >= ? AND bucket <= ?");
  sel.addBindValue(program);
  sel.addBindValue(level);
  sel.addBindValue(qint64{sums.begin()->first});
  sel.addBindValue(qint64{sums.rbegin()->first});
  if (!sel.exec()) return fail(where_.display(), sel.lastError().text());
  while (sel.next()) {
    held[sel.value(0).toLongLong()] = {sel.value(1).toLongLong(), sel.value(2).toByteArray()};
  }
  sel.finish();

  QSqlQuery ins(db), upd(db), one(db);
  if (!ins.prepare("INSERT INTO channel_summary (program, level, bucket, revision, figures) "
                   "VALUES (?, ?, ?, 1, ?) ON CONFLICT DO NOTHING") ||
      !upd.prepare("UPDATE channel_summary SET figures = ?, revision = revision + 1 "
                   "WHERE program = ? AND level = ? AND bucket = ? AND revision = ?") ||
      !one.prepare("SELECT revision, figures FROM channel_summary "
                   "WHERE program = ? AND level = ? AND bucket = ?")) {
    return fail(where_.display(), ins.lastError().isValid()   ? ins.lastError().text()
                                  : upd.lastError().isValid() ? upd.lastError().text()
                                                              : one.lastError().text());
  }
  // A stored bucket is updated only if its revision is still the one read, and a missing one is
  // inserted with revision 1. When no row changed, another program wrote first: the bucket is read
  // again (or found missing) and the merge is redone, up to 16 attempts.
  for (const auto& [bucket, add] : sums) {
    std::optional<Held> now;
    if (const auto it = held.find(bucket); it != held.end()) now = it->second;
    for (int attempt = 0;; ++attempt) {
      if (attempt == 16)
        return fail(where_.display(), "the summary is changed by others too often");
      QSqlQuery& q = now ? upd : ins;
      if (now) {
        // Each attempt merges the same new sums into the latest stored blob, so a retry does not
        // add them twice.
        q.bindValue(0, pack_figures(merged_figures(add, now->figures)));
        q.bindValue(1, program);
        q.bindValue(2, level);
        q.bindValue(3, qint64{bucket});
        q.bindValue(4, now->revision);
      } else {
        q.bindValue(0, program);
        q.bindValue(1, level);
        q.bindValue(2, qint64{bucket});
        q.bindValue(3, pack_figures(add));
      }
      if (!q.exec()) return fail(where_.display(), q.lastError().text());
      // Zero rows means the revision moved on or another program inserted the bucket first; it is
      // read again below.
      if (q.numRowsAffected() > 0) break;
      one.bindValue(0, program);
      one.bindValue(1, level);
      one.bindValue(2, qint64{bucket});
      if (!one.exec()) return fail(where_.display(), one.lastError().text());
      now.reset();
      if (one.next()) now = Held{one.value(0).toLongLong(), one.value(1).toByteArray()};
      one.finish();
    }
  }
  return true;
}

// Returns -1 on failure, with error_ set; frames without a time are counted too.
long long Archive::frame_count() {
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  q.prepare("SELECT COUNT(*) FROM frames WHERE program = ?");
  q.addBindValue(program_);
  if (!q.exec() || !q.next()) {
    fail(where_.display(), q.lastError().text());
    return -1;
  }
  return q.value(0).toLongLong();
}

// The smallest and largest rx_key among frames that have a time; nothing when there are none or a
// query fails, and only a failure sets error_.
std::optional<std::pair<std::int64_t, std::int64_t>> Archive::time_span() {
  std::int64_t ends[2];
  for (int i = 0; i < 2; ++i) {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QString("SELECT rx_key FROM frames WHERE program = ? AND rx_key > ? "
                      "ORDER BY rx_key %1 LIMIT 1")
                  .arg(i == 0 ? "ASC" : "DESC"));
    q.addBindValue(program_);
    q.addBindValue(qint64{kNoTime});
    if (!q.exec()) {
      fail(where_.display(), q.lastError().text());
      return std::nullopt;
    }
    if (!q.next()) return std::nullopt;
    ends[i] = q.value(0).toLongLong();
  }
  return std::pair(ends[0], ends[1]);
}

// Visits the frames with from <= rx_key < to in time order; from is raised above kNoTime, so
// frames without a time are left out. The spans handed to visit point into locals that live only
// during the call.
bool Archive::frames(std::int64_t from, std::int64_t to, const FrameVisitor& visit) {
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  q.setForwardOnly(true);
  q.prepare(
      "SELECT rx_key, channel_values, bytes, source FROM frames "
      "WHERE program = ? AND rx_key >= ? AND rx_key < ? ORDER BY rx_key");
  q.addBindValue(program_);
  q.addBindValue(qint64{std::max(from, kNoTime + 1)});
  q.addBindValue(qint64{to});
  if (!q.exec()) return fail(where_.display(), q.lastError().text());
  while (q.next()) {
    const std::vector<double> values = unpack_all(q.value(1).toByteArray());
    const QByteArray bytes = q.value(2).toByteArray();
    visit(q.value(0).toLongLong(), values,
          std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size())),
          q.value(3).toString());
  }
  // Errors that occur while stepping through the rows only show here, after the loop.
  if (q.lastError().isValid()) return fail(where_.display(), q.lastError().text());
  return true;
}

// The last step down for stats_at: it reads the frames themselves for a piece narrower than any
// bucket; a frame whose blob lacks the channel adds nothing.
std::optional<ChannelStats> Archive::raw_stats(int channel, std::int64_t from, std::int64_t to) {
  ChannelStats s;
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  q.setForwardOnly(true);
  q.prepare("SELECT channel_values FROM frames WHERE program = ? AND rx_key >= ? AND rx_key < ?");
  q.addBindValue(program_);
  q.addBindValue(qint64{std::max(from, kNoTime + 1)});
  q.addBindValue(qint64{to});
  if (!q.exec()) {
    fail(where_.display(), q.lastError().text());
    return std::nullopt;
  }
  while (q.next()) {
    if (const auto v = value_of(q.value(0).toByteArray(), channel)) s.add(*v);
  }
  return s;
}

// [from, to) = the whole buckets of this level inside it, and the pieces at
// either end, which the finer levels (and at last the frames) cover.
std::optional<ChannelStats> Archive::stats_at(int channel, int level, std::int64_t from,
                                              std::int64_t to) {
  // An empty piece adds nothing; below level 0 the frames themselves are read.
  if (from >= to) return ChannelStats{};
  if (level < 0) return raw_stats(channel, from, to);
  const std::int64_t w = level_width_ms(level);
  // Example with w = 1000: [1500, 5200) gives first = 2 and last = 5; buckets 2 to 4 cover [2000,
  // 5000), and [1500, 2000) and [5000, 5200) go one level finer.
  const std::int64_t first = ceil_div(from, w), last = floor_div(to, w);
  // No whole bucket of this level fits, so the whole range goes one level finer.
  if (first >= last) return stats_at(channel, level - 1, from, to);
  QSqlQuery q(QSqlDatabase::database(connection_, false));
  q.prepare(
      "SELECT figures FROM channel_summary "
      "WHERE program = ? AND level = ? AND bucket >= ? AND bucket < ?");
  q.addBindValue(program_);
  q.addBindValue(level);
  q.addBindValue(qint64{first});
  q.addBindValue(qint64{last});
  if (!q.exec()) {
    fail(where_.display(), q.lastError().text());
    return std::nullopt;
  }
  ChannelStats s;
  while (q.next()) s.merge(figures_of(q.value(0).toByteArray(), channel));
  q.finish();
  const auto left = stats_at(channel, level - 1, from, first * w);
  const auto right = stats_at(channel, level - 1, last * w, to);
  if (!left || !right) return std::nullopt;
  s.merge(*left);
  s.merge(*right);
  return s;
}

// Starts at the coarsest level and lets stats_at step down; from is raised above kNoTime, as in
// frames().
std::optional<ChannelStats> Archive::stats(int channel, std::int64_t from, std::int64_t to) {
  return stats_at(channel, kLevels - 1, std::max(from, kNoTime + 1), to);
}

std::optional<PlotSeries> Archive::plot(int channel, std::int64_t from, std::int64_t to,
                                        int columns) {
  PlotSeries out;
  // No columns or an empty range give an empty series.
  if (columns <= 0 || to <= from) return out;
  from = std::max(from, kNoTime + 1);
  // The chosen level is the coarsest one whose bucket is no wider than a column, so each column
  // gets at least one bucket; -1 means even level 0 is wider than a column.
  const double per_column = static_cast<double>(to - from) / columns;
  int level = -1;
  for (int l = 0; l < kLevels; ++l) {
    if (static_cast<double>(level_width_ms(l)) <= per_column) level = l;
  }
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (level < 0) {
    // Finer than the summary: the frames themselves, unless there are too
    // many of them for the width.
    const std::int64_t w = level_width_ms(0);
    QSqlQuery q(db);
    q.prepare(
        "SELECT figures FROM channel_summary "
        "WHERE program = ? AND level = 0 AND bucket >= ? AND bucket < ?");
    q.addBindValue(program_);
    // The counts of this channel's finite values in the level-0 buckets overlapping the range
    // estimate how many frames a raw read would return.
    q.addBindValue(qint64{floor_div(from, w)});
    q.addBindValue(qint64{ceil_div(to, w)});
    if (!q.exec()) {
      fail(where_.display(), q.lastError().text());
      return std::nullopt;
    }
    long long frames = 0;
    while (q.next()) frames += figures_of(q.value(0).toByteArray(), channel).count;
    // More than kRawPerColumn frames per column: level 0 is plotted even though its buckets are
    // wider than a column.
    if (frames > static_cast<long long>(kRawPerColumn) * columns) level = 0;
  }

  struct Item {
    std::int64_t t;
    double min, max;
  };
  std::vector<Item> items;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (level < 0) {
    q.prepare(
        "SELECT rx_key, channel_values FROM frames "
        "WHERE program = ? AND rx_key >= ? AND rx_key < ? ORDER BY rx_key");
    q.addBindValue(program_);
    q.addBindValue(qint64{from});
    q.addBindValue(qint64{to});
  } else {
    const std::int64_t w = level_width_ms(level);
    q.prepare(
        "SELECT bucket, figures FROM channel_summary WHERE program = ? "
        "AND level = ? AND bucket >= ? AND bucket < ? ORDER BY bucket");
    q.addBindValue(program_);
    q.addBindValue(level);
    // Floor and ceiling take every bucket that overlaps the range, the partial ones at both ends
    // included.
    q.addBindValue(qint64{floor_div(from, w)});
    q.addBindValue(qint64{ceil_div(to, w)});
  }
  if (!q.exec()) {
    fail(where_.display(), q.lastError().text());
    return std::nullopt;
  }
  while (q.next()) {
    if (level < 0) {
      const auto v = value_of(q.value(1).toByteArray(), channel);
      if (v && std::isfinite(*v)) items.push_back({q.value(0).toLongLong(), *v, *v});
    } else {
      const ChannelStats f = figures_of(q.value(1).toByteArray(), channel);
      // A bucket is placed at its start time, bucket * width, and carries its minimum and maximum.
      if (f.count > 0)
        items.push_back({q.value(0).toLongLong() * level_width_ms(level), f.min, f.max});
    }
  }
  out.level = level;
  out.items = static_cast<long long>(items.size());
  if (items.empty()) return out;

  // A pause in reception: a step between two items far longer than the
  // usual one (and longer than a column and a half).
  std::vector<std::int64_t> steps;
  steps.reserve(items.size());
  for (std::size_t i = 1; i < items.size(); ++i) steps.push_back(items[i].t - items[i - 1].t);
  // Example: with a median step of 1000 ms and 600 ms a column, gap = max(900, 4000) = 4000, so a
  // step longer than 4 s marks a pause.
  double gap = 1.5 * per_column;
  if (!steps.empty()) {
    // nth_element puts the middle step (the upper middle for an even count) in place without
    // sorting them all.
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                     steps.end());
    gap = std::max(gap, 4.0 * static_cast<double>(steps[steps.size() / 2]));
  }

  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    // A bucket that starts before from goes to column 0; the clamp keeps an item at the very end
    // in the last column.
    const double x = static_cast<double>(std::max(it.t, from) - from) / per_column;
    const int col = std::clamp(static_cast<int>(x), 0, columns - 1);
    // The pause flag belongs to the column an item opens; items that join an existing column only
    // widen its minimum and maximum.
    const bool paused = i > 0 && static_cast<double>(it.t - items[i - 1].t) > gap;
    if (!out.columns.empty() && out.columns.back().column == col) {
      PlotColumn& c = out.columns.back();
      c.min = std::min(c.min, it.min);
      c.max = std::max(c.max, it.max);
    } else {
      out.columns.push_back({col, it.min, it.max, paused});
    }
  }
  return out;
}

}  // namespace k2::archive
