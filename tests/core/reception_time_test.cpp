// SPDX-License-Identifier: GPL-3.0-or-later
// Reception times as points in time: the date rule for text files and the
// ISO 8601 texts of the table and the command line.
#include "core/reception_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/tempdir.h"

namespace k2 {
namespace {

std::int64_t at(const char* iso) {
  const auto t = parse_iso_utc(iso);
  EXPECT_TRUE(t) << iso;
  return t.value_or(0);
}

struct DateCase {
  const char* rx_time;
  const char* file_mtime;  // nullptr: unknown
  const char* want;        // nullptr: no time
};

// A pass from 23:52 to 00:05, its file last written at 00:05:30: the times
// after the file's own time of day belong to the day before.
TEST(ReceptionTime, TextTimesTakeTheirDateFromTheFile) {
  const DateCase cases[] = {
      {"23:52:00", "2016-10-01T00:05:30Z", "2016-09-30T23:52:00Z"},
      {"23:59:59 UTC", "2016-10-01T00:05:30Z", "2016-09-30T23:59:59Z"},
      {"00:00:00", "2016-10-01T00:05:30Z", "2016-10-01T00:00:00Z"},
      {"00:05:30", "2016-10-01T00:05:30.900Z", "2016-10-01T00:05:30Z"},  // the same second
      {"00:05:31", "2016-10-01T00:05:30Z", "2016-09-30T00:05:31Z"},
      {"10:14:02", "2016-09-21T10:30:00Z", "2016-09-21T10:14:02Z"},
      {"10:14:02", "2016-03-01T09:00:00Z", "2016-02-29T10:14:02Z"},  // leap day
      {"10:14:02", "2017-01-01T00:00:00Z", "2016-12-31T10:14:02Z"},  // new year
      // Times with their date are taken as they are, whatever the file says.
      {"2016-09-21 10:14:02", "2020-01-01T00:00:00Z", "2016-09-21T10:14:02Z"},
      {"2016-09-21 10:14:02", nullptr, "2016-09-21T10:14:02Z"},
      {"2016-09-21T23:59:60", nullptr, "2016-09-22T00:00:00Z"},  // a leap second
      // No time.
      {"10:14:02", nullptr, nullptr},
      {"", "2016-10-01T00:05:30Z", nullptr},
      {"1:14:02", "2016-10-01T00:05:30Z", nullptr},
      {"24:00:00", "2016-10-01T00:05:30Z", nullptr},
      {"10-14-02", "2016-10-01T00:05:30Z", nullptr},
      {"2016-02-30 10:14:02", nullptr, nullptr},
      {"2016-09-21 10:14", nullptr, nullptr},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(std::string(c.rx_time) + " in a file of " + (c.file_mtime ? c.file_mtime : "-"));
    const std::optional<std::int64_t> mtime =
        c.file_mtime ? std::optional(at(c.file_mtime)) : std::nullopt;
    const auto got = reception_time_ms(c.rx_time, mtime);
    if (!c.want) {
      EXPECT_FALSE(got);
    } else {
      ASSERT_TRUE(got);
      EXPECT_EQ(iso_utc(*got), c.want);
    }
  }
}

TEST(ReceptionTime, TheFilesModificationTimeIsRead) {
  testing::TempDir dir;
  const std::string path = dir.write("pass.txt", "x");
  const auto when = std::chrono::sys_time<std::chrono::milliseconds>(
      std::chrono::milliseconds(at("2016-10-01T00:05:30.250Z")));
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(when));
  EXPECT_EQ(file_mtime_ms(path), at("2016-10-01T00:05:30.250Z"));
  EXPECT_FALSE(file_mtime_ms(dir.file("missing.txt")));
}

TEST(ReceptionTime, IsoTextsReadAndWritten) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: not a time
  };
  const Case cases[] = {
      {"2016-09-21", "2016-09-21T00:00:00Z"},
      {"2016-09-21Z", "2016-09-21T00:00:00Z"},
      {"2016-09-21T10:14", "2016-09-21T10:14:00Z"},
      {"2016-09-21 10:14:02", "2016-09-21T10:14:02Z"},
      {"2016-09-21T10:14:02Z", "2016-09-21T10:14:02Z"},
      {"2016-09-21T10:14:02.5Z", "2016-09-21T10:14:02.500Z"},
      {"2016-09-21T10:14:02.007", "2016-09-21T10:14:02.007Z"},
      {"1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999Z"},
      {"2016-13-01", nullptr},
      {"2016-09-21T10", nullptr},
      {"2016-09-21T10:14:02.", nullptr},
      {"2016-09-21X10:14", nullptr},
      {"yesterday", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const auto t = parse_iso_utc(c.in);
    if (!c.out) {
      EXPECT_FALSE(t);
    } else {
      ASSERT_TRUE(t);
      EXPECT_EQ(iso_utc(*t), c.out);
    }
  }
  EXPECT_EQ(at("1970-01-01T00:00:01Z"), 1000);
}

}  // namespace
}  // namespace k2
