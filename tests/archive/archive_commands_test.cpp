// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' headless archive commands, run as processes on files in a
// temporary folder: --archive, --table of the files, --table of a range.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "archive/archive.h"
#include "core/reception_time.h"
#include "core/session.h"
#include "tests/archive/archive_fixture.h"
#include "tests/archive/child_process.h"
#include "tests/support/csv_reader.h"
#include "tests/support/frames.h"

namespace k2 {
namespace {

using testing::read_csv;
using testing::read_file;
using testing::run_child;
using testing::TempDir;

// Gives the path of a built program in K2_BIN_DIR.
std::string program(const char* name) {
  return std::string(K2_BIN_DIR) + "/" + name;
}

// A copy of a sample, modified (as its receiver left it) at `mtime`.
std::string sample_copy(const TempDir& dir, const std::string& name, const char* mtime) {
  // parse_iso_utc turns the time into milliseconds. It is dereferenced without a check, so the
  // text must parse. The time is then set as the copy's last write time through
  // file_clock::from_sys.
  const std::string path = dir.write(name, read_file(std::string(K2_SAMPLES_DIR) + "/" + name));
  const auto ms = *parse_iso_utc(mtime);
  std::filesystem::last_write_time(
      path, std::chrono::file_clock::from_sys(
                std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms))));
  return path;
}

// The first import stores the 50 OBC B frames and counts 3 frames of another kind. The second run
// over the same file finds all 50 already there and counts the other 3 again.
TEST(ArchiveCommands, ArchiveCountsImportedAlreadyThereAndOtherKinds) {
  TempDir dir;
  const std::string db = dir.file("a.sqlite");
  // The receiver wrote the text file at 10:30 on the day of the pass.
  const std::string text = sample_copy(dir, "obcb_pass.txt", "2016-09-21T10:30:00Z");
  struct Step {
    std::string file;
    const char* printed;
  };
  const Step steps[] = {
      {text, "50 imported, 0 already there, 3 not of this kind\n"},
      {text, "0 imported, 50 already there, 3 not of this kind\n"},
  };
  for (const Step& s : steps) {
    const auto r = run_child({program("obcb_decoder"), "--archive", "--archive-path", db, s.file});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, s.printed);
  }
}

// A frame in a text file (time of day, date from the file) and the same
// frame in a capture (date and time) are one frame.
TEST(ArchiveCommands, TheSameFrameFromATextFileAndACaptureIsKeptOnce) {
  TempDir dir;
  const std::string db = dir.file("a.sqlite");
  const TelemetryProfile& p = testing::obcb();
  // One 104-byte frame with the OBC B signature. The extra byte keeps it from being an all-default
  // frame.
  testing::Bytes f = testing::frame(p.signature[0], p.signature[1], 104);
  f[50] = 0x42;
  // The text gives 23:59:58, and the file was written at 00:03 on 1 October. A time of day later
  // than the file's own time is dated the day before, 30 September, which matches the capture's
  // timestamp.
  const std::string text = dir.write("pass.txt", testing::text_unit(f, "23:59:58"));
  std::filesystem::last_write_time(
      text, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                std::chrono::milliseconds(*parse_iso_utc("2016-10-01T00:03:00Z")))));
  const std::string kiss = dir.write(
      "pass.kss", testing::kiss_timestamp("2016-09-30 23:59:58") + testing::kiss_frame(f));
  auto r = run_child({program("obcb_decoder"), "--archive", "--archive-path", db, text});
  EXPECT_EQ(r.out, "1 imported, 0 already there, 0 not of this kind\n");
  r = run_child({program("obcb_decoder"), "--archive", "--archive-path", db, kiss});
  EXPECT_EQ(r.out, "0 imported, 1 already there, 0 not of this kind\n");
}

