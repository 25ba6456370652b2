// SPDX-License-Identifier: GPL-3.0-or-later
// The archive in the main window: loads go to the archive, failures to the
// status line, the table file and the history window from the menus.
#include "ui/archive_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "archive/archive.h"
#include "archive/archive_writer.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/csv_reader.h"
#include "tests/support/frames.h"
#include "tests/support/tempdir.h"
#include "tests/support/window_fixture.h"
#include "ui/history_window.h"
#include "ui/main_window.h"

namespace k2 {
namespace {

using testing::TempDir;

// Wraps the obcb window, adding access to its archive menu and a way to switch the archive through
// settings.
struct Program : testing::ProgramWindow {
  Program() : ProgramWindow(obc::obcb_profile()) {}
  ui::ArchiveMenu& menu() { return *window.archive_menu(); }
  // Only archive and archive_path are set; every other field keeps the Settings defaults, and
  // apply_settings sees the whole object.
  void archive_at(const std::string& path, bool on = true) {
    Settings s;
    s.archive = on;
    s.archive_path = path;
    window.apply_settings(s);
  }
};

// Writes frames text units, each with byte 40 set to its index. Time stamps advance by 4 s: minute
// i / 15, second (i * 4) % 60. So i = 11 gives 10:00:44 and i = 16 gives 10:01:04.
std::string pass_file(const TempDir& dir, int frames) {
  const TelemetryProfile& p = obc::obcb_profile();
  std::string text;
  for (int i = 0; i < frames; ++i) {
    testing::Bytes b = testing::frame(p.signature[0], p.signature[1]);
    b[40] = std::uint8_t(i);
    char t[16];
    std::snprintf(t, sizeof t, "10:%02d:%02d", i / 15, (i * 4) % 60);
    text += testing::text_unit(b, t);
  }
  return dir.write("pass.txt", text);
}

TEST(ArchiveMenu, LoadedFilesGoToTheArchive) {
  TempDir dir;
  Program p;
  p.archive_at(dir.file("a.sqlite"));
  ASSERT_NE(p.menu().writer(), nullptr);
  p.window.load_entries({{pass_file(dir, 30), InputKind::Text}});
  // The store is filled at once, while the writer works on its own; wait_idle comes before its
  // totals are read.
  EXPECT_EQ(p.session.store().count(), 30);
  p.menu().writer()->wait_idle();
  EXPECT_EQ(p.menu().writer()->totals().imported, 30);
  archive::Archive a;
  ASSERT_TRUE(a.open(p.menu().location(), obc::obcb_profile()));
  EXPECT_EQ(a.frame_count(), 30);
}

TEST(ArchiveMenu, AnArchiveFailureShowsInTheStatusLine) {
  TempDir dir;
  Program p;
  // A 2048-byte file of 'z' sits where the archive should be. The records still reach the store,
  // and only the archive write fails.
  p.archive_at(dir.write("a.sqlite", std::string(2048, 'z')));
  p.window.load_entries({{pass_file(dir, 30), InputKind::Text}});
  EXPECT_EQ(p.session.store().count(), 30);
  p.menu().writer()->wait_idle();
  // QTRY_VERIFY retries while processing events, so a message that arrives through the event loop
  // after wait_idle is still seen.
  QTRY_VERIFY(p.status().startsWith("Archive not written: "));
  EXPECT_TRUE(p.status().contains("not a database")) << p.status().toStdString();
}

TEST(ArchiveMenu, ArchiveOffWritesNothingAndOffersNoHistory) {
  TempDir dir;
  Program p;
  p.archive_at(dir.file("a.sqlite"), false);
  // With the archive off, no writer is made and the history action stays disabled.
  EXPECT_EQ(p.menu().writer(), nullptr);
  EXPECT_FALSE(p.window.findChild<QAction*>("MnuHistory")->isEnabled());
  p.window.load_entries({{pass_file(dir, 3), InputKind::Text}});
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.sqlite")));
}

TEST(ArchiveMenu, WriteTableFileWritesTheLoadedRecords) {
  TempDir dir;
  Program p;
  p.archive_at(dir.file("a.sqlite"), false);
  QAction* write = p.window.findChild<QAction*>("WriteTableFile");
  ASSERT_NE(write, nullptr);
  write->trigger();
  // Before any load, the action writes nothing and only reports in the status line.
  EXPECT_EQ(p.status(), "no input file");

  const std::string input = pass_file(dir, 12);
  p.window.load_entries({{input, InputKind::Text}});
  QString suggested;
  // Stands in for the save dialog: records the suggested path and answers with t.csv.
  p.menu().set_ask_path([&](QWidget*, const QString& s) {
    suggested = s;
    return QString::fromStdString(dir.file("t.csv"));
  });
  write->trigger();
  // The suggestion is the input's stem plus "_table.csv", in the input's folder.
  EXPECT_EQ(suggested.toStdString(), dir.file("pass_table.csv"));
  EXPECT_EQ(p.status().toStdString(), dir.file("t.csv") + " has been written");
  const auto rows = testing::read_csv(testing::read_file(dir.file("t.csv")));
  ASSERT_TRUE(rows);
  // 12 records plus a header give 13 rows. Row 12 is frame i = 11, whose stamp is 10:00:44.
  // substr(10) skips the 10-character date in front of the time.
  EXPECT_EQ(rows->size(), 13u);
  EXPECT_EQ((*rows)[12][0], "12");
  EXPECT_EQ((*rows)[12][1].substr(10), "T10:00:44Z");
}

TEST(ArchiveMenu, HistoryOpensFromTheViewMenuWithTheSelectedChannel) {
  TempDir dir;
  Program p;
  p.archive_at(dir.file("a.sqlite"));
  p.window.load_entries({{pass_file(dir, 20), InputKind::Text}});
  p.session.select_channel(7);
  // Waiting for the writer first lets the history window read all 20 frames from the archive.
  p.menu().writer()->wait_idle();
  p.window.findChild<QAction*>("MnuHistory")->trigger();
  ui::HistoryWindow* h = p.menu().history();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->isVisible());
  // Slot 0 opens on the channel selected in the main window.
  EXPECT_EQ(h->channel(0), 7);
  EXPECT_EQ(h->figures(0).count, 20);
}

}  // namespace
}  // namespace k2
