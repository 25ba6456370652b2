// SPDX-License-Identifier: GPL-3.0-or-later
// The plot-ready table, read back with a strict RFC 4180 reader.
#include "core/table_export.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "core/reception_time.h"
#include "core/record_sources.h"
#include "core/session.h"
#include "profiles/com_b/com_b_profile.h"
#include "tests/support/csv_reader.h"
#include "tests/support/frames.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

using testing::read_csv;

// Checks the plot-ready CSV table, reading every output back with a strict RFC 4180 reader so that
// a quoting slip fails the test. csv_field quotes a field that holds a comma, a quote, CR or LF,
// and doubles any inner quotes. table_value gives the shortest text that reads back as the same
// double and leaves non-finite values empty. table_header and append_table_row build the header
// and the CRLF-ended rows. write_table_file writes the records of a loaded Session, dating each
// one by the rule of its own source file as recorded by RecordSources, and reports the outcome in
// the status text.
TEST(TableExport, FieldsAreQuotedOnlyWhereNeeded) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"VBatt", "VBatt"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\nonly", "\"lf\nonly\""},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.in), c.out) << c.in;
}

// The shortest text that reads back as the same double, with ".".
TEST(TableExport, ValuesReadBackAsTheSameDouble) {
  // Both zeros, fractions without an end, a large integer, the largest exponent range, the
  // smallest subnormal and a negative normal limit. Each must come back exactly through strtod,
  // keep its sign (so -0.0 needs its minus) and hold no comma, the field separator.
  const double values[] = {0.0,    -0.0,         0.1,   1.0 / 3.0, -148.0,
                           1234.5, 4294967295.0, 1e300, 5e-324,    -2.2250738585072014e-308,
                           12.0625};
  for (const double v : values) {
    const std::string t = table_value(v);
    EXPECT_EQ(t.find(','), std::string::npos) << t;
    EXPECT_EQ(std::strtod(t.c_str(), nullptr), v) << t;
    EXPECT_EQ(std::signbit(std::strtod(t.c_str(), nullptr)), std::signbit(v)) << t;
  }
  // Shortest form: 0.1 stays "0.1" and not a long expansion, and integral values print without a
  // fraction.
  EXPECT_EQ(table_value(0.1), "0.1");
  EXPECT_EQ(table_value(-148.0), "-148");
  EXPECT_EQ(table_value(std::numeric_limits<double>::quiet_NaN()), "");
  EXPECT_EQ(table_value(-std::numeric_limits<double>::infinity()), "");
}

// Captions with separators, quotes and Latin-1 letters, a channel without unit
// and one without caption.
TEST(TableExport, HeaderNamesEveryChannelWithItsUnit) {
  const std::pair<const char*, const char*> texts[] = {{"VBatt TX Voltage", "V"},
                                                       {"Flags, \"raw\"", ""},
                                                       {"", "mA"},
                                                       {"Temp \xB0",
                                                        "\xB0"
                                                        "C"}};
  std::vector<ChannelDef> channels(4);
  for (std::size_t i = 0; i < 4; ++i) {
    channels[i].caption = texts[i].first;
    channels[i].unit = texts[i].second;
  }
  TelemetryProfile p;
  p.channels = channels;
  // read_csv gives a value that tests false when the text breaks its strict rules, hence the
  // ASSERT_TRUE before use.
  const auto rows = read_csv(table_header(p));
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  // Header rule: the caption is followed by " [unit]" only when the unit is not empty. An empty
  // caption becomes "Channel " plus the zero-based index, here 2. A comma or quote in a caption
  // survives quoting and reads back unchanged. Latin-1 bytes in caption and unit come out UTF-8
  // encoded.
  EXPECT_EQ((*rows)[0], (std::vector<std::string>{"Record", "UTC Time", "VBatt TX Voltage [V]",
                                                  "Flags, \"raw\"", "Channel 2 [mA]",
                                                  "Temp \xC2\xB0 [\xC2\xB0"
                                                  "C]"}));
}

