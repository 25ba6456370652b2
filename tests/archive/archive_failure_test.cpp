// SPDX-License-Identifier: GPL-3.0-or-later
// What the archive does when it cannot write: a file that is no database, a
// database another program holds locked, a folder that cannot be written, a
// full disk. The failure comes back as a text; nothing else is harmed.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "archive/archive.h"
#include "archive/archive_feed.h"
#include "archive/archive_writer.h"
#include "core/session.h"
#include "tests/archive/archive_fixture.h"
#include "tests/archive/child_process.h"
#include "tests/support/frames.h"

namespace k2 {
namespace {

using archive::Archive;
using archive::ArchiveLocation;
using testing::make_frames;
using testing::obcb;
using testing::read_file;
using testing::TempDir;

ArchiveLocation sqlite_at(const std::string& path, int busy_ms = 5000) {
  ArchiveLocation loc;
  loc.kind = ArchiveLocation::Kind::SQLite;
  loc.path = QString::fromStdString(path);
  loc.busy_ms = busy_ms;
  return loc;
}

// A debug-print text file of `frames` OBC B frames, 4 s apart.
std::string text_pass(const TempDir& dir, const std::string& name, int frames, int seed = 0) {
  std::string text;
  for (int i = 0; i < frames; ++i) {
    testing::Bytes b = testing::frame(obcb().signature[0], obcb().signature[1], 104);
    b[20] = std::uint8_t(i);
    b[21] = std::uint8_t(i >> 8);
    b[22] = std::uint8_t(seed);
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d", 10 + i / 900, (i / 15) % 60, (i * 4) % 60);
    text += testing::text_unit(b, t);
  }
  return dir.write(name, text);
}

std::string program(const char* name) {
  return std::string(K2_BIN_DIR) + "/" + name;
}

TEST(ArchiveFailure, AFileThatIsNoDatabaseIsReportedAndLeftAlone) {
  TempDir dir;
  const std::string junk(5000, 'j');
  const std::string path = dir.write("archive.sqlite", "not a database\n" + junk);
  Archive a;
  EXPECT_FALSE(a.open(sqlite_at(path), obcb()));
  EXPECT_NE(a.error().indexOf("not a database"), -1) << a.error().toStdString();
  EXPECT_NE(a.error().indexOf("archive.sqlite"), -1);
  EXPECT_EQ(read_file(path), "not a database\n" + junk);
  EXPECT_FALSE(a.import(make_frames({.passes = 1, .per_pass = 2}, obcb().channel_count())));
}

TEST(ArchiveFailure, ALockedDatabaseFailsTheImportAndTheNextOneWorks) {
  TempDir dir;
  const std::string path = dir.file("archive.sqlite");
  Archive a;
  ASSERT_TRUE(a.open(sqlite_at(path, 100), obcb())) << a.error().toStdString();
  const auto batch = make_frames({.passes = 1, .per_pass = 5}, obcb().channel_count());
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "k2_locker");
    other.setDatabaseName(QString::fromStdString(path));
    ASSERT_TRUE(other.open());
    QSqlQuery q(other);
    ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(a.import(batch));
    EXPECT_NE(a.error().indexOf("locked"), -1) << a.error().toStdString();
    q.exec("ROLLBACK");
  }
  QSqlDatabase::removeDatabase("k2_locker");
  const auto counts = a.import(batch);
  ASSERT_TRUE(counts) << a.error().toStdString();
  EXPECT_EQ(counts->imported, 5);
}

