// SPDX-License-Identifier: GPL-3.0-or-later
// Each record keeps its frame's raw bytes, and a listener hears which records
// every file brought.
#include <gtest/gtest.h>

#include <vector>

#include "core/record_listener.h"
#include "core/session.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/frames.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

using testing::Bytes;

// A frame of the OBC B kind of `length` zero bytes.
Bytes own_frame(std::size_t length = 104) {
  const TelemetryProfile& p = obc::obcb_profile();
  return testing::frame(p.signature[0], p.signature[1], length);
}

std::vector<std::uint8_t> kept(const Session& s, int n) {
  const auto b = s.store().frame_bytes(n);
  return {b.begin(), b.end()};
}

// The decode of OBC B frames reads up to this many bytes.
int obcb_extent() {
  return frame_bytes_length(obc::obcb_profile(), 0);
}

TEST(RecordBytes, EachRecordKeepsItsUnitsBytes) {
  const TelemetryProfile& p = obc::obcb_profile();
  ASSERT_GT(obcb_extent(), 12);
  Bytes full = own_frame(200);
  for (std::size_t i = 6; i < full.size(); ++i) full[i] = std::uint8_t(i * 7);
  Bytes other = full;
  other[100] = 0xEE;

  Session s(p);
  parse_debug_print(s, testing::text_unit(full, "10:00:00"));
  parse_kiss(s, testing::kiss_timestamp("2016-09-21 10:14:02") + testing::kiss_frame(other, 0));
  ASSERT_EQ(s.store().count(), 2);
  EXPECT_EQ(kept(s, 1), full);   // pdu_length bytes of a text unit
  EXPECT_EQ(kept(s, 2), other);  // a KISS frame's data, without the type byte
}

// A unit shorter than the frame layout keeps the bytes its decode read, so
// that decoding the kept bytes again gives the same values.
TEST(RecordBytes, AShortUnitKeepsWhatTheDecodeRead) {
  const TelemetryProfile& p = obc::obcb_profile();
  Session s(p);
  Bytes first = own_frame(200);
  for (std::size_t i = 6; i < first.size(); ++i) first[i] = std::uint8_t(i);
  Bytes short_unit = own_frame(8);
  parse_debug_print(s, testing::text_unit(first) + testing::text_unit(short_unit));
  ASSERT_EQ(s.store().count(), 2);
  const auto b = kept(s, 2);
  ASSERT_EQ(static_cast<int>(b.size()), obcb_extent());
  // The first 8 bytes from the short unit, the rest as the buffer held them.
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], i < 8 ? short_unit[i] : first[i]);

  Session again(p);
  std::string text = testing::text_unit(Bytes(b.begin(), b.end()));
  parse_debug_print(again, text);
  ASSERT_EQ(again.store().count(), 1);
  for (int c = 0; c < p.channel_count(); ++c) {
    EXPECT_EQ(again.store().value(1, c), s.store().value(2, c)) << "channel " << c;
  }
  EXPECT_EQ(again.store().obc_time(1), s.store().obc_time(2));
}

TEST(RecordBytes, LengthRule) {
  const TelemetryProfile& p = com_b::profile();
  const int extent = frame_bytes_length(p, 0);
  EXPECT_EQ(frame_bytes_length(p, -5), extent);
  EXPECT_EQ(frame_bytes_length(p, extent + 10), extent + 10);
  EXPECT_EQ(frame_bytes_length(p, 30000), FrameBuffer::kSize);
}

struct Heard {
  std::string source;
  int first, last;
  bool operator==(const Heard&) const = default;
};

struct Recorder : RecordListener {
  std::vector<Heard> heard;
  void records_added(const Session&, const std::string& source, int first, int last) override {
    heard.push_back({source, first, last});
  }
};

// One call per file that brought records, after the file; none for a file
// without frames of the kind or one that cannot be read.
TEST(RecordBytes, TheListenerHearsEachFilesRecords) {
  testing::TempDir dir;
  const Bytes own = own_frame();
  const Bytes foreign = testing::frame(0x01, 0x02);
  const std::string a = dir.write("a.txt", testing::text_unit(own) + testing::text_unit(own));
  const std::string none = dir.write("none.txt", testing::text_unit(foreign));
  const std::string b = dir.write("b.kss", testing::kiss_frame(own) + testing::kiss_frame(foreign));
  Session s(obc::obcb_profile());
  Recorder r;
  s.set_record_listener(&r);
  s.begin_open();
  s.load_batch({{a, InputKind::Text},
                {none, InputKind::Text},
                {b, InputKind::Kiss},
                {dir.file("missing.txt"), InputKind::Text}});
  EXPECT_EQ(r.heard, (std::vector<Heard>{{a, 1, 2}, {b, 3, 3}}));
  EXPECT_EQ(s.other_kind_units(), 2);
  s.set_record_listener(nullptr);
  s.begin_open();
  s.load_batch({{a, InputKind::Text}});
  EXPECT_EQ(r.heard.size(), 2u);
}

}  // namespace
}  // namespace k2