// Loaded records and the archive range both read back as the same table.
TEST(ArchiveCommands, TablesReadBackWithACsvParser) {
  TempDir dir;
  const std::string text = sample_copy(dir, "obcb_pass.txt", "2016-09-21T10:30:00Z");
  const std::string db = dir.file("a.sqlite"), files_table = dir.file("files.csv"),
                    range_table = dir.file("range.csv");
  // The first table comes straight from the file, with no archive. The range table is read from
  // the archive after the import. Its --to has no Z and must still be taken as UTC.
  auto r = run_child({program("obcb_decoder"), "--table", files_table, text});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out, files_table + " has been written\n");
  r = run_child({program("obcb_decoder"), "--archive", "--archive-path", db, text});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  r = run_child({program("obcb_decoder"), "--table", range_table, "--archive-path", db, "--from",
                 "2016-09-21T10:14:10Z", "--to", "2016-09-21T10:15:00"});
  ASSERT_EQ(r.exit_code, 0) << r.out;

  // The same file decoded here.
  const TelemetryProfile& p = testing::obcb();
  // The same file is decoded in this process to give the expected values. begin_open comes before
  // load_batch.
  Session s(p);
  s.begin_open();
  ASSERT_TRUE(s.load_batch({{text, InputKind::Text}}).completed);
  ASSERT_EQ(s.store().count(), 50);

  const auto files = read_csv(read_file(files_table));
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 51u);
  const std::vector<std::string>& head = files->front();
  // The header is Record, UTC Time, then each channel's caption, with its unit in brackets when it
  // has one.
  ASSERT_EQ(head.size(), 2u + static_cast<std::size_t>(p.channel_count()));
  EXPECT_EQ(head[0], "Record");
  EXPECT_EQ(head[1], "UTC Time");
  for (std::size_t c = 0; c < static_cast<std::size_t>(p.channel_count()); ++c) {
    const ChannelDef& ch = p.channels[c];
    EXPECT_EQ(head[c + 2],
              std::string(ch.caption) + (ch.unit.empty() ? "" : " [" + std::string(ch.unit) + "]"));
  }
  for (int n = 1; n <= 50; ++n) {
    const auto& row = (*files)[static_cast<std::size_t>(n)];
    ASSERT_EQ(row.size(), head.size());
    EXPECT_EQ(row[0], std::to_string(n));
    // The date comes from the file's write time and the time of day from the record, joined with T
    // and closed with Z.
    EXPECT_EQ(row[1], "2016-09-21T" + std::string(s.store().rx_time(n)) + "Z");
    for (int c = 0; c < p.channel_count(); ++c) {
      // The values are compared exactly, so each number in the table must read back to the same
      // double.
      EXPECT_EQ(std::strtod(row[static_cast<std::size_t>(c) + 2].c_str(), nullptr),
                s.store().value(n, c))
          << "record " << n << " channel " << c;
    }
  }

  // 10:14:10 to 10:15:00, the end not included: the records of that time.
  const auto range = read_csv(read_file(range_table));
  ASSERT_TRUE(range);
  std::vector<int> want;
  for (int n = 1; n <= 50; ++n) {
    const std::string_view t = s.store().rx_time(n);
    // Fixed-width HH:MM:SS strings compare like the times they hold, so the string comparison
    // picks the records from 10:14:10 up to, but not including, 10:15:00.
    if (t >= "10:14:10" && t < "10:15:00") want.push_back(n);
  }
  ASSERT_FALSE(want.empty());
  // The header plus one row per wanted record.
  ASSERT_EQ(range->size(), want.size() + 1);
  EXPECT_EQ(range->front(), head);
  // Row numbers in the range table start again at 1, while every other cell equals the matching
  // row of the files table.
  for (std::size_t i = 0; i < want.size(); ++i) {
    auto row = (*range)[i + 1];
    EXPECT_EQ(row[0], std::to_string(i + 1));
    auto from_files = (*files)[static_cast<std::size_t>(want[i])];
    EXPECT_EQ(std::vector(row.begin() + 1, row.end()),
              std::vector(from_files.begin() + 1, from_files.end()));
  }

  // Python's csv module reads it without options, where Python is there.
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") == 0) {
    const auto py = run_child(
        {"/usr/bin/env", "python3", "-c",
         "import csv,sys\n"
         "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
         "print(len(rows), len(rows[0]), len({len(r) for r in rows}), float(rows[1][2]) + 0)\n",
         files_table});
    EXPECT_EQ(py.exit_code, 0) << py.out;
    // Only the first three printed numbers are compared, cut at the third space: 51 rows, 64
    // columns (2 plus 62 channels), and a single distinct row length. Parsing the float only has
    // to succeed.
    EXPECT_EQ(py.out.substr(0, py.out.find(' ', py.out.find(' ', py.out.find(' ') + 1) + 1)),
              "51 64 1");
  }
}

