// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/readers.h"
#include "core/session.h"
#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/frames.h"

namespace k2 {
namespace {

using testing::Bytes;
using testing::frame;
using testing::hex_lines;
using testing::kSeparator;
using testing::text_unit;

// Checks parse_debug_print, the reader for debug-print text, as it fills a Session. Hex dump lines
// fill the session's byte buffer, "pdu_length" lines set the unit length, and a time line sets the
// pending receive time. A line with a run of at least 33 asterisks stores the buffer as a record,
// but only when the signature matches the profile. Every unit still adds a frame dump line for
// profiles that write one. The buffer, pending time and store carry over between calls on one
// session, so a second call acts as a further file. obcb() names the OBC B profile that most tests
// use.
const TelemetryProfile& obcb() {
  return obc::obcb_profile();
}

TEST(TextReader, StoresUnitsOfTheOwnKindWithTheirTimes) {
  Session s(obcb());
  // The frame helper puts the signature bytes at offsets 4 and 5, and channel 0 reads byte 6.
  Bytes a = frame(0xBB, 0xA1);
  a[6] = 1;
  Bytes other = frame(0xAA, 0xA1);
  other[6] = 2;
  Bytes b = frame(0xBB, 0xA1);
  b[6] = 3;
  parse_debug_print(s, "noise line\n" + text_unit(a, "10:00:01") + text_unit(other, "10:00:02") +
                           text_unit(b, "10:00:03"));
  ASSERT_EQ(s.store().count(), 2);
  EXPECT_EQ(s.store().value(1, 0), 1);
  EXPECT_EQ(s.store().rx_time(1), "10:00:01");
  EXPECT_EQ(s.store().value(2, 0), 3);
  EXPECT_EQ(s.store().rx_time(2), "10:00:03");
  // The unit of another kind still has its frame dump line.
  EXPECT_EQ(std::count(s.frame_dump().begin(), s.frame_dump().end(), '\n'), 3);
}

TEST(TextReader, CarriageReturnsDisturbNothing) {
  Session s(obcb());
  Bytes a = frame(0xBB, 0xA1);
  // Byte 103 is the last of a 104-byte unit and is read by channel 61, so a CR left on a hex
  // line's end would show in this value or in the length.
  a[103] = 0x7E;
  parse_debug_print(s, text_unit(a, "10:00:01", "\r\n"));
  ASSERT_EQ(s.store().count(), 1);
  EXPECT_EQ(s.store().value(1, 61), 0x7E);
  EXPECT_EQ(s.buffer().pdu_length, 104);
  EXPECT_EQ(s.store().rx_time(1), "10:00:01");
}

TEST(TextReader, UnitsWithoutTimeTakeTheTimeReadLast) {
  Session s(obcb());
  const Bytes a = frame(0xBB, 0xA1);
  // A unit without a time line takes the pending time of the last time line read, and before any
  // it is empty.
  parse_debug_print(s, text_unit(a) + text_unit(a, "11:22:33") + text_unit(a));
  ASSERT_EQ(s.store().count(), 3);
  EXPECT_EQ(s.store().rx_time(1), "");
  EXPECT_EQ(s.store().rx_time(2), "11:22:33");
  EXPECT_EQ(s.store().rx_time(3), "11:22:33");
  // ... also across files
  parse_debug_print(s, text_unit(a));
  // The pending time survives into the next call.
  EXPECT_EQ(s.store().rx_time(4), "11:22:33");
}

TEST(TextReader, ComProfilesAppendUtcToTheTime) {
  Session s(com_a::profile());
  parse_debug_print(s, text_unit(frame(0x12, 0xA1, 100), "12:34:56"));
  ASSERT_EQ(s.store().count(), 1);
  EXPECT_EQ(s.store().rx_time(1), "12:34:56 UTC");
}

TEST(TextReader, ShortTimeLineGivesFewerCharacters) {
  Session s(com_b::profile());
  // The time is taken from the sixth character onward, so "ab byte_corr" gives "te_corr" and the
  // shorter "byte_corr" gives "corr", with " UTC" appended for COM profiles.
  parse_debug_print(s, "ab byte_corr\n");
  EXPECT_EQ(s.buffer().pending_rx_time, "te_corr UTC");
  parse_debug_print(s, "byte_corr\n");
  EXPECT_EQ(s.buffer().pending_rx_time, "corr UTC");
}

TEST(TextReader, LastHexLineEndingWithABlankWritesZeroAfterIt) {
  Session s(obcb());
  for (int i = 0; i < 32; ++i) s.buffer().bytes[static_cast<std::size_t>(i)] = 0xEE;
  // Offset 0x10 is 16, so 01..04 land at 16..19, and nothing before 16 or past 20 is touched.
  parse_debug_print(s, "0010: 01 02 03 04 \n");
  const auto& b = s.buffer().bytes;
  EXPECT_EQ(b[16], 1);
  EXPECT_EQ(b[19], 4);
  EXPECT_EQ(b[20], 0);  // the empty token after the trailing blank
  for (int i = 21; i < 32; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], 0xEE) << i;
  EXPECT_EQ(b[15], 0xEE);
}

TEST(TextReader, HexTokensFollowTheLineRules) {
  Session s(obcb());
  auto& b = s.buffer().bytes;
  struct Case {
    const char* line;
    int offset;
    int value;  // -1: left as it was (0xEE)
  };
  // Traced rules: each token is read as hex up to its first non-hex character, with a 0x prefix
  // allowed and no digits giving 0. A token is written only when it is at most 255. Tokens split
  // on single blanks only, so a TAB joins its neighbours. The offset is the hex before ": " with
  // every colon removed, and the line must begin with "00". 0x1F0 is 496, so token 15 lands at
  // 511. 0x1F8 is 504, so token 8 lands at 512, the last place written.
  const Case cases[] = {
      {"0000: ZZ", 0, 0},         // no hex number at all: 0
      {"0000: A1junk", 0, 0xA1},  // leading digits count
      {"0000: 100", 0, -1},       // above 255: not written
      {"0000: ff", 0, 0xFF},      // lower case
      {"0000: 0x1F", 0, 0x1F},    // prefixes are allowed
      {"0000:  05", 0, 0},        // two blanks make an empty token (0) ...
      {"0000:  05", 1, 5},        // ... and move the rest one place on
      {"0000:\t05", 0, -1},       // a TAB is part of token 0: no byte token
      {"0000: 05\t06", 0, 5},     // "05\t06" is one token
      {"0000: 05\t06", 1, -1},
      {"00:10: 07", 16, 7},  // every ":" is removed from the offset
      {"0001F0: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11", 0x1FF, 0x10},
      {"00:01F8: 01 02 03 04 05 06 07 08 09 0A", 512, 9},  // offset 512 is the last
      {"00:01F8: 01 02 03 04 05 06 07 08 09 0A", 511, 8},
      {"0100: 01", 256, -1},  // does not begin with "00": ignored ...
  };
  for (const Case& c : cases) {
    b.fill(0xEE);
    parse_debug_print(s, c.line);
    // -1 in a case stands for the fill value 0xEE, meaning nothing was written.
    const int expect = c.value < 0 ? 0xEE : c.value;
    EXPECT_EQ(b[static_cast<std::size_t>(c.offset)], expect) << c.line;
  }
  b.fill(0xEE);
  parse_debug_print(s, "0100: 01");  // ... as a whole line
  EXPECT_EQ(b[0], 0xEE);
  b.fill(0xEE);
  parse_debug_print(s, "00FFFFFF: 01 02");  // far beyond the buffer: nothing written
  for (std::uint8_t x : b) ASSERT_EQ(x, 0xEE);
  b.fill(0xEE);
  parse_debug_print(s, "0000: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12");
  EXPECT_EQ(b[15], 0x10);
  // At most 16 tokens per line are read.
  EXPECT_EQ(b[16], 0xEE);  // tokens after the 16th are not read
}

TEST(TextReader, LengthLine) {
  Session s(obcb());
  struct Case {
    const char* line;
    int expect;
  };
  // The number is read from the 14th character, just past "pdu_length = ", with leading blanks
  // skipped and trailing junk ignored. A missing number gives 0. Halves round to even, so 12.5
  // gives 12 and 13.5 gives 14.
  const Case cases[] = {
      {"pdu_length = 104", 104},    {"pdu_length = 12abc", 12},
      {"pdu_length = ", 0},         {"pdu_length", 0},
      {"xxpdu_length=   77\r", 77},  // from the 14th character
      {"pdu_length = 12.5", 12},    {"pdu_length = 13.5", 14},
      {"pdu_length = -3", -3},      {"pdu_length = 32767", 32767},
  };
  for (const Case& c : cases) {
    s.buffer().pdu_length = 55;
    parse_debug_print(s, c.line);
    EXPECT_EQ(s.buffer().pdu_length, c.expect) << c.line;
  }
  for (const char* too_big :
       {"pdu_length = 32768", "pdu_length = 99999999999999999999999", "pdu_length = 1e999"}) {
    s.buffer().pdu_length = 55;
    parse_debug_print(s, too_big);
    // A value past 32767, or one that overflows a double, leaves the previous length of 55 as it
    // was.
    EXPECT_EQ(s.buffer().pdu_length, 55) << too_big;
  }
}

TEST(TextReader, FrameDumpLines) {
  Session s(obcb());
  Bytes a = frame(0xBB, 0xA1, 8);
  a[0] = 0x0A;
  a[7] = 0xFF;
  parse_debug_print(s, text_unit(a));
  // Each of the unit's pdu_length bytes is written as two upper-case hex digits and a blank, and
  // the line ends in CRLF.
  EXPECT_EQ(s.frame_dump(), "0A 00 00 00 BB A1 00 FF \r\n");
  // A length beyond the buffer stops the line at offset 512.
  Session big(obcb());
  parse_debug_print(big, "pdu_length = 9999\n" + kSeparator + "\n");
  // Length 9999 stops at offset 512: 513 entries of three characters plus CRLF.
  EXPECT_EQ(big.frame_dump().size(), 513u * 3 + 2);
  // COM B's text reader writes no dump line.
  Session comb(com_b::profile());
  parse_debug_print(comb, text_unit(frame(0x13, 0xA1, 61)));
  EXPECT_EQ(comb.store().count(), 1);
  EXPECT_EQ(comb.frame_dump(), "");
}

TEST(TextReader, SeparatorNeedsThirtyThreeAsterisks) {
  Session s(obcb());
  const Bytes a = frame(0xBB, 0xA1);
  std::string text = hex_lines(a);
  parse_debug_print(s, text + std::string(32, '*') + "\n");
  EXPECT_EQ(s.store().count(), 0);
  // The first run has only 18 asterisks, but the second has 33, which is enough wherever it stands
  // in the line.
  parse_debug_print(s, "xx**" + std::string(16, '*') + "  " + std::string(33, '*') + "yy\n");
  EXPECT_EQ(s.store().count(), 1);
  parse_debug_print(s, std::string(80, '*'));
  EXPECT_EQ(s.store().count(), 2);
}

TEST(TextReader, LineCountLabel) {
  Session s(obcb());
  struct Case {
    std::string text;
    const char* label;
  };
  // The label is the character count, then the number of LF characters, with -1 for empty text:
  // "a\nb\r\nc" has six characters and two LFs.
  const Case cases[] = {
      {"", "0 | -1"}, {"abc", "3 | 0"}, {"abc\n", "4 | 1"}, {"a\nb\r\nc", "6 | 2"}};
  for (const Case& c : cases) {
    parse_debug_print(s, c.text);
    EXPECT_EQ(s.line_count_text(), c.label) << c.text;
  }
}

TEST(TextReader, NoSeparatorChangesTheBufferButStoresNothing) {
  Session s(obcb());
  parse_debug_print(s, hex_lines(frame(0xBB, 0xA1)));
  EXPECT_EQ(s.store().count(), 0);
  // Hex lines alone still fill the buffer, and offset 4 holds the signature's first byte.
  EXPECT_EQ(s.buffer().bytes[4], 0xBB);
}

TEST(TextReader, UnitWithoutHexLinesIsDecodedFromTheBuffer) {
  Session s(obcb());
  Bytes a = frame(0xBB, 0xA1);
  a[6] = 42;
  // The lone separator stores the buffer again as the first unit left it, giving a second record
  // with the same value.
  parse_debug_print(s, text_unit(a) + kSeparator + "\n");
  ASSERT_EQ(s.store().count(), 2);
  EXPECT_EQ(s.store().value(2, 0), 42);
}

TEST(TextReader, NulBytesAndEndlessLinesAreHarmless) {
  Session s(obcb());
  std::string text = text_unit(frame(0xBB, 0xA1));
  // A NUL inside the unit, a 1 MiB line with no end and trailing NULs must not keep the unit
  // before them from being stored.
  text[3] = '\0';
  text += std::string(1 << 20, 'x');
  text += std::string("\0\0\0", 3);
  parse_debug_print(s, text);
  EXPECT_EQ(s.store().count(), 1);
}

}  // namespace
}  // namespace k2
