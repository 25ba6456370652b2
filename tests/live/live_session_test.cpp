// SPDX-License-Identifier: GPL-3.0-or-later
// A live session against a real KISS server on 127.0.0.1: pieces of any size,
// a burst, the server going away and coming back, a reset, a server that
// never sends, the store filling up, both timestamp kinds, and the capture
// file read again.
#include "live/live_session.h"

#include <gtest/gtest.h>

#include "core/kiss_timestamp.h"
#include "live/link_state.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/live/test_server.h"
#include "tests/support/kiss_stream.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

using testing::kiss_count_timestamp;
using testing::kiss_frame;
using testing::kiss_timestamp;
using testing::TestServer;
using testing::varied_frame;
using testing::wait_until;

constexpr std::uint64_t kStart = 1'700'000'000'000;  // 2023-11-14 22:13:20 UTC

struct LiveFixture : ::testing::Test {
  explicit LiveFixture(const TelemetryProfile& p = obc::obcb_profile(),
                       int capacity = RecordStore::kCapacity)
      : session(p, capacity), live(session) {
    live.set_clock([this] { return now; });
    live.client().set_reconnect_interval(300);
  }
  void start() { live.start({"127.0.0.1", server.port()}, dir.file("captures")); }
  void start_and_accept() {
    start();
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(wait_until([&] { return state() == live::kConnected; }));
  }
  int state() const { return live.client().socket().state(); }
  QString status() const { return live.client().socket().status_text(); }
  int count() const { return session.store().count(); }
  std::string own(int n, std::size_t length = 104) const {
    return kiss_frame(
        varied_frame(session.profile().signature[0], session.profile().signature[1], n, length));
  }
  // The capture file read in a fresh program, as the user opens it.
  std::unique_ptr<Session> reopened() const {
    auto s = std::make_unique<Session>(session.profile());
    s->begin_open();
    EXPECT_EQ(s->load_file(live.capture_path(), InputKind::Kiss), LoadOutcome::Read);
    return s;
  }

  testing::TempDir dir;
  std::uint64_t now = kStart;
  Session session;
  live::LiveSession live;
  TestServer server;
};

TEST_F(LiveFixture, EveryByteItsOwnArrival) {
  start_and_accept();
  const std::string stream = testing::mixed_stream(0xBB, 0xA1);
  server.send_bytewise(stream, [&] { return live.client().bytes_received(); });
  ASSERT_TRUE(
      wait_until([&] { return live.client().bytes_received() == (long long)stream.size(); }));
  live.stop();
  EXPECT_EQ(count(), 7);
  EXPECT_EQ(session.store().rx_time(3), "2016-09-21 10:14:02");
  // The same records as the whole stream in one piece.
  Session whole(obc::obcb_profile());
  LiveFeed feed(whole, [this] { return now; });
  feed.feed(stream);
  feed.end_connection();
  whole.closing_steps();
  session.closing_steps();
  ASSERT_EQ(whole.store().count(), 7);
  EXPECT_EQ(whole.csv_text(), session.csv_text());
  EXPECT_EQ(reopened()->csv_text(), session.csv_text());
}

TEST_F(LiveFixture, BurstOfFiveThousandFrames) {
  start_and_accept();
  std::string burst = kiss_timestamp("2016-09-21 10:14:02");
  for (int i = 0; i < 5000; ++i) burst += own(i);
  server.send(burst);
  ASSERT_TRUE(wait_until([&] { return count() == 5000; }, 20000));
  EXPECT_EQ(live.frames_received(), 5000);
  live.stop();
  const auto again = reopened();
  ASSERT_EQ(again->store().count(), 5000);
  EXPECT_EQ(again->csv_text(), session.csv_text());
}

TEST_F(LiveFixture, ServerClosingAndComingBack) {
  start_and_accept();
  server.send(own(1));
  ASSERT_TRUE(wait_until([&] { return count() == 1; }));
  // The states the link passes through, each with its countdown.
  QStringList seen;
  QObject::connect(&live, &live::LiveSession::link_changed, [&] {
    const std::optional<int> retry = live.client().seconds_to_retry();
    seen << status() + (retry ? " (retry)" : "");
  });
  // The server goes away with an orderly close: yellow and a countdown, then
  // the attempt is refused, with host and port, and counted down again.
  server.stop_listening();
  server.close();
  const QString refused = QString("Connection refused by 127.0.0.1:%1").arg(server.port());
  ASSERT_TRUE(wait_until([&] { return status() == refused; }, 3000));
  EXPECT_EQ(state(), live::kError);
  EXPECT_EQ(live.client().socket().state_description(), "Error: " + refused);
  ASSERT_TRUE(wait_until([&] { return seen.size() >= 4; }));
  EXPECT_EQ(seen.mid(0, 4), QStringList({"Peer is closing the connection (retry)", "Connecting",
                                         refused + " (retry)", "Connecting"}));
  // It comes back on the same port: the link follows by itself.
  ASSERT_TRUE(server.listen(server.port()));
  ASSERT_TRUE(server.accept(3000));
  ASSERT_TRUE(wait_until([&] { return state() == live::kConnected; }));
  server.send(own(2) + own(3));
  ASSERT_TRUE(wait_until([&] { return count() == 3; }));
  live.stop();
  EXPECT_EQ(state(), live::kClosed);
  EXPECT_EQ(reopened()->csv_text(), session.csv_text());
}

