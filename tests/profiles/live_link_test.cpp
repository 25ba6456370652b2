// SPDX-License-Identifier: GPL-3.0-or-later
// The COM A live link against a real server on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <functional>

#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_a/link_panel.h"
#include "profiles/com_a/link_state.h"
#include "profiles/com_a/messages_window.h"
#include "tests/support/frames.h"
#include "tests/support/tempdir.h"
#include "tests/support/window_fixture.h"
#include "ui/main_window.h"
#include "ui/trend_chart.h"

namespace k2 {
namespace {

using com_a::LinkPanel;

// Runs the event loop until `done` holds or the time is up.
bool wait_until(const std::function<bool()>& done, int ms = 5000) {
  // QTest::qWait processes events while it waits, so socket and timer signals are delivered during
  // each 10 ms poll.
  QElapsedTimer t;
  t.start();
  while (!done()) {
    // Returning false lets the caller's EXPECT_TRUE report a timeout instead of hanging.
    if (t.elapsed() > ms) return false;
    QTest::qWait(10);
  }
  return true;
}

struct LinkFixture : ::testing::Test, testing::ProgramWindow {
  LinkFixture() : ProgramWindow(com_a::profile()) {
    // Port 0 asks the system for a free port, and the link settings are then pointed at the port
    // actually chosen.
    server.listen(QHostAddress::LocalHost, 0);
    settings.tcp_host = "127.0.0.1";
    settings.tcp_port = std::to_string(server.serverPort());
  }
  LinkPanel& panel() {
    // The panel is built on first use, so a test can change settings or limit beforehand and the
    // panel picks up the changed values.
    if (!panel_) panel_ = new LinkPanel(window, settings, limit);
    return *panel_;
  }
  QString text() { return panel().status_text()->text(); }
  QColor lamp() { return panel().lamp()->palette().color(QPalette::Window); }
  // Ticks the box and waits for the server's side of the connection.
  QTcpSocket* connect_link() {
    panel().check_box()->setChecked(true);
    // First the server must see the connection, then the client's state must reach kConnected. A
    // test that asserts a non-null peer relies on both waits.
    EXPECT_TRUE(wait_until([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    EXPECT_TRUE(wait_until([&] { return panel().link().state() == com_a::kConnected; }));
    return peer;
  }
  void send(QTcpSocket* peer, const QByteArray& data) {
    peer->write(data);
    peer->flush();
    // The pause lets the panel read and handle the data before the test checks counts or writes
    // again.
    QTest::qWait(150);  // one arrival each
  }

  QTcpServer server;
  Settings settings;
  std::size_t limit = com_a::MessageLog::kLimit;
  LinkPanel* panel_ = nullptr;
};

// Ends the server's side of a connection with a reset instead of an orderly
// close.
void reset(QTcpSocket* peer) {
  // Turning on linger with a zero timeout makes the following close send a TCP reset instead of a
  // normal FIN.
  const linger lg{1, 0};
  ::setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  peer->abort();
}

QByteArray message(int n) {
  QByteArray m(89, '\0');
  // For n = 5, byte 1 is 0xB0 + 6 = 0xB6 and byte 2 is 0xB7. Byte 0 is then replaced by n, so each
  // message is identifiable by its first byte.
  for (int i = 0; i < 89; ++i) m[i] = static_cast<char>(0xB0 + (i + n) % 16);
  m[0] = static_cast<char>(n);
  return m;
}

TEST_F(LinkFixture, ClosedAndGreyWithinTheFirstSecond) {
  panel();
  EXPECT_TRUE(panel().timer()->isActive());
  // The panel's timer updates the status, so "Closed" must appear within one tick even though
  // nothing else happened.
  EXPECT_TRUE(wait_until([&] { return text() == "Closed"; }, 1900));
  EXPECT_EQ(lamp(), QColor(192, 192, 192));
  EXPECT_EQ(panel().status_text()->palette().color(QPalette::WindowText), QColor(128, 128, 128));
}

TEST_F(LinkFixture, ConnectsAndCollectsMessagesOfEightyNineBytes) {
  QTcpSocket* peer = connect_link();
  ASSERT_NE(peer, nullptr);
  EXPECT_TRUE(wait_until([&] { return text() == "Connected"; }, 2500));
  EXPECT_EQ(lamp(), QColor(0, 255, 0));
  send(peer, QByteArray(88, 'a'));
  send(peer, QByteArray(90, 'b'));
  // Arrivals of 88, 90 and 178 bytes are all rejected. Only an arrival of exactly 89 bytes becomes
  // a message, so a double-length arrival is not split.
  send(peer, QByteArray(178, 'c'));  // two messages in one arrival
  EXPECT_EQ(panel().link().messages().size(), 0u);
  const QByteArray msg = message(0);
  send(peer, msg);
  ASSERT_EQ(panel().link().messages().size(), 1u);
  const com_a::MessageLog::Message& m = panel().link().messages().at(0);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.bytes.data()), 89), msg);
  EXPECT_EQ(panel().message_count()->text(), "1 messages");
}

TEST_F(LinkFixture, PeerClosingIsKeptUntilUnticked) {
  QTcpSocket* peer = connect_link();
  ASSERT_NE(peer, nullptr);
  peer->close();
  EXPECT_TRUE(wait_until([&] { return text() == "Peer is closing the connection"; }, 3000));
  EXPECT_EQ(lamp(), QColor(255, 255, 0));
  // After more than a timer tick, the periodic update must not have overwritten the peer-closing
  // status.
  QTest::qWait(1200);
  EXPECT_EQ(text(), "Peer is closing the connection");
  panel().check_box()->setChecked(false);
  // Unticking updates text and lamp at once, without waiting for the timer.
  EXPECT_EQ(text(), "Closed");
  EXPECT_EQ(lamp(), QColor(192, 192, 192));
}

TEST_F(LinkFixture, UntickWhileConnectedShowsClosedAtOnceAndKeepsIt) {
  ASSERT_NE(connect_link(), nullptr);
  panel().check_box()->setChecked(false);
  EXPECT_EQ(text(), "Closed");
  EXPECT_EQ(lamp(), QColor(192, 192, 192));
  // Unticking stops the timer, which is why "Closed" is still shown a second later.
  EXPECT_FALSE(panel().timer()->isActive());
  QTest::qWait(1200);
  EXPECT_EQ(text(), "Closed");
}

// A failure says why, with host and port; the state is in the accessible
// description of "Link status".
TEST_F(LinkFixture, NobodyListeningGivesErrorWithTheReason) {
  const quint16 port = server.serverPort();
  // Closing the listener frees the port, so the connection attempt to it is refused.
  server.close();
  // The panel does not exist yet, so it is created with this port.
  settings.tcp_port = std::to_string(port);
  panel().check_box()->setChecked(true);
  const QString reason = QString("Connection refused by 127.0.0.1:%1").arg(port);
  EXPECT_TRUE(wait_until([&] { return text() == reason; }, 4000));
  EXPECT_EQ(lamp(), QColor(255, 0, 0));
  EXPECT_EQ(panel().status_text()->accessibleName(), "Link status");
  EXPECT_EQ(panel().status_text()->accessibleDescription(), "Error: " + reason);
  // The window's normal size, and the whole reason in view.
  EXPECT_EQ(panel().status_text()->font().pointSizeF(), QApplication::font().pointSizeF());
  // The font stays at the application size, yet the whole reason fits in the label's width.
  EXPECT_LE(panel().status_text()->fontMetrics().horizontalAdvance(reason),
            panel().status_text()->width());
}

// A reset by the peer is a failure, not an orderly close.
TEST_F(LinkFixture, ResetByThePeerIsAnError) {
  QTcpSocket* peer = connect_link();
  ASSERT_NE(peer, nullptr);
  send(peer, message(1));
  reset(peer);
  const QString reason = QString("Connection reset by 127.0.0.1:%1").arg(server.serverPort());
  EXPECT_TRUE(wait_until([&] { return text() == reason; }, 3000));
  EXPECT_EQ(lamp(), QColor(255, 0, 0));
  EXPECT_EQ(panel().link().state(), com_a::kError);
  EXPECT_EQ(panel().status_text()->accessibleDescription(), "Error: " + reason);
  // The message received before the reset survives the switch to kError.
  EXPECT_EQ(panel().link().messages().size(), 1u);  // what came before is kept
}

// The list keeps the most recent messages up to its limit and counts those
// it dropped.
TEST_F(LinkFixture, MessagesAreKeptUpToTheLimit) {
  // The limit is set before connect_link, because the panel, and with it the log, is created
  // there.
  limit = 3;
  QTcpSocket* peer = connect_link();
  ASSERT_NE(peer, nullptr);
  for (int n = 1; n <= 5; ++n) send(peer, message(n));
  const com_a::MessageLog& log = panel().link().messages();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log.dropped(), 2);
  // Messages 1 to 5 with room for 3 leave messages 3, 4 and 5, oldest first.
  EXPECT_EQ(log.at(0).bytes[0], 3);  // the oldest two went first
  EXPECT_EQ(log.at(2).bytes[0], 5);
  EXPECT_EQ(panel().message_count()->text(), "5 messages, 2 dropped");

