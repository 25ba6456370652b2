// SPDX-License-Identifier: GPL-3.0-or-later
// The table-driven decoding against the plain byte-by-byte reference, and the
// reference itself against the documented examples.
#include "core/decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/reference_fields.h"

namespace k2 {
namespace {

TEST(LeInteger, AssemblesLittleEndianWithTheSignInTheTopByte) {
  using reference::le_integer;
  const std::vector<std::uint8_t> a = {0, 0xFF, 0xFF, 0xFF, 0xFF};  // elements 1..4
  EXPECT_EQ(le_integer(a, 1, 2, true), 65535.0);
  EXPECT_EQ(le_integer(a, 1, 2, false), -1.0);
  EXPECT_EQ(le_integer(a, 1, 4, true), 4294967295.0);
  EXPECT_EQ(le_integer(a, 1, 4, false), -1.0);
  EXPECT_EQ(le_integer(a, 1, 1, false), 255.0);      // no sign from a single byte
  EXPECT_EQ(le_integer(a, 2, 0, true), 16777215.0);  // last <= 0: up to the highest element
  EXPECT_EQ(le_integer(a, 0, 2, true), 0.0);         // element 0 does not exist
  EXPECT_EQ(le_integer(a, 3, 9, true), 0.0);         // beyond the array
  const std::vector<std::uint8_t> b = {0, 0x34, 0x12, 0x00, 0x80};
  EXPECT_EQ(le_integer(b, 1, 2, false), 0x1234);
  EXPECT_EQ(le_integer(b, 1, 4, false), -2147483648.0 + 0x1234);
}

TEST(LeInteger, ReversedOrNegativeRangeGivesMinusOne) {
  using reference::le_integer;
  const std::vector<std::uint8_t> a = {0, 1, 2, 3};
  EXPECT_EQ(le_integer(a, 3, 2, true), -1.0);
  EXPECT_EQ(le_integer(a, -1, 2, true), -1.0);
  EXPECT_EQ(le_integer(a, 1, 3, true), 1 + 2 * 256 + 3 * 65536);
}

TEST(Extractors, ReadTheFrameBufferLittleEndian) {
  using namespace reference;
  FrameBuffer fb;
  fb.bytes[10] = 0xFF;
  fb.bytes[11] = 0xFF;
  fb.bytes[12] = 0xFF;
  fb.bytes[13] = 0xFF;
  EXPECT_EQ(u16le(fb, 10), 65535);
  EXPECT_EQ(s16le(fb, 10), -1);
  EXPECT_EQ(u32le(fb, 10), 4294967295u);
  EXPECT_EQ(s32le(fb, 10), -1);
  fb.bytes[20] = 0x00;
  fb.bytes[21] = 0x80;
  EXPECT_EQ(s16le(fb, 20), -32768);
  EXPECT_EQ(u16le(fb, 20), 32768);
  fb.bytes[511] = 0x01;
  fb.bytes[512] = 0x02;
  EXPECT_EQ(u16le(fb, 511), 0x0201);
}

TEST(Extractors, TwoDigitsAndHexByte) {
  using namespace reference;
  EXPECT_EQ(two_digits(7), "07");
  EXPECT_EQ(two_digits(0), "00");
  EXPECT_EQ(two_digits(10), "10");
  EXPECT_EQ(two_digits(123), "123");
  EXPECT_EQ(hex_byte(10), "0A");
  EXPECT_EQ(hex_byte(0), "00");
  EXPECT_EQ(hex_byte(255), "FF");
}

// The raw field by the reference extractors; "byte" is the one-byte assembly.
double reference_raw(const FrameBuffer& fb, Extract kind, int offset) {
  switch (kind) {
    case Extract::None:
      return 0.0;
    case Extract::Byte:
      return reference::extract(fb, offset, 1, true);
    case Extract::U16LE:
      return reference::u16le(fb, offset);
    case Extract::S16LE:
      return reference::s16le(fb, offset);
    case Extract::U32LE:
      return reference::u32le(fb, offset);
    case Extract::S32LE:
      return reference::s32le(fb, offset);
  }
  return 0.0;
}

std::string reference_obc_time(const FrameBuffer& fb, int offset) {
  static constexpr const char* kSeparators[] = {"/", "/", " ", ":", ":"};
  std::string t = "20";
  for (int i = 0; i < 6; ++i) {
    if (i > 0) t += kSeparators[i - 1];
    t += reference::two_digits(fb.bytes[static_cast<std::size_t>(offset + i)]);
  }
  return t;
}

bool same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Raw channels of every width at the end of the buffer, reaching past offset
// 512, with the OBC time in the last six bytes.
struct EdgeProfile {
  EdgeProfile() {
    for (const Extract kind :
         {Extract::Byte, Extract::U16LE, Extract::S16LE, Extract::U32LE, Extract::S32LE}) {
      for (int offset = 505; offset <= 512; ++offset) {
        ChannelDef ch;
        ch.offset = offset;
        ch.extract = kind;
        channels.push_back(ch);
      }
    }
    channels.push_back(ChannelDef{});  // reserved: never written
    profile.channels = channels;
    profile.shows_obc_time = true;
    profile.obc_time_offset = FrameBuffer::kSize - 6;
  }
  std::vector<ChannelDef> channels;
  TelemetryProfile profile;
};

// Every channel of the four programs' tables and of the edge table, decoded
// from random frames, equals the reference extraction followed by the
// channel's scaling; a channel the scaling gives no value keeps its slot.
TEST(DecodeTable, EveryChannelEqualsTheReferenceOnRandomFrames) {
  const EdgeProfile edge;
  const struct {
    const char* name;
    const TelemetryProfile& profile;
  } tables[] = {
      {"OBC B", obc::obcb_profile()}, {"OBC A", obc::obca_profile()}, {"COM A", com_a::profile()},
      {"COM B", com_b::profile()},    {"edge", edge.profile},
  };
  constexpr double kUntouched = -123456.25;
  constexpr std::uint8_t kEdgeBytes[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
  std::mt19937 rng(20160930);
  for (const auto& t : tables) {
    const TelemetryProfile& p = t.profile;
    RecordStore store(p.channel_count(), 1);
    FrameBuffer fb;
    for (int frame = 0; frame < 300; ++frame) {
      // Half of the bytes random, half from the values where sign and carry change.
      for (std::uint8_t& b : fb.bytes) {
        b = (rng() & 1) ? static_cast<std::uint8_t>(rng())
                        : kEdgeBytes[rng() % std::size(kEdgeBytes)];
      }
      store.reset();
      const int n = store.append();
      double* slot = store.mutable_values(n);
      for (int i = 0; i < p.channel_count(); ++i) slot[i] = kUntouched;

      decode(p, fb, store, n);

      for (int i = 0; i < p.channel_count(); ++i) {
        const ChannelDef& ch = p.channels[static_cast<std::size_t>(i)];
        double want = kUntouched;
        if (ch.extract != Extract::None) {
          const double raw = reference_raw(fb, ch.extract, ch.offset);
          double v;
          if (ch.scale == nullptr) {
            want = raw;
          } else if (ch.scale(raw, v)) {
            want = v;
          }
        }
        const double got = store.value(n, i);
        ASSERT_TRUE(same(got, want)) << t.name << " channel " << i << " at offset " << ch.offset
                                     << ", frame " << frame << ": " << got << " != " << want;
      }
      if (p.shows_obc_time) {
        ASSERT_EQ(store.obc_time(n), reference_obc_time(fb, p.obc_time_offset))
            << t.name << ", frame " << frame;
      }
    }
  }
}

}  // namespace
}  // namespace k2