TEST_F(LiveFixture, ResetIsAnErrorAndTheLinkComesBack) {
  start_and_accept();
  // The connection is reset in the middle of a frame: the part that came is
  // taken as a file's last frame.
  server.send(own(1) + own(2).substr(0, 50));
  ASSERT_TRUE(wait_until([&] { return live.client().bytes_received() > 100; }));
  server.reset();
  const QString reason = QString("Connection reset by 127.0.0.1:%1").arg(server.port());
  ASSERT_TRUE(wait_until([&] { return status() == reason; }, 3000));
  EXPECT_EQ(state(), live::kError);
  EXPECT_EQ(count(), 2);
  ASSERT_TRUE(server.accept(3000));
  ASSERT_TRUE(wait_until([&] { return state() == live::kConnected; }));
  server.send(own(3));
  ASSERT_TRUE(wait_until([&] { return count() == 3; }));
  live.stop();
  const auto again = reopened();
  EXPECT_EQ(again->store().count(), 3);
  EXPECT_EQ(again->csv_text(), session.csv_text());
}

TEST_F(LiveFixture, ServerThatAcceptsAndNeverSends) {
  start_and_accept();
  now += 7000;
  QTest::qWait(700);  // longer than the reconnect interval: nothing changes
  EXPECT_EQ(state(), live::kConnected);
  EXPECT_EQ(live.frames_received(), 0);
  EXPECT_FALSE(live.last_frame_ms().has_value());
  EXPECT_FALSE(live.client().seconds_to_retry().has_value());
  EXPECT_EQ(count(), 0);
  live.stop();  // at once, nothing waited for
  EXPECT_EQ(state(), live::kClosed);
}

TEST_F(LiveFixture, BothTimestampKindsAndTheClock) {
  start_and_accept();
  now = 1'474'452'842'900;  // 2016-09-21 10:14:02.900
  server.send(own(1));
  ASSERT_TRUE(wait_until([&] { return count() == 1; }));
  server.send(kiss_count_timestamp(1'474'453'262'999) + own(2) +
              kiss_timestamp("2016-09-21 10:30:00") + own(3) +
              kiss_count_timestamp(253'402'300'800'000) + own(4));
  ASSERT_TRUE(wait_until([&] { return count() == 4; }));
  EXPECT_EQ(session.store().rx_time(1), "2016-09-21 10:14:02");  // the computer's clock
  EXPECT_EQ(session.store().rx_time(2), "2016-09-21 10:21:02");  // 9-byte kind
  EXPECT_EQ(session.store().rx_time(3), "2016-09-21 10:30:00");  // 28-byte kind
  EXPECT_EQ(session.store().rx_time(4), "2016-09-21 10:30:00");  // past 9999: passed over
  EXPECT_EQ(live.last_frame_ms(), now);
  live.stop();
  const auto again = reopened();
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(again->store().rx_time(n), session.store().rx_time(n));
}

TEST_F(LiveFixture, CaptureFileReopenedGivesTheSameCsvAndTlm) {
  start_and_accept();
  const std::string stream = testing::mixed_stream(0xBB, 0xA1);
  for (std::size_t at = 0; at < stream.size(); at += 97) server.send(stream.substr(at, 97));
  ASSERT_TRUE(
      wait_until([&] { return live.client().bytes_received() == (long long)stream.size(); }));
  live.stop();
  session.closing_steps();
  EXPECT_EQ(live.capture_path(), dir.file("captures/" + capture_file_name("obcb_decoder", kStart)));
  EXPECT_EQ(session.current_path(), live.capture_path());
  const auto again = reopened();
  ASSERT_EQ(again->store().count(), count());
  EXPECT_EQ(again->csv_text(), session.csv_text());
  for (int n = 1; n <= count(); ++n) {
    session.scroll_to(n);
    again->scroll_to(n);
    EXPECT_EQ(again->tlm_text(), session.tlm_text()) << n;
  }
  // The exports are named after the capture file.
  ASSERT_TRUE(session.write_csv());
  EXPECT_EQ(testing::read_file(dir.file("captures/obcb_decoder-20231114-221320.csv")),
            session.csv_text());
}

struct SmallStore : LiveFixture {
  SmallStore() : LiveFixture(com_b::profile(), 3) {}
};

TEST_F(SmallStore, FramesThatFindTheStoreFullGoToTheCaptureFileOnly) {
  start_and_accept();
  std::string frames;
  for (int i = 0; i < 5; ++i) frames += own(i, 61);
  server.send(frames);
  ASSERT_TRUE(wait_until([&] { return live.frames_received() == 5; }));
  EXPECT_EQ(count(), 3);
  live.report_losses();
  EXPECT_EQ(session.status_text(), "store full: 2 frames kept in the capture file only");
  live.stop();
  Session big(com_b::profile());
  big.load_file(live.capture_path(), InputKind::Kiss);
  EXPECT_EQ(big.store().count(), 5);
}

TEST_F(LiveFixture, NoCaptureFolderStillDecodesAndSaysSo) {
  testing::TempDir other;
  const std::string blocked = other.write("file", "x") + "/captures";  // below a file
  live.start({"127.0.0.1", server.port()}, blocked);
  ASSERT_TRUE(server.accept());
  EXPECT_NE(session.status_text().find("could not be written: frames are not kept"),
            std::string::npos);
  server.send(own(1));
  ASSERT_TRUE(wait_until([&] { return count() == 1; }));
  EXPECT_FALSE(live.capturing());
}

}  // namespace
}  // namespace k2