TEST(TableExport, RowsHaveNoTrailingSeparatorAndAnEmptyUnknownTime) {
  std::string out;
  const double v[] = {1.5, -0.25, std::nan("")};
  // Record 7 has a parsed UTC time, and record 8 has none, which gives an empty second field.
  append_table_row(out, 7, parse_iso_utc("2016-09-30T23:59:58Z"), v);
  append_table_row(out, 8, std::nullopt, v);
  EXPECT_EQ(out, "7,2016-09-30T23:59:58Z,1.5,-0.25,\r\n8,,1.5,-0.25,\r\n");
  const auto rows = read_csv(out);
  ASSERT_TRUE(rows);
  // The NaN value becomes an empty last field, so each row ends in a comma that is a field
  // boundary, not a trailing separator: five fields come back.
  EXPECT_EQ((*rows)[1], (std::vector<std::string>{"8", "", "1.5", "-0.25", ""}));
}

// The loaded records of two text files, one written after midnight, and a
// capture: each record's time by the date rule of its own file.
TEST(TableExport, TableFileOfTheLoadedRecords) {
  testing::TempDir dir;
  const TelemetryProfile& p = com_b::profile();
  testing::Bytes f = testing::frame(p.signature[0], p.signature[1], 64);
  // Each file gets its modification time from an ISO UTC string, since the text units carry only a
  // time of day.
  auto file = [&](const std::string& name, const std::string& text, const char* mtime) {
    const std::string path = dir.write(name, text);
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                  std::chrono::milliseconds(*parse_iso_utc(mtime)))));
    return path;
  };
  const std::string a =
      file("a.txt", testing::text_unit(f, "23:59:58") + testing::text_unit(f, "00:00:03"),
           "2016-10-01T00:02:00Z");
  // Changing one byte makes b's record differ from a's.
  f[10] = 1;
  const std::string b = file("b.txt", testing::text_unit(f, "12:00:00"), "2016-10-02T12:30:00Z");
  // The capture's own KISS timestamp gives its date, so its 2020 modification time must not be
  // used.
  const std::string c =
      file("c.kss", testing::kiss_timestamp("2016-10-03 08:00:00") + testing::kiss_frame(f),
           "2020-01-01T00:00:00Z");

  Session s(p);
  RecordSources sources;
  // RecordSources hears of each stored record, so write_table_file can tell which file it came
  // from.
  s.set_record_listener(&sources);
  s.begin_open();
  ASSERT_TRUE(
      s.load_batch({{a, InputKind::Text}, {b, InputKind::Text}, {c, InputKind::Kiss}}).completed);
  // Two records come from a, one from b and one from c.
  ASSERT_EQ(s.store().count(), 4);
  const std::string out = dir.file("table.csv");
  ASSERT_TRUE(write_table_file(s, sources, out));
  EXPECT_EQ(s.status_text(), out + " has been written");

  const std::string text = testing::read_file(out);
  const auto rows = read_csv(text);
  ASSERT_TRUE(rows) << text;
  ASSERT_EQ(rows->size(), 5u);
  const char* times[] = {"2016-09-30T23:59:58Z", "2016-10-01T00:00:03Z", "2016-10-02T12:00:00Z",
                         "2016-10-03T08:00:00Z"};
  for (int n = 1; n <= 4; ++n) {
    const auto& row = (*rows)[static_cast<std::size_t>(n)];
    // Record number, UTC time, then one field per channel.
    ASSERT_EQ(row.size(), 2u + static_cast<std::size_t>(p.channel_count()));
    EXPECT_EQ(row[0], std::to_string(n));
    EXPECT_EQ(row[1], times[n - 1]);
    for (int ch = 0; ch < p.channel_count(); ++ch) {
      // Values are compared after strtod, so the exact text is checked only by the tests above.
      EXPECT_EQ(std::strtod(row[static_cast<std::size_t>(ch) + 2].c_str(), nullptr),
                s.store().value(n, ch));
    }
  }

  // Unlike write_settings, write_table_file does not create the missing folder, and the status
  // text names the failed path.
  EXPECT_FALSE(write_table_file(s, sources, dir.file("no/such/folder/t.csv")));
  EXPECT_EQ(s.status_text(), dir.file("no/such/folder/t.csv") + " could not be written");
}

}  // namespace
}  // namespace k2
