// SPDX-License-Identifier: GPL-3.0-or-later
// The live link in the window of the programs that read KISS: the menu
// commands, the dialog's server remembered in conf.ini, the link's row, and
// the view following the records as they arrive.
#include "live/window_link.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include "archive/archive_writer.h"
#include "live/link_state.h"
#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/live/test_server.h"
#include "tests/support/kiss_stream.h"
#include "tests/support/tempdir.h"
#include "tests/support/window_fixture.h"
#include "ui/archive_menu.h"
#include "ui/link_indicator.h"
#include "ui/main_window.h"
#include "ui/trend_chart.h"

namespace k2 {
namespace {

using testing::kiss_frame;
using testing::kiss_timestamp;
using testing::TestServer;
using testing::varied_frame;
using testing::wait_until;

constexpr std::uint64_t kStart = 1'700'000'000'000;

struct WindowFixture : ::testing::Test {
  explicit WindowFixture(const TelemetryProfile& p = obc::obcb_profile())
      : session(p), window(session, dialogs) {
    conf = dir.write("conf.ini", "# mine\r\nSCREENSHOT=NO\r\nkiss_port = 70000\r\n");
    settings.kiss_port = "70000";
  }
  live::WindowLink& link() {
    if (!link_) {
      link_ = new live::WindowLink(window, {settings, conf, dir.file("captures")});
      link_->live().set_clock([this] { return now; });
      link_->live().client().set_reconnect_interval(400);
      link_->set_ask_server([this](QWidget*, const ServerAddress& offered) {
        offered_ = offered;
        return answer;
      });
    }
    return *link_;
  }
  // The menu command with the dialog answering the test server.
  void connect_by_menu() {
    answer = ServerAddress{"127.0.0.1", server.port()};
    link().connect_action()->trigger();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(
        wait_until([&] { return link().live().client().socket().state() == live::kConnected; }));
  }
  std::string own(int n) const { return kiss_frame(varied_frame(0xBB, 0xA1, n)); }
  QString counter() const { return window.findChild<QLineEdit*>("Text2")->text(); }
  QString status_line() const { return window.findChild<QLineEdit*>("Text4")->text(); }
  QString row(const char* name) const { return window.findChild<QLabel*>(name)->text(); }

