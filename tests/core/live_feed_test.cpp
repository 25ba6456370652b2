// SPDX-License-Identifier: GPL-3.0-or-later
// A live KISS stream into a session and its capture file: pieces of any size,
// reception times, the store filling up, and the capture file read again.
#include "core/live_feed.h"

#include <gtest/gtest.h>

#include "core/kiss_timestamp.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/kiss_stream.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

using testing::kiss_count_timestamp;
using testing::kiss_frame;
using testing::kiss_timestamp;
using testing::mixed_stream;
using testing::varied_frame;

constexpr std::uint64_t kStart = 1'700'000'000'000;  // 2023-11-14 22:13:20 UTC

// A clock that moves on 700 ms each time it is read.
struct SteppingClock {
  std::uint64_t now = kStart;
  LiveFeed::Clock clock() {
    return [this] { return now += 700; };
  }
};

// One live session: a session, its feed and its capture file.
struct Live {
  Live(const TelemetryProfile& p, const testing::TempDir& dir,
       int capacity = RecordStore::kCapacity)
      : session(p, capacity), feed(session, clock.clock()) {
    EXPECT_TRUE(capture.create(dir.path().string(), capture_file_name(p.program_name, kStart)));
    feed.set_capture(&capture);
    session.begin_live(capture.path());
    feed.begin_connection();
  }
  void feed_in_pieces(std::string_view stream, const std::vector<std::size_t>& cuts) {
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
      feed.feed(stream.substr(at, cut - at));
      at = cut;
    }
    feed.feed(stream.substr(at));
  }
  SteppingClock clock;
  Session session;
  LiveFeed feed;
  CaptureFile capture;
};

// The capture file's bytes, kept in memory.
struct MemoryRecorder : FrameRecorder {
  void append_frame(std::string_view raw) override {
    bytes += '\xC0';
    bytes += raw;
    bytes += '\xC0';
  }
  void append_framed(std::string_view frame) override { bytes += frame; }
  std::string bytes;
};

struct Records {
  std::vector<std::string> times;
  std::vector<std::vector<double>> values;
  bool operator==(const Records&) const = default;
};
Records records_of(const Session& s) {
  Records r;
  for (int n = 1; n <= s.store().count(); ++n) {
    r.times.emplace_back(s.store().rx_time(n));
    const double* v = s.store().values(n);
    r.values.emplace_back(v, v + s.store().channel_count());
  }
  return r;
}

TEST(LiveFeed, ReceptionTimes) {
  testing::TempDir dir;
  Live live(com_b::profile(), dir);
  live.feed.feed(mixed_stream(0x13, 0xA1));
  live.feed.end_connection();
  const RecordStore& st = live.session.store();
  ASSERT_EQ(st.count(), 7);
  // Before any timestamp frame: the clock at arrival (it is read once a frame).
  EXPECT_EQ(st.rx_time(1), "2023-11-14 22:13:20");
  EXPECT_EQ(st.rx_time(2), "2023-11-14 22:13:21");
  EXPECT_EQ(st.rx_time(3), "2016-09-21 10:14:02");  // 28-byte kind
  EXPECT_EQ(st.rx_time(4), "2016-09-21 10:21:02");  // 9-byte kind, seconds cut
  EXPECT_EQ(st.rx_time(5), "2016-09-21 10:21:02");  // FESC before a plain byte
  EXPECT_EQ(st.rx_time(6), "2016-09-21 10:21:02");  // the count past 9999 passed over
  EXPECT_EQ(st.rx_time(7), "2016-09-21 10:30:00");
  EXPECT_EQ(live.feed.frames_received(), 9);  // data frames of any kind
  EXPECT_EQ(live.feed.last_frame_ms(), kStart + 9 * 700);
  // A new connection starts again with the clock until a timestamp frame.
  live.feed.begin_connection();
  live.feed.feed(kiss_frame(varied_frame(0x13, 0xA1, 9)));
  EXPECT_EQ(st.rx_time(8), "2023-11-14 22:13:27");
}

// A frame split across arrivals at any byte is still one frame: every cut of
// the stream into two pieces, and into single bytes, gives the same records
// and the same capture file.
TEST(LiveFeed, PiecesOfAnySize) {
  testing::TempDir dir;
  const std::string stream = mixed_stream(0xBB, 0xA1);
  Live whole(obc::obcb_profile(), dir);
  whole.feed.feed(stream);
  whole.feed.end_connection();
  whole.capture.close();
  const Records expected = records_of(whole.session);
  const std::string expected_file = testing::read_file(whole.capture.path());
  ASSERT_EQ(expected.times.size(), 7u);
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SteppingClock clock;
    Session session(obc::obcb_profile(), 16);
    LiveFeed feed(session, clock.clock());
    MemoryRecorder capture;
    feed.set_capture(&capture);
    feed.begin_connection();
    feed.feed(std::string_view(stream).substr(0, cut));
    feed.feed(std::string_view(stream).substr(cut));
    feed.end_connection();
    ASSERT_EQ(records_of(session), expected) << "cut at " << cut;
    ASSERT_EQ(capture.bytes, expected_file) << "cut at " << cut;
  }
  Live bytes(obc::obcb_profile(), dir);
  std::vector<std::size_t> every;
  for (std::size_t i = 1; i < stream.size(); ++i) every.push_back(i);
  bytes.feed_in_pieces(stream, every);
  bytes.feed.end_connection();
  EXPECT_EQ(records_of(bytes.session), expected);
}

