// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/common/archive_commands.h"

#include <cstdio>
#include <string>

#include "apps/common/program.h"
#include "archive/archive.h"
#include "archive/archive_feed.h"
#include "archive/archive_writer.h"
#include "core/reception_time.h"
#include "core/record_sources.h"
#include "core/table_export.h"

namespace k2::app {

namespace {

// Writes one line to stderr in the locale's 8-bit encoding; every error message of these commands
// goes through here.
void print_err(const QString& s) {
  std::fprintf(stderr, "%s\n", s.toLocal8Bit().constData());
}

// Hands each file's records to every listener.
class Fanout : public RecordListener {
 public:
  // Not owned; each listener is called in the order it was pushed, so the record sources come
  // before the archive feed.
  std::vector<RecordListener*> listeners;
  void records_added(const Session& s, const std::string& source, int first, int last) override {
    for (RecordListener* l : listeners) l->records_added(s, source, first, last);
  }
};

// A postgres URL is parsed as such; any other non-empty --archive-path is taken as an SQLite file.
// With none, the location comes from conf.ini, and an unusable one that has no error of its own is
// given one that names ARCHIVE, so failure_text has something to say.
archive::ArchiveLocation location_for(const QCommandLineParser& parser) {
  const QString given = parser.value("archive-path");
  if (given.startsWith("postgresql://") || given.startsWith("postgres://")) {
    return archive::parse_archive_url(given);
  }
  if (!given.isEmpty()) {
    archive::ArchiveLocation loc;
    loc.kind = archive::ArchiveLocation::Kind::SQLite;
    loc.path = given;
    return loc;
  }
  archive::ArchiveLocation loc = archive::archive_location(load_settings(settings_places()));
  if (!loc.usable() && loc.error.isEmpty()) loc.error = "the archive is switched off (ARCHIVE)";
  return loc;
}

// Returns 2 on a usage error before the archive is touched, and 1 when the archive cannot be
// opened or read, or the table cannot be written.
int table_of_range(const QCommandLineParser& parser, const TelemetryProfile& profile) {
  const auto from = parse_iso_utc(parser.value("from").toStdString());
  const auto to = parse_iso_utc(parser.value("to").toStdString());
  // An equal pair is refused as well as a reversed one, since frames() reads the half-open range
  // [from, to) and that would be empty.
  if (!from || !to || *to <= *from) {
    print_err("--from and --to need two times in ISO 8601 (UTC), the first before the second");
    return 2;
  }
  const QString out = parser.value("table");
  if (out.isEmpty()) {
    print_err("--from and --to need --table FILE");
    return 2;
  }
  archive::Archive archive;
  if (!archive.open(location_for(parser), profile)) {
    print_err(archive::failure_text(archive.error()));
    return 1;
  }
  TableWriter writer(profile);
  bool ok = writer.open(out.toLocal8Bit().toStdString());
  if (ok) {
    long long n = 0;
    // Each frame becomes one row numbered from 1 in time order; the frame's bytes and source are
    // not used by the table.
    ok = archive.frames(
        *from, *to,
        [&](std::int64_t t, std::span<const double> values, std::span<const std::uint8_t>,
            const QString&) { writer.row(++n, t, values); });
    if (!ok) print_err(archive::failure_text(archive.error()));
  }
  // The writer is closed even after a failed read, so the file is finished; either failure makes
  // the exit code 1.
  ok = writer.close() && ok;
  if (!ok) {
    print_err(out + " could not be written");
    return 1;
  }
  std::printf("%s has been written (%lld frames)\n", out.toLocal8Bit().constData(), writer.rows());
  return 0;
}

}  // namespace

QList<QCommandLineOption> archive_options() {
  return {
      {"archive",
       "Load the files into the archive; print how many frames were imported, "
       "already there, and not of this program's kind."},
      {"table",
       "Write the plot-ready table (RFC 4180 CSV) of the files' records, or with "
       "--from and --to of that archive range, to FILE.",
       "FILE"},
      {"from", "Start of the archive range for --table (ISO 8601, UTC).", "TIME"},
      {"to", "End of the archive range for --table (ISO 8601, UTC), not included.", "TIME"},
      {"archive-path",
       "The archive: a database file, or a postgresql:// URL (the password "
       "best in PGPASSWORD or ~/.pgpass).",
       "PATH|URL"},
  };
}

// Any of these four options turns the run into an archive command; --archive-path alone does not.
bool archive_requested(const QCommandLineParser& parser) {
  return parser.isSet("archive") || parser.isSet("table") || parser.isSet("from") ||
         parser.isSet("to");
}

int run_archive_commands(const QCommandLineParser& parser, const TelemetryProfile& profile,
                         const std::vector<BatchEntry>& entries, char decimal) {
  // A time range reads the archive alone, so input files or --archive given with it are a usage
  // error.
  if (parser.isSet("from") || parser.isSet("to")) {
    if (!entries.empty() || parser.isSet("archive")) {
      print_err("--from and --to write a table from the archive alone: give no files");
      return 2;
    }
    return table_of_range(parser, profile);
  }
  if (entries.empty()) {
    print_err("no input file given");
    return 2;
  }
  // The session decodes the files and reports its records to the fanout: always to the record
  // sources for the table, and to the archive feed only with --archive.
  Session s(profile);
  s.set_decimal(decimal);
  RecordSources sources;
  archive::Archive archive;
  archive::DirectFeed direct(archive);
  Fanout fanout;
  fanout.listeners.push_back(&sources);
  const bool to_archive = parser.isSet("archive");
  const QString table = parser.value("table");
  if (to_archive) {
    if (!archive.open(location_for(parser), profile)) {
      print_err(archive::failure_text(archive.error()));
      return 1;
    }
    // The feed joins only after the archive has opened, so a run with --table alone does not open
    // the archive.
    fanout.listeners.push_back(&direct);
  }
  s.set_record_listener(&fanout);

  // Into the archive alone, each file is a load of its own, so that any
  // number of files fits; a table needs them all in one load.
  std::vector<std::vector<BatchEntry>> loads;
  // Example: three files without --table give three loads of one entry each; with --table they
  // give one load of all three.
  if (table.isEmpty()) {
    for (const BatchEntry& e : entries) loads.push_back({e});
  } else {
    loads.push_back(entries);
  }
  long long not_stored = 0;
  for (const auto& load : loads) {
    s.begin_open();
    const BatchResult result = s.load_batch(load);
    // Frames that did not fit the session's store are summed over all loads and reported once
    // after them.
    not_stored += result.frames_not_stored;
    for (const std::string& blank : result.blank_files) {
      print_err(QString::fromLocal8Bit(blank.c_str()) + " could not be read; passed over");
    }
    // An unreadable file ends the run at once with exit code 1 and the session's status text.
    if (!result.completed) {
      print_err(QString::fromLocal8Bit(s.status_text().c_str()));
      return 1;
    }
    // After a failed archive write no further load is begun; the failure is reported below
    // together with the counts.
    if (direct.failed()) break;
  }
  if (not_stored > 0) {
    print_err(QString::fromStdString(frames_not_stored_text(not_stored, s.store().capacity())));
  }
  int rc = 0;
  if (to_archive) {
    if (direct.failed()) {
      print_err(archive::failure_text(archive.error()));
      rc = 1;
    }
    // The counts are printed even after a failed write, with the figures reached up to that point.
    std::printf("%lld imported, %lld already there, %lld not of this kind\n",
                direct.counts().imported, direct.counts().present, s.other_kind_units());
  }
  if (!table.isEmpty()) {
    const bool ok = write_table_file(s, sources, table.toLocal8Bit().toStdString());
    // The session's status line goes to stdout on success and to stderr on failure.
    std::fprintf(ok ? stdout : stderr, "%s\n", s.status_text().c_str());
    if (!ok) rc = 1;
  }
  return rc;
}

}  // namespace k2::app
