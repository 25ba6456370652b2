// The COM A live link against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <functional>

#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_a/link_panel.h"
#include "profiles/com_a/link_state.h"
#include "tests/support/frames.h"
#include "tests/support/tempdir.h"
#include "tests/support/window_fixture.h"
#include "ui/main_window.h"

namespace k2 {
namespace {

using com_a::LinkPanel;

// Runs the event loop until `done` holds or the time is up.
bool wait_until(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(10);
  }
  return true;
}

struct LinkFixture : ::testing::Test, testing::ProgramWindow {
  LinkFixture() : ProgramWindow(com_a::profile()) {
    server.listen(QHostAddress::LocalHost, 0);
    settings.tcp_host = "127.0.0.1";
    settings.tcp_port = std::to_string(server.serverPort());
  }
  LinkPanel& panel() {
    if (!panel_) panel_ = new LinkPanel(window, settings);
    return *panel_;
  }
  QString text() { return panel().status_text()->text(); }
  QColor lamp() { return panel().lamp()->palette().color(QPalette::Window); }
  // Ticks the box and waits for the server's side of the connection.
  QTcpSocket* connect_link() {
    panel().check_box()->setChecked(true);
    EXPECT_TRUE(wait_until([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    EXPECT_TRUE(wait_until([&] { return panel().link().state() == com_a::kConnected; }));
    return peer;
  }
  void send(QTcpSocket* peer, const QByteArray& data) {
    peer->write(data);
    peer->flush();
    QTest::qWait(150);  // one arrival each
  }

  QTcpServer server;
  Settings settings;
  LinkPanel* panel_ = nullptr;
};

TEST_F(LinkFixture, ClosedAndGreyWithinTheFirstSecond) {
  panel();
  EXPECT_TRUE(panel().timer()->isActive());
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
  send(peer, QByteArray(178, 'c'));  // two messages in one arrival
  EXPECT_TRUE(panel().link().received().isEmpty());
  QByteArray msg(89, '\0');
  for (int i = 0; i < 89; ++i) msg[i] = static_cast<char>(0xB0 + i % 16);
  send(peer, msg);
  ASSERT_EQ(panel().link().received().size(), 1);
  EXPECT_EQ(panel().link().received()[0], QString::fromLatin1(msg));
}

TEST_F(LinkFixture, PeerClosingIsKeptUntilUnticked) {
  QTcpSocket* peer = connect_link();
  ASSERT_NE(peer, nullptr);
  peer->close();
  EXPECT_TRUE(wait_until([&] { return text() == "Peer is closing the connection"; }, 3000));
  EXPECT_EQ(lamp(), QColor(255, 255, 0));
  QTest::qWait(1200);
  EXPECT_EQ(text(), "Peer is closing the connection");
  panel().check_box()->setChecked(false);
  EXPECT_EQ(text(), "Closed");
  EXPECT_EQ(lamp(), QColor(192, 192, 192));
}

TEST_F(LinkFixture, UntickWhileConnectedShowsClosedAtOnceAndKeepsIt) {
  ASSERT_NE(connect_link(), nullptr);
  panel().check_box()->setChecked(false);
  EXPECT_EQ(text(), "Closed");
  EXPECT_EQ(lamp(), QColor(192, 192, 192));
  EXPECT_FALSE(panel().timer()->isActive());
  QTest::qWait(1200);
  EXPECT_EQ(text(), "Closed");
}

TEST_F(LinkFixture, NobodyListeningGivesError) {
  const quint16 port = server.serverPort();
  server.close();
  settings.tcp_port = std::to_string(port);
  panel().check_box()->setChecked(true);
  EXPECT_TRUE(wait_until([&] { return text() == "Error"; }, 4000));
  EXPECT_EQ(lamp(), QColor(255, 0, 0));
}

TEST_F(LinkFixture, TickingResetsTheCountButNotTheView) {
  testing::TempDir dir;
  std::string units;
  for (int i = 0; i < 25; ++i) {
    testing::Bytes a = testing::frame(0x12, 0xA1, 100);
    a[8] = static_cast<std::uint8_t>(i + 1);
    units += testing::text_unit(a);
  }
  window.load_entries({{dir.write("pass.txt", units), InputKind::Text}});
  window.scroll_bar()->setValue(5);
  ASSERT_EQ(session.store().count(), 25);
  panel().check_box()->setChecked(true);
  EXPECT_EQ(session.store().count(), 0);
  EXPECT_EQ(value(0), "5");  // the view is not refreshed
  EXPECT_EQ(counter(), "#5 / 25");
  ASSERT_TRUE(session.write_csv());
  const std::string csv = testing::read_file(dir.file("pass.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1);
}

TEST_F(LinkFixture, QuickTogglingEndsInTheStateTheBoxShows) {
  for (int i = 0; i < 20; ++i) {
    panel().check_box()->setChecked(true);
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
  for (int i = 0; i < 64; ++i) peer->write(chunk);  // 4 MiB
  peer->flush();
  EXPECT_TRUE(wait_until([&] { return peer->bytesToWrite() == 0; }, 10000));
  QTest::qWait(200);
  EXPECT_TRUE(panel().link().received().isEmpty());
  EXPECT_EQ(panel().link().state(), com_a::kConnected);
}

TEST_F(LinkFixture, InvalidSettingsFallBackAndSaySo) {
  settings.tcp_port = "sixty";
  const com_a::LinkTarget t = com_a::link_target(settings);
  EXPECT_EQ(t.port, 60061);
  EXPECT_EQ(t.host, "127.0.0.1");
  EXPECT_TRUE(t.problem.contains("TCP_PORT \"sixty\""));
  settings.tcp_port = "70000";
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
  EXPECT_EQ(com_a::link_target(none).port, 60061);
  settings.tcp_port = "x";
  panel().check_box()->setChecked(true);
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
    EXPECT_EQ(panel().state_text(c.state), c.text);
    EXPECT_EQ(lamp(), c.lamp) << c.state;
  }
  panel().state_text(9);
  EXPECT_EQ(panel().state_text(10), "");
  EXPECT_EQ(panel().state_text(-1), "");
  EXPECT_EQ(lamp(), QColor(255, 0, 0));  // unchanged
}

TEST_F(LinkFixture, ControlsSitInTheRowUnderTheGrid) {
  panel();
  const QRect client(QPoint(0, 0), window.client()->size());
  EXPECT_TRUE(client.contains(panel().check_box()->geometry()));
  EXPECT_EQ(panel().lamp()->size(), QSize(17, 9));
  const QRect kind = child<QLabel>("Label7")->geometry();
  const QRect rx = child<QLabel>("Label4")->geometry();
  for (QWidget* w :
       {static_cast<QWidget*>(panel().check_box()), static_cast<QWidget*>(panel().lamp()),
        static_cast<QWidget*>(panel().status_text())}) {
    EXPECT_GE(w->x(), kind.right());
    EXPECT_LE(w->geometry().right(), rx.left());
    EXPECT_LE(std::abs(w->geometry().center().y() - kind.center().y()), 3);
  }
  EXPECT_EQ(panel().check_box()->text(), "TCP client");
}

}  // namespace
}  // namespace k2