// The window's load goes on whatever the archive says; the writer's failure
// comes back as a status text.
TEST(ArchiveFailure, TheLoadGoesOnAndTheWriterReportsTheFailure) {
  TempDir dir;
  const std::string bad = dir.write("bad.sqlite", std::string(4096, 'x'));
  const std::string good = dir.file("good.sqlite");
  const std::string pass = text_pass(dir, "pass.txt", 40);
  for (const bool broken : {true, false}) {
    SCOPED_TRACE(broken ? "broken archive" : "working archive");
    archive::ArchiveWriter writer(sqlite_at(broken ? bad : good), obcb());
    QSignalSpy failed(&writer, &archive::ArchiveWriter::failed);
    archive::ArchiveFeed feed(writer);
    Session s(obcb());
    s.set_record_listener(&feed);
    s.begin_open();
    const BatchResult r = s.load_batch({{pass, InputKind::Text}, {pass, InputKind::Text}});
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(s.store().count(), 80);
    writer.wait_idle();
    if (broken) {
      EXPECT_TRUE(failed.count() > 0 || failed.wait(5000));
      ASSERT_GE(failed.count(), 1);
      EXPECT_TRUE(failed.at(0).at(0).toString().startsWith("Archive not written: "));
      EXPECT_NE(writer.last_failure().indexOf("not a database"), -1);
      EXPECT_EQ(writer.totals().imported, 0);
    } else {
      EXPECT_EQ(failed.count(), 0);
      EXPECT_EQ(writer.totals().imported, 40);
      EXPECT_EQ(writer.totals().present, 40);
    }
  }
  EXPECT_EQ(read_file(bad), std::string(4096, 'x'));
}

// The writer copies a load's records from the store on its own thread; a
// new load that comes first (the writer waits for a lock meanwhile) must not
// change what is archived.
TEST(ArchiveFailure, RecordsQueuedBehindAWaitingWriterStayAsLoaded) {
  TempDir dir;
  const std::string path = dir.file("archive.sqlite");
  {
    Archive a;
    ASSERT_TRUE(a.open(sqlite_at(path), obcb())) << a.error().toStdString();
  }
  const std::string a_pass = text_pass(dir, "a.txt", 30, 1);
  const std::string b_pass = text_pass(dir, "b.txt", 30, 2);
  const std::string c_pass = text_pass(dir, "c.txt", 60, 3);  // over the slots of both
  QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "k2_locker2");
  locker.setDatabaseName(QString::fromStdString(path));
  ASSERT_TRUE(locker.open());
  QSqlQuery lock(locker);
  ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
  {
    archive::ArchiveWriter writer(sqlite_at(path, 20000), obcb());
    archive::ArchiveFeed feed(writer);
    Session s(obcb());
    s.set_record_listener(&feed);
    s.begin_open();
    s.load_batch({{a_pass, InputKind::Text}, {b_pass, InputKind::Text}});
    s.begin_open();  // the records of a.txt and b.txt are overwritten from here on
    s.load_batch({{c_pass, InputKind::Text}});
    lock.exec("ROLLBACK");
    writer.wait_idle();
    EXPECT_TRUE(writer.last_failure().isEmpty()) << writer.last_failure().toStdString();
    EXPECT_EQ(writer.totals().imported, 120);
  }
  lock.finish();
  locker.close();
  locker = QSqlDatabase();
  QSqlDatabase::removeDatabase("k2_locker2");

  // Each file's frames as that file alone decodes them.
  Archive a;
  ASSERT_TRUE(a.open(sqlite_at(path), obcb()));
  std::map<std::string, std::vector<std::vector<double>>> got;
  ASSERT_TRUE(a.frames(
      archive::kNoTime + 1, INT64_MAX,
      [&](std::int64_t, std::span<const double> v, std::span<const std::uint8_t>,
          const QString& source) { got[source.toStdString()].emplace_back(v.begin(), v.end()); }));
  for (const auto& [file, name] :
       {std::pair{a_pass, "a.txt"}, {b_pass, "b.txt"}, {c_pass, "c.txt"}}) {
    Session alone(obcb());
    alone.begin_open();
    alone.load_batch({{file, InputKind::Text}});
    const int count = alone.store().count();
    ASSERT_EQ(got[name].size(), static_cast<std::size_t>(count)) << name;
    for (int n = 1; n <= count; ++n) {
      EXPECT_EQ(got[name][static_cast<std::size_t>(n - 1)],
                std::vector<double>(alone.store().values(n),
                                    alone.store().values(n) + obcb().channel_count()))
          << name << " record " << n;
    }
  }
}