  // The window of the menu command lists them: number, arrival time, bytes.
  QAction* open = panel().messages_action();
  EXPECT_EQ(open->text(), "Received Messages...");
  open->trigger();
  com_a::MessagesWindow* w = panel().messages_window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(w->model()->rowCount(), 3);
  auto cell = [&](int row, int column) { return w->model()->index(row, column).data().toString(); };
  EXPECT_EQ(cell(0, 0), "3");
  EXPECT_EQ(cell(2, 0), "5");
  EXPECT_EQ(cell(2, 1).size(), 23);  // "YYYY-MM-DD HH:MM:SS.mmm"
  EXPECT_TRUE(cell(2, 2).startsWith("05 B6 B7"));
  // Each of the 89 bytes shows as two hex digits, with a space between neighbours: 89 * 3 - 1 =
  // 266 characters.
  EXPECT_EQ(cell(2, 2).size(), 89 * 3 - 1);
  EXPECT_TRUE(w->summary()->text().startsWith("5 messages, the oldest 2 dropped"));
  send(peer, message(6));
  // After refresh the last row shows message 6, so the view follows the log as it rolls.
  w->refresh();
  EXPECT_EQ(cell(2, 0), "6");
}

TEST_F(LinkFixture, TickingResetsTheCountAndTheView) {
  testing::TempDir dir;
  std::string units;
  for (int i = 0; i < 25; ++i) {
    testing::Bytes a = testing::frame(0x12, 0xA1, 100);
    // Each of the 25 units gets a distinct byte 8, from 1 to 25.
    a[8] = static_cast<std::uint8_t>(i + 1);
    units += testing::text_unit(a);
  }
  window.load_entries({{dir.write("pass.txt", units), InputKind::Text}});
  // The scroll bar is moved off its start so the test can see that ticking resets it.
  window.scroll_bar()->setValue(5);
  ASSERT_EQ(session.store().count(), 25);
  panel().check_box()->setChecked(true);
  // Ticking the box empties the store before any connection is made.
  EXPECT_EQ(session.store().count(), 0);
  // The view shows what the store holds: no record.
  EXPECT_EQ(value(0), "");
  EXPECT_EQ(counter(), "#1 / 0");
  EXPECT_EQ(window.scroll_bar()->maximum(), 1);
  EXPECT_EQ(window.chart()->rows(), 0);
  ASSERT_TRUE(session.write_csv());
  const std::string csv = testing::read_file(dir.file("pass.csv"));
  // With no records, the written CSV holds just one line.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1);
}

TEST_F(LinkFixture, QuickTogglingEndsInTheStateTheBoxShows) {
  for (int i = 0; i < 20; ++i) {
    panel().check_box()->setChecked(true);
    // Waits of 0, 1 and 2 ms untick the box at different points of the connection attempt. The
    // final state must still match the box.
    QTest::qWait(i % 3);
    panel().check_box()->setChecked(false);
  }
  EXPECT_EQ(panel().link().state(), com_a::kClosed);
  EXPECT_EQ(text(), "Closed");
  panel().check_box()->setChecked(true);
  EXPECT_TRUE(wait_until([&] { return panel().link().state() == com_a::kConnected; }));
}

TEST_F(LinkFixture, FloodOfDataIsReadAndDropped) {
  QTcpSocket* peer = connect_link();
  ASSERT_NE(peer, nullptr);
  const QByteArray chunk(64 * 1024, 'x');
  // The 4 MiB arrive in chunks that are not single 89-byte arrivals, so none may be kept. The link
  // must keep reading without stalling or dropping the connection.
  for (int i = 0; i < 64; ++i) peer->write(chunk);  // 4 MiB
  peer->flush();
  EXPECT_TRUE(wait_until([&] { return peer->bytesToWrite() == 0; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(panel().link().messages().size(), 0u);
  EXPECT_EQ(panel().link().state(), com_a::kConnected);
}

TEST_F(LinkFixture, InvalidSettingsFallBackAndSaySo) {
  settings.tcp_port = "sixty";
  const com_a::LinkTarget t = com_a::link_target(settings);
  // A port that is not a number falls back to 60061, and the problem text quotes the setting with
  // its bad value.
  EXPECT_EQ(t.port, 60061);
  EXPECT_EQ(t.host, "127.0.0.1");
  EXPECT_TRUE(t.problem.contains("TCP_PORT \"sixty\""));
  settings.tcp_port = "70000";
  // 70000 is beyond the 16-bit port range and falls back the same way.
  EXPECT_EQ(com_a::link_target(settings).port, 60061);
  settings.tcp_host = "bad host";
  settings.tcp_port = "";
  EXPECT_EQ(com_a::link_target(settings).host, "127.0.0.1");
  settings.tcp_host = "station.local";
  settings.tcp_port = "60062";
  const com_a::LinkTarget ok = com_a::link_target(settings);
  EXPECT_EQ(ok.host, "station.local");
  EXPECT_EQ(ok.port, 60062);
  EXPECT_TRUE(ok.problem.isEmpty());
  Settings none;
  // Default-constructed settings also yield port 60061.
  EXPECT_EQ(com_a::link_target(none).port, 60061);
  settings.tcp_port = "x";
  panel().check_box()->setChecked(true);
  // The fallback's problem text must reach the window's status once the link is ticked.
  EXPECT_TRUE(status().contains("TCP_PORT \"x\""));
}

TEST_F(LinkFixture, StateTable) {
  struct Case {
    int state;
    const char* text;
    QColor lamp;
  };
  const Case cases[] = {
      {0, "Closed", {192, 192, 192}},
      {1, "Open", {255, 255, 0}},
      {2, "Listening", {255, 255, 0}},
      {3, "Connection pending", {255, 255, 0}},
      {4, "Resolving host", {255, 255, 0}},
      {5, "Host resolved", {255, 255, 0}},
      {6, "Connecting", {255, 255, 0}},
      {7, "Connected", {0, 255, 0}},
      {8, "Peer is closing the connection", {255, 255, 0}},
      {9, "Error", {255, 0, 0}},
  };
  for (const Case& c : cases) {
    // state_text also sets the lamp colour as a side effect, which is why the lamp is checked
    // after each call.
    EXPECT_EQ(panel().state_text(c.state), c.text);
    EXPECT_EQ(lamp(), c.lamp) << c.state;
  }
  panel().state_text(9);
  // Numbers outside 0 to 9 give an empty text and leave the lamp alone. After state 9 it stays
  // red.
  EXPECT_EQ(panel().state_text(10), "");
  EXPECT_EQ(panel().state_text(-1), "");
  EXPECT_EQ(lamp(), QColor(255, 0, 0));  // unchanged
}

// The link's controls share a row between the chart and the bottom line,
// inside the window, in the order check box, lamp, status text, count.
TEST_F(LinkFixture, ControlsSitInTheLinkRow) {
  panel();
  const QRect client(QPoint(0, 0), window.client()->size());
  EXPECT_EQ(panel().lamp()->size(), QSize(17, 9));
  const QRect chart = window.findChild<QGroupBox*>("Frame1")->geometry();
  const QRect status_line = window.findChild<QLineEdit*>("Text4")->geometry();
  const QWidget* row[] = {panel().check_box(), panel().lamp(), panel().status_text(),
                          panel().message_count()};
  for (std::size_t i = 0; i < std::size(row); ++i) {
    const QRect r = row[i]->geometry();
    EXPECT_TRUE(client.contains(r)) << i;
    EXPECT_GT(r.top(), chart.bottom()) << i;
    EXPECT_LT(r.bottom(), status_line.top()) << i;
    // The vertical centres may differ by at most one pixel from the check box's, so the controls
    // read as one row.
    EXPECT_LE(std::abs(r.center().y() - row[0]->geometry().center().y()), 1) << i;
    if (i > 0) {
      // Each control must start right of the previous one's right edge: no overlap, in the listed
      // order.
      EXPECT_GT(r.left(), row[i - 1]->geometry().right()) << i;
    }
  }
  EXPECT_EQ(panel().check_box()->text(), "TCP client");
  // "Received Messages..." in the File menu, before "Exit".
  const QList<QAction*> file = window.menuBar()->findChild<QMenu*>("MnuFile")->actions();
  const auto at = std::find(file.begin(), file.end(), panel().messages_action());
  ASSERT_NE(at, file.end());
  // Exit stays the last item, so the found messages action comes before it.
  EXPECT_EQ(file.back()->objectName(), "MenuFileExit");
}

}  // namespace
}  // namespace k2