TEST(ArchiveCommands, UsageErrors) {
  TempDir dir;
  const std::string text = sample_copy(dir, "obcb_pass.txt", "2016-09-21T10:30:00Z");
  // Each case must exit 2. In order: --from without --to, --to before --from, a range without
  // --table, a range with an input file instead of an archive path, --archive together with --csv,
  // and --archive with no file.
  const std::vector<std::vector<std::string>> cases = {
      {"--table", dir.file("t.csv"), "--from", "2016-09-21", "--archive-path", dir.file("a")},
      {"--table", dir.file("t.csv"), "--from", "2016-09-21", "--to", "2016-09-20", "--archive-path",
       dir.file("a")},
      {"--from", "2016-09-21", "--to", "2016-09-22", "--archive-path", dir.file("a")},
      {"--table", dir.file("t.csv"), "--from", "2016-09-21", "--to", "2016-09-22", text},
      {"--archive", "--csv", text},
      {"--archive"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> argv = {program("obcb_decoder")};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = run_child(argv);
    EXPECT_EQ(r.exit_code, 2) << r.out;
  }
}

// A club's archive on the PostgreSQL server: two programs import at once.
TEST(ArchiveCommands, ClubArchiveTakesTwoProgramsAtOnce) {
  // The test is skipped when no server binaries are found. The tables are dropped first, so both
  // imports start from an empty archive.
  if (!testing::PgServer::bin_dir()) GTEST_SKIP() << "PostgreSQL server binaries are not installed";
  std::string why;
  testing::PgServer* server = testing::shared_pg_server(&why);
  ASSERT_NE(server, nullptr) << why;
  testing::drop_archive_tables(server->location());
  TempDir dir;
  const std::string url = server->url().toStdString();
  const std::string a = sample_copy(dir, "obcb_pass.kss", "2020-01-01T00:00:00Z");
  const std::string b = sample_copy(dir, "comb_pass.kss", "2020-01-01T00:00:00Z");
  testing::ChildResult ra, rb;
  // The two programs import different kinds into the same server archive at once, and neither may
  // find any frame already there.
  std::thread ta([&] {
    ra = run_child({program("obcb_decoder"), "--archive", "--archive-path", url, a});
  });
  std::thread tb([&] {
    rb = run_child({program("comb_decoder"), "--archive", "--archive-path", url, b});
  });
  ta.join();
  tb.join();
  EXPECT_EQ(ra.exit_code, 0) << ra.out;
  EXPECT_EQ(rb.exit_code, 0) << rb.out;
  EXPECT_NE(ra.out.find(" imported, 0 already there"), std::string::npos) << ra.out;
  EXPECT_NE(rb.out.find(" imported, 0 already there"), std::string::npos) << rb.out;
  // Opening the archive with the COM B profile counts its frames. The count must equal the number
  // comb_decoder printed first, which atoll reads from the start of its output.
  archive::Archive check;
  ASSERT_TRUE(check.open(server->location(), testing::comb())) << check.error().toStdString();
  EXPECT_EQ(check.frame_count(), std::atoll(rb.out.c_str()));
}

}  // namespace
}  // namespace k2