// As root every folder can be written, so the program runs as an
// unprivileged user there.
TEST(ArchiveFailure, AFolderThatCannotBeWrittenIsReported) {
  TempDir dir;
  const std::string pass = text_pass(dir, "pass.txt", 10);
  const auto ro = dir.path() / "readonly";
  std::filesystem::create_directories(ro);
  std::filesystem::permissions(
      ro, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
              std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
              std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  testing::ChildOptions as;
  std::string decoder = program("obcb_decoder");
  if (geteuid() == 0) {
    const auto nobody = testing::unprivileged_user("nobody");
    ASSERT_TRUE(nobody) << "no user nobody to run as";
    as.uid = nobody->first;
    as.gid = nobody->second;
    // The build folder may lie where nobody may not go; a copy of the
    // program (its own code is linked in) runs from the test's folder.
    const std::string copy = dir.file("obcb_decoder");
    std::filesystem::copy_file(decoder, copy);
    decoder = copy;
  }
  const auto r = testing::run_child(
      {decoder, "--archive", "--archive-path", (ro / "archive.sqlite").string(), pass}, as);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("Archive not written: "), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(ro / "archive.sqlite"));
}

// A file-size limit stands in for a full disk: writes beyond it fail.
TEST(ArchiveFailure, AFullDiskIsReportedAndTheArchiveStaysUsable) {
  TempDir dir;
  const std::string path = dir.file("archive.sqlite");
  const std::string small = text_pass(dir, "small.txt", 5, 1);
  const std::string big = text_pass(dir, "big.txt", 3000, 2);
  testing::ChildOptions limited;
  limited.file_size_limit = 192 * 1024;
  const auto r = testing::run_child(
      {program("obcb_decoder"), "--archive", "--archive-path", path, small, big}, limited);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("Archive not written: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("5 imported"), std::string::npos) << r.out;

  // The small file's frames are there, the big file's transaction left nothing.
  Archive a;
  ASSERT_TRUE(a.open(sqlite_at(path), obcb())) << a.error().toStdString();
  EXPECT_EQ(a.frame_count(), 5);
  const auto ok = testing::run_child(
      {program("obcb_decoder"), "--archive", "--archive-path", path, small, big});
  EXPECT_EQ(ok.exit_code, 0) << ok.out;
  EXPECT_NE(ok.out.find("3000 imported, 5 already there"), std::string::npos) << ok.out;
}

// Two programs, each writing its own archive, at the same time.
TEST(ArchiveFailure, TwoProgramsWriteTheirArchivesAtOnce) {
  TempDir dir;
  const std::string a_pass = text_pass(dir, "obcb.txt", 2000, 3);
  std::string comb_text;
  for (int i = 0; i < 1500; ++i) {
    testing::Bytes b = testing::frame(0x86, 0xA2, 64);
    const auto& sig = testing::comb().signature;
    b[4] = sig[0];
    b[5] = sig[1];
    b[10] = std::uint8_t(i);
    b[11] = std::uint8_t(i >> 8);
    comb_text += testing::text_unit(b, "11:00:00");
  }
  const std::string b_pass = dir.write("comb.txt", comb_text);
  const std::string a_db = dir.file("obcb.sqlite"), b_db = dir.file("comb.sqlite");
  testing::ChildResult ra, rb;
  std::thread ta([&] {
    ra = testing::run_child({program("obcb_decoder"), "--archive", "--archive-path", a_db, a_pass});
  });
  std::thread tb([&] {
    rb = testing::run_child({program("comb_decoder"), "--archive", "--archive-path", b_db, b_pass});
  });
  ta.join();
  tb.join();
  EXPECT_EQ(ra.exit_code, 0) << ra.out;
  EXPECT_EQ(rb.exit_code, 0) << rb.out;
  EXPECT_NE(ra.out.find("2000 imported, 0 already there"), std::string::npos) << ra.out;
  EXPECT_NE(rb.out.find("1500 imported, 0 already there"), std::string::npos) << rb.out;
}

}  // namespace
}  // namespace k2
