// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/readers.h"
#include "core/session.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/frames.h"

namespace k2 {
namespace {

using testing::Bytes;
using testing::frame;
using testing::kiss_frame;
using testing::kiss_timestamp;

const TelemetryProfile& obcb() {
  return obc::obcb_profile();
}

TEST(KissReader, TimestampThenTwoDataFrames) {
  Session s(obcb());
  Bytes a = frame(0xBB, 0xA1);
  a[6] = 7;
  parse_kiss(s, kiss_timestamp("2016-09-21 10:14:02") + kiss_frame(a) + kiss_frame(a));
  ASSERT_EQ(s.store().count(), 2);
  EXPECT_EQ(s.store().rx_time(1), "2016-09-21 10:14:02");
  EXPECT_EQ(s.store().rx_time(2), "2016-09-21 10:14:02");
  EXPECT_EQ(s.store().value(2, 0), 7);
  EXPECT_EQ(s.buffer().pdu_length, 105);  // the type byte counts
  EXPECT_EQ(s.frame_dump(), "");          // OBC B writes no dump lines for KISS
}

TEST(KissReader, EscapesComeOutAsTheirBytes) {
  Session s(obcb());
  Bytes a = frame(0xBB, 0xA1);
  a[6] = 0xC0;
  a[13] = 0xDB;
  a[14] = 0xDB;  // DB DC in the data stays DB DC
  a[15] = 0xDC;
  parse_kiss(s, kiss_frame(a));
  ASSERT_EQ(s.store().count(), 1);
  EXPECT_EQ(s.store().value(1, 0), 0xC0);
  EXPECT_EQ(s.store().value(1, 1), 0xDB);
  EXPECT_EQ(s.store().value(1, 2), 0xDB);
  EXPECT_EQ(s.store().value(1, 3), 0xDC);
}

TEST(KissReader, UnescapingTable) {
  struct Case {
    std::string raw;  // the frame's raw bytes after the type byte
    Bytes expect;
  };
  const Case cases[] = {
      {"\xDB\xDC", {0xC0}},           {"\xDB\xDD", {0xDB}},
      {"\xDB\x41", {0xDB, 0x41}},      // FESC before another byte: both pass
      {"\xDB\xDB\xDC", {0xDB, 0xC0}},  // the second FESC is looked at on its own
      {"\x41\xDB", {0x41, 0xDB}},      // FESC as the last raw byte
      {"\xDD\xDC", {0xDD, 0xDC}},      // TFESC / TFEND alone are plain bytes
  };
  for (const Case& c : cases) {
    Session s(obcb());
    s.buffer().bytes.fill(0xEE);
    parse_kiss(s, std::string("\xC0\x00", 2) + c.raw + "\xC0");
    for (std::size_t i = 0; i < c.expect.size(); ++i) {
      EXPECT_EQ(s.buffer().bytes[i], c.expect[i]) << i;
    }
    EXPECT_EQ(s.buffer().bytes[c.expect.size()], 0xEE);
    EXPECT_EQ(s.buffer().pdu_length, static_cast<int>(c.expect.size()) + 1);
  }
}

TEST(KissReader, FramingEdgeCases) {
  const Bytes a = frame(0xBB, 0xA1);
  const std::string fa = kiss_frame(a);
  const std::string body = fa.substr(1, fa.size() - 2);  // without the FENDs
  struct Case {
    const char* name;
    std::string file;
    int records;
  };
  const Case cases[] = {
      {"last frame stored once", fa, 1},
      {"two FENDs in a row", "\xC0\xC0", 0},
      {"frames share one FEND: B is passed over", "\xC0" + body + "\xC0" + body + "\xC0", 1},
      {"file ends inside a frame", "\xC0" + body, 1},
      {"bytes before the first FEND", "garbage" + fa, 0},  // that FEND ends the garbage run
      {"garbage, FEND, frame", std::string("garbage\xC0", 8) + fa, 1},
      {"empty file", "", 0},
      {"back to back frames", fa + fa + fa, 3},
  };
  for (const Case& c : cases) {
    Session s(obcb());
    parse_kiss(s, c.file);
    EXPECT_EQ(s.store().count(), c.records) << c.name;
  }
}

TEST(KissReader, TwoFendsLeaveTheBufferAlone) {
  Session s(obcb());
  s.buffer().bytes.fill(0x55);
  s.buffer().pdu_length = 9;
  parse_kiss(s, "\xC0\xC0");
  EXPECT_EQ(s.buffer().bytes[0], 0x55);
  EXPECT_EQ(s.buffer().pdu_length, 9);
}

TEST(KissReader, TimestampFrames) {
  Session s(obcb());
  // A timestamp whose escaped form is longer than 28 bytes.
  std::string ts = kiss_timestamp("2016-09-21 10:14:02", 0xC0);
  EXPECT_GT(ts.size(), 30u);
  // A timestamp frame is never decoded, even with the signature at 4 and 5.
  Bytes t(27, 0);
  t[4] = 0xBB;
  t[5] = 0xA1;
  parse_kiss(s, ts + kiss_frame(t, 9));
  EXPECT_EQ(s.store().count(), 0);
  // 27 data bytes and type 9: a timestamp; its bytes 1..19 became the time.
  EXPECT_EQ(s.buffer().pending_rx_time.size(), 19u);
  EXPECT_EQ(s.buffer().pending_rx_time[4], static_cast<char>(0xBB));
  // 28 bytes with another type: a data frame (decoded from the buffer).
  Session d(obcb());
  parse_kiss(d, kiss_frame(t, 0));
  EXPECT_EQ(d.store().count(), 1);
  // 29 bytes with type 9: a data frame as well.
  Bytes t29(28, 0);
  t29[4] = 0xBB;
  t29[5] = 0xA1;
  parse_kiss(d, kiss_frame(t29, 9));
  EXPECT_EQ(d.store().count(), 2);
}

TEST(KissReader, LongFramesAreCutAtTheBufferEnd) {
  Session s(obcb());
  Bytes big = frame(0xBB, 0xA1, 5000);
  big[512] = 0x42;
  big[513] = 0x43;
  parse_kiss(s, kiss_frame(big));
  EXPECT_EQ(s.store().count(), 1);
  EXPECT_EQ(s.buffer().bytes[512], 0x42);
  EXPECT_EQ(s.buffer().pdu_length, 5001);
  Bytes huge = frame(0xBB, 0xA1, 70000);
  parse_kiss(s, kiss_frame(huge));
  EXPECT_EQ(s.buffer().pdu_length, 32767);
}

TEST(KissReader, ChunkBoundariesDoNotMatter) {
  Bytes a = frame(0xBB, 0xA1);
  a[6] = 0xC0;
  a[7] = 0xDB;
  std::string file = kiss_timestamp("2016-09-21 10:14:02") + kiss_frame(a) + "junk" +
                     kiss_frame(a) + kiss_frame(a);
  Session whole(obcb());
  parse_kiss(whole, file);
  Session bytewise(obcb());
  KissReader r(bytewise);
  for (char c : file) r.feed(std::string_view(&c, 1));
  r.finish();
  ASSERT_EQ(whole.store().count(), bytewise.store().count());
  EXPECT_EQ(whole.buffer().bytes, bytewise.buffer().bytes);
  EXPECT_EQ(whole.store().rx_time(1), bytewise.store().rx_time(1));
}

TEST(KissReader, ComBDumpsAcceptedDataFrames) {
  Session s(com_b::profile());
  Bytes mine = frame(0x13, 0xA1, 61);
  mine[0] = 0xAB;
  const Bytes other = frame(0xBB, 0xA1, 104);
  parse_kiss(s, kiss_timestamp("2016-09-30 08:00:00") + kiss_frame(mine) + kiss_frame(other) +
                    kiss_frame(mine));
  EXPECT_EQ(s.store().count(), 2);
  const std::string& dump = s.frame_dump();
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 2);
  // bytes[0] to bytes[pdu_length - 2]: the 61 data bytes
  EXPECT_EQ(dump.substr(0, 18), "AB 00 00 00 13 A1 ");
  EXPECT_EQ(dump.find("\r\n"), 61u * 3);
}

}  // namespace
}  // namespace k2