// The capture file, opened as a KISS file, gives byte for byte the CSV of the
// live session and, with the same record on show, the same TLM.
TEST(LiveFeed, CaptureFileReadAgainGivesTheSameExports) {
  for (const TelemetryProfile* p : {&obc::obcb_profile(), &com_b::profile()}) {
    testing::TempDir dir;
    Live live(*p, dir);
    const std::string stream = mixed_stream(p->signature[0], p->signature[1]);
    live.feed_in_pieces(stream, {7, 100, 101, 333});
    // The connection drops inside a frame: that frame counts as a file's last.
    live.feed.feed(kiss_frame(varied_frame(p->signature[0], p->signature[1], 8)).substr(0, 60));
    live.feed.end_connection();
    live.session.follow_live(true);
    live.capture.close();
    const int count = live.session.store().count();
    ASSERT_EQ(count, 8);

    Session reopened(*p);
    reopened.begin_open();
    ASSERT_EQ(reopened.load_file(live.capture.path(), InputKind::Kiss), LoadOutcome::Read);
    ASSERT_EQ(reopened.store().count(), count);
    EXPECT_EQ(reopened.csv_text(), live.session.csv_text()) << p->program_name;
    for (const int n : {1, 3, 5, 6, count}) {
      live.session.scroll_to(n);
      reopened.scroll_to(n);
      EXPECT_EQ(reopened.tlm_text(), live.session.tlm_text()) << p->program_name << " #" << n;
    }
    EXPECT_EQ(reopened.frame_dump(), live.session.frame_dump());
  }
}

TEST(LiveFeed, EveryDataFrameFollowsATimestampFrameInTheCaptureFile) {
  testing::TempDir dir;
  Live live(obc::obcb_profile(), dir);
  live.feed.feed(kiss_count_timestamp(1'474'452'842'000) + kiss_frame(varied_frame(0xBB, 0xA1, 1)) +
                 kiss_frame(varied_frame(0, 0, 2)));
  live.capture.close();
  const std::string stamp1 =
      kiss_frame_bytes(kTimestampType, text_timestamp_data("2016-09-21 10:14:02", kStart + 700));
  const std::string stamp2 =
      kiss_frame_bytes(kTimestampType, text_timestamp_data("2016-09-21 10:14:02", kStart + 1400));
  EXPECT_EQ(testing::read_file(live.capture.path()),
            kiss_count_timestamp(1'474'452'842'000) + stamp1 +
                kiss_frame(varied_frame(0xBB, 0xA1, 1)) + stamp2 +
                kiss_frame(varied_frame(0, 0, 2)));
}

TEST(LiveFeed, FramesThatFindTheStoreFullStillGoToTheCaptureFile) {
  testing::TempDir dir;
  Live live(obc::obcb_profile(), dir, 3);
  std::string stream;
  for (int i = 0; i < 5; ++i) stream += kiss_frame(varied_frame(0xBB, 0xA1, i));
  live.feed.feed(stream);
  EXPECT_EQ(live.session.store().count(), 3);
  EXPECT_EQ(live.feed.frames_not_stored(), 2);
  EXPECT_EQ(live.feed.frames_received(), 5);
  live.capture.close();
  Session reopened(obc::obcb_profile());
  reopened.load_file(live.capture.path(), InputKind::Kiss);
  EXPECT_EQ(reopened.store().count(), 5);
  EXPECT_EQ(reopened.store().rx_time(5), "2023-11-14 22:13:23");
}

TEST(CaptureFile, NeverWritesOverAFile) {
  testing::TempDir dir;
  dir.write("a.kss", "keep");
  CaptureFile f;
  ASSERT_TRUE(f.create(dir.path().string(), "a.kss"));
  EXPECT_EQ(f.path(), dir.file("a-2.kss"));
  f.append_frame("x");
  EXPECT_EQ(testing::read_file(dir.file("a.kss")), "keep");
  // Handed to the system as written: readable before the file is closed.
  f.wait_written();
  EXPECT_EQ(testing::read_file(f.path()), "\xC0x\xC0");
  f.append_framed("yz");
  f.close();
  EXPECT_EQ(testing::read_file(f.path()), "\xC0x\xC0yz");
  // A folder that is missing is made.
  CaptureFile g;
  ASSERT_TRUE(g.create(dir.file("sub/dir"), "b.kss"));
  EXPECT_EQ(g.path(), dir.file("sub/dir/b.kss"));
  // A folder that cannot be made: no file.
  CaptureFile h;
  EXPECT_FALSE(h.create(dir.file("a.kss/x"), "c.kss"));
  EXPECT_FALSE(h.is_open());
}

}  // namespace
}  // namespace k2
