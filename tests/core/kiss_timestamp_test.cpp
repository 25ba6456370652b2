// SPDX-License-Identifier: GPL-3.0-or-later
// Reception times from timestamp frames: the 19-character text of a count of
// milliseconds, and both kinds of timestamp frame in a capture file.
#include "core/kiss_timestamp.h"

#include <gtest/gtest.h>

#include "core/session.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/kiss_stream.h"

namespace k2 {
namespace {

using testing::kiss_count_timestamp;
using testing::kiss_frame;
using testing::kiss_timestamp;
using testing::varied_frame;

TEST(UtcTimeText, CountsOfMilliseconds) {
  struct Case {
    std::uint64_t ms;
    const char* text;  // nullptr: no time
  };
  const Case cases[] = {
      {0, "1970-01-01 00:00:00"},
      {999, "1970-01-01 00:00:00"},  // seconds cut, not rounded
      {1'474'452'842'000, "2016-09-21 10:14:02"},
      {1'474'452'842'999, "2016-09-21 10:14:02"},
      {951'782'400'000, "2000-02-29 00:00:00"},  // leap day
      {4'107'542'399'000, "2100-02-28 23:59:59"},
      {4'107'542'400'000, "2100-03-01 00:00:00"},  // 2100 is no leap year
      {253'402'300'799'999, "9999-12-31 23:59:59"},
      {253'402'300'800'000, nullptr},
      {~std::uint64_t{0}, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> t = utc_time_text(c.ms);
    if (c.text) {
      ASSERT_TRUE(t.has_value()) << c.ms;
      EXPECT_EQ(*t, c.text) << c.ms;
    } else {
      EXPECT_FALSE(t.has_value()) << c.ms;
    }
  }
}

TEST(UtcTimeText, CaptureFileNames) {
  EXPECT_EQ(capture_file_name("obcb_decoder", 1'474'452'842'500),
            "obcb_decoder-20160921-101402.kss");
  EXPECT_EQ(capture_file_name("comb_decoder", 0), "comb_decoder-19700101-000000.kss");
}

TEST(UtcTimeText, TextTimestampFrameData) {
  const std::string d = text_timestamp_data("2016-09-21 10:14:02", 0x0102030405C0DB08);
  ASSERT_EQ(d.size(), 27u);
  EXPECT_EQ(d.substr(0, 19), "2016-09-21 10:14:02");
  EXPECT_EQ(d.substr(19), std::string("\x01\x02\x03\x04\x05\xC0\xDB\x08", 8));
  EXPECT_EQ(text_timestamp_data("short", 0).substr(0, 19), "short              ");
  // Escaped in a frame, unescaped again by the reader to the same 28 bytes.
  Session s(obc::obcb_profile());
  parse_kiss(s, kiss_frame_bytes(kTimestampType, d));
  EXPECT_EQ(s.buffer().pdu_length, 28);
  EXPECT_EQ(s.buffer().pending_rx_time, "2016-09-21 10:14:02");
  EXPECT_EQ(s.buffer().bytes[24], 0xC0);
  EXPECT_EQ(s.buffer().bytes[25], 0xDB);
}

// A capture file read from disk takes the time of either kind of timestamp
// frame, and never decodes one.
TEST(KissReaderTimestamps, BothKindsInAFile) {
  Session s(com_b::profile());
  const std::string file =
      kiss_count_timestamp(1'474'452'842'750) + kiss_frame(varied_frame(0x13, 0xA1, 1)) +
      kiss_timestamp("2016-09-21 11:00:00") + kiss_frame(varied_frame(0x13, 0xA1, 2)) +
      kiss_count_timestamp(1'474'460'000'000) + kiss_frame(varied_frame(0x13, 0xA1, 3)) +
      kiss_count_timestamp(253'402'300'800'000) +  // no time: passed over
      kiss_frame(varied_frame(0x13, 0xA1, 4));
  parse_kiss(s, file);
  s.closing_steps();
  ASSERT_EQ(s.store().count(), 4);
  EXPECT_EQ(s.store().rx_time(1), "2016-09-21 10:14:02");
  EXPECT_EQ(s.store().rx_time(2), "2016-09-21 11:00:00");
  EXPECT_EQ(s.store().rx_time(3), "2016-09-21 12:13:20");
  EXPECT_EQ(s.store().rx_time(4), "2016-09-21 12:13:20");
}

TEST(KissReaderTimestamps, NineByteFramesAreNeverDecodedAndTheirBytesStay) {
  Session s(obc::obcb_profile());
  // A count whose bytes 4 and 5 are the signature: still a timestamp frame.
  const std::uint64_t ms = 0x00000000BBA10000;  // bytes 00 00 00 00 BB A1 00 00
  parse_kiss(s, kiss_count_timestamp(ms));
  EXPECT_EQ(s.store().count(), 0);
  EXPECT_EQ(s.buffer().pdu_length, 9);
  EXPECT_EQ(s.buffer().bytes[4], 0xBB);
  EXPECT_EQ(s.buffer().bytes[5], 0xA1);
  EXPECT_EQ(s.buffer().pending_rx_time, *utc_time_text(ms));
  // Eight or ten bytes with type 9 are data frames.
  for (const std::size_t n : {7u, 9u}) {
    testing::Bytes d(n, 0);
    d[4] = 0xBB;
    d[5] = 0xA1;
    Session t(obc::obcb_profile());
    parse_kiss(t, kiss_frame(d, 9));
    EXPECT_EQ(t.store().count(), 1) << n;
  }
  // A count past the year 9999 leaves the time as it was.
  parse_kiss(s, kiss_timestamp("2016-09-21 10:14:02") + kiss_count_timestamp(~std::uint64_t{0}));
  EXPECT_EQ(s.buffer().pending_rx_time, "2016-09-21 10:14:02");
  EXPECT_EQ(s.store().count(), 0);
}

}  // namespace
}  // namespace k2