  testing::TempDir dir;
  std::string conf;
  Settings settings;
  std::uint64_t now = kStart;
  Session session;
  testing::FakeDialogs dialogs;
  ui::MainWindow window;
  TestServer server;
  std::optional<ServerAddress> answer;
  ServerAddress offered_;
  live::WindowLink* link_ = nullptr;
};

TEST_F(WindowFixture, MenuCommandsBeforeExit) {
  link();
  const QList<QAction*> file = window.menuBar()->findChild<QMenu*>("MnuFile")->actions();
  QStringList texts;
  for (QAction* a : file) texts << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(texts, QStringList({"Open KISS File ", "Open Textfile", "Save Screenshot",
                                "Write Table File...", "-", "Connect to KISS Server...",
                                "Disconnect", "-", "Exit"}));
  EXPECT_TRUE(link().connect_action()->isEnabled());
  EXPECT_FALSE(link().disconnect_action()->isEnabled());
  // Before any connection the row shows the link closed.
  EXPECT_EQ(row("LabelLinkStatus"), "Closed");
  EXPECT_EQ(link().indicator().lamp()->palette().color(QPalette::Window), QColor(192, 192, 192));
}

TEST_F(WindowFixture, BadPortIsReportedAndTheDefaultOffered) {
  link();
  EXPECT_EQ(status_line(), "KISS_PORT \"70000\" is no port number; using 8001");
  answer.reset();  // cancelled
  link().connect_action()->trigger();
  EXPECT_EQ(offered_.text(), "127.0.0.1:8001");
  EXPECT_FALSE(link().live().active());
}

TEST_F(WindowFixture, ConnectingStartsALoadAndRemembersTheServer) {
  window.load_entries(
      {{dir.write("old.kss", kiss_timestamp("2016-09-21 10:00:00") + own(1) + own(2)),
        InputKind::Kiss}});
  ASSERT_EQ(session.store().count(), 2);
  connect_by_menu();
  // Like an open command: the store emptied and the view prepared.
  EXPECT_EQ(session.store().count(), 0);
  EXPECT_EQ(counter(), "#1 / 0");
  const std::string capture = dir.file("captures/obcb_decoder-20231114-221320.kss");
  EXPECT_EQ(session.current_path(), capture);
  EXPECT_TRUE(std::filesystem::exists(capture));
  // conf.ini keeps the user's lines and remembers host and port.
  EXPECT_EQ(testing::read_file(conf),
            "# mine\r\nSCREENSHOT=NO\r\nkiss_port = " + std::to_string(server.port()) +
                "\r\nKISS_HOST=127.0.0.1\r\n");
  EXPECT_FALSE(link().connect_action()->isEnabled());
  EXPECT_TRUE(link().disconnect_action()->isEnabled());
  EXPECT_EQ(row("LabelLinkStatus"), "Connected");
  EXPECT_EQ(link().indicator().status()->accessibleDescription(), "Connected");
  EXPECT_EQ(row("LabelLinkReceived"), "0 frames");
  EXPECT_EQ(row("LabelLinkLast"), "no frame yet");
  // "Disconnect" closes at once; the records stay.
  server.send(own(3));
  ASSERT_TRUE(wait_until([&] { return session.store().count() == 1; }));
  link().disconnect_action()->trigger();
  EXPECT_EQ(row("LabelLinkStatus"), "Closed");
  EXPECT_EQ(session.store().count(), 1);
  EXPECT_EQ(counter(), "#1 / 1");
  EXPECT_TRUE(link().connect_action()->isEnabled());
}

// The counter, the scroll range and the chart follow the frames as they
// arrive (how soon: bench/live_bench.cpp); the view follows the newest record
// while it shows it.
TEST_F(WindowFixture, ViewFollowsTheNewestRecord) {
  window.show();
  connect_by_menu();
  server.send(kiss_timestamp("2016-09-21 10:14:02") + own(1));
  ASSERT_TRUE(wait_until([&] { return counter() == "#1 / 1"; }, 2000));
  ASSERT_TRUE(wait_until([&] { return window.chart()->rows() == 1; }, 2000));
  server.send(own(2) + own(3));
  ASSERT_TRUE(wait_until([&] { return counter() == "#3 / 3"; }, 1000));
  EXPECT_EQ(window.scroll_bar()->maximum(), 3);
  EXPECT_EQ(window.scroll_bar()->value(), 3);
  EXPECT_EQ(window.findChild<QLabel*>("Label3")->text(), "2016-09-21 10:14:02");
  ASSERT_TRUE(wait_until([&] { return window.chart()->rows() == 3; }, 1000));
  // The user goes back: the view stays, the counter still grows.
  window.scroll_bar()->setValue(2);
  const QString shown = window.grid().values()[6]->text();
  server.send(own(4));
  ASSERT_TRUE(wait_until([&] { return counter() == "#2 / 4"; }, 1000));
  EXPECT_EQ(window.scroll_bar()->value(), 2);
  EXPECT_EQ(window.grid().values()[6]->text(), shown);
  // Back on the newest: it follows again.
  window.scroll_bar()->setValue(4);
  server.send(own(5));
  ASSERT_TRUE(wait_until([&] { return counter() == "#5 / 5"; }, 1000));
}

// A burst never redraws the chart more than about 4 times a second.
TEST_F(WindowFixture, BurstRedrawsTheChartAFewTimesASecond) {
  window.show();
  connect_by_menu();
  const int draws_before = link().chart_draws();
  QElapsedTimer t;
  t.start();
  int sent = 0;
  while (t.elapsed() < 1000) {
    std::string burst;
    for (int i = 0; i < 20; ++i) burst += own(sent++);
    server.send(burst);
    QTest::qWait(10);
  }
  ASSERT_TRUE(wait_until([&] { return session.store().count() == sent; }, 5000));
  // The view and the chart catch up once the burst is over (on a busy
  // machine the timers may come late, so wait for them rather than a fixed time).
  EXPECT_TRUE(wait_until([&] { return counter() == QString("#%1 / %1").arg(sent); }, 3000));
  EXPECT_TRUE(wait_until([&] { return window.chart()->rows() == sent; }, 3000));
  const int draws = link().chart_draws() - draws_before;
  EXPECT_GE(draws, 2);
  // Never two draws within 200 ms of each other.
  EXPECT_LE(draws, t.elapsed() / live::WindowLink::kChartMs + 1);
}

TEST_F(WindowFixture, RowShowsCountdownFramesAndAge) {
  window.show();
  connect_by_menu();
  server.send(own(1) + own(2));
  ASSERT_TRUE(wait_until([&] { return row("LabelLinkReceived") == "2 frames"; }, 1000));
  now += 3500;
  ASSERT_TRUE(wait_until([&] { return row("LabelLinkLast") == "last frame 3 s ago"; }, 2000));
  now += 120'000;
  ASSERT_TRUE(wait_until([&] { return row("LabelLinkLast") == "last frame 2 min ago"; }, 2000));
  // What the row shows as the link changes: state, countdown and lamp.
  QStringList seen;
  QObject::connect(&link().live(), &live::LiveSession::link_changed, [&] {
    const QColor lamp = link().indicator().lamp()->palette().color(QPalette::Window);
    seen << row("LabelLinkStatus") + " | " + row("LabelLinkCountdown") + " | " + lamp.name();
  });
  server.stop_listening();
  server.close();
  const QString refused = QString("Connection refused by 127.0.0.1:%1").arg(server.port());
  ASSERT_TRUE(wait_until([&] { return row("LabelLinkStatus") == refused; }, 3000));
  EXPECT_EQ(link().indicator().status()->accessibleDescription(), "Error: " + refused);
  ASSERT_TRUE(wait_until([&] { return seen.size() >= 3; }));
  EXPECT_EQ(seen.mid(0, 3),
            QStringList({"Peer is closing the connection | reconnect in 1 s | #ffff00",
                         "Connecting |  | #ffff00", refused + " | reconnect in 1 s | #ff0000"}));
  // The whole reason is in view at the window's normal size.
  EXPECT_LE(link().indicator().status()->fontMetrics().horizontalAdvance(refused),
            link().indicator().status()->width());
}

// Frames of a live session reach the archive, the last ones when the user
// disconnects.
TEST_F(WindowFixture, LiveRecordsGoToTheArchive) {
  settings.archive = true;
  settings.archive_path = dir.file("archive.sqlite");
  window.apply_settings(settings);
  connect_by_menu();
  server.send(kiss_timestamp("2016-09-21 10:14:02") + own(1) + own(2));
  ASSERT_TRUE(wait_until([&] { return counter() == "#2 / 2"; }, 2000));
  server.send(own(3));
  ASSERT_TRUE(wait_until([&] { return session.store().count() == 3; }, 2000));
  link().disconnect_action()->trigger();
  archive::ArchiveWriter* writer = window.archive_menu()->writer();
  ASSERT_NE(writer, nullptr);
  writer->wait_idle();
  EXPECT_EQ(writer->totals().imported, 3);
}

TEST_F(WindowFixture, OpeningFilesEndsTheLiveSession) {
  connect_by_menu();
  window.load_entries({{dir.write("a.kss", own(1)), InputKind::Kiss}});
  EXPECT_FALSE(link().live().active());
  EXPECT_EQ(session.store().count(), 1);
  EXPECT_EQ(row("LabelLinkStatus"), "Closed");
}

TEST_F(WindowFixture, StoreFullIsReported) {
  // 10000 records from a file first would take long; the live session
  // itself fills the store with one burst.
  window.show();
  connect_by_menu();
  std::string burst;
  for (int i = 0; i < RecordStore::kCapacity + 3; ++i) burst += own(i);
  server.send(burst);
  ASSERT_TRUE(wait_until(
      [&] { return link().live().frames_received() == RecordStore::kCapacity + 3; }, 30000));
  ASSERT_TRUE(wait_until(
      [&] { return status_line() == "store full: 3 frames kept in the capture file only"; }, 2000));
  ASSERT_TRUE(wait_until([&] { return counter() == "#10000 / 10000"; }, 1000));
}

// Only the programs that read KISS have the live link (the profile says so).
TEST(WindowLinkPrograms, OnlyWhereKissIsRead) {
  for (const TelemetryProfile* p :
       {&obc::obcb_profile(), &obc::obca_profile(), &com_a::profile(), &com_b::profile()}) {
    EXPECT_EQ(p->offers(InputKind::Kiss), p == &obc::obcb_profile() || p == &com_b::profile());
    // Their geometry places the row inside the window, above the bottom line.
    if (!p->offers(InputKind::Kiss)) continue;
    const WindowGeometry& g = p->geometry;
    for (const Box& b :
         {g.link_lamp, g.link_status, g.link_countdown, g.link_received, g.link_last}) {
      EXPECT_GT(b.w, 0);
      EXPECT_GE(b.y, p->geometry.chart_frame.y + p->geometry.chart_frame.h);
      EXPECT_LE(b.y + b.h, p->geometry.bottom_y);
      EXPECT_LE(b.x + b.w, p->geometry.client_width);
    }
  }
}

}  // namespace
}  // namespace k2
