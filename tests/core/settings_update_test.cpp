// SPDX-License-Identifier: GPL-3.0-or-later
// Settings written back into conf.ini keep the user's other lines.
#include "core/settings_update.h"

#include <gtest/gtest.h>

#include "core/kiss_server.h"
#include "core/settings.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

TEST(SettingsUpdate, OtherLinesStayAsTheyAre) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Traced rules: an empty text gets a CRLF line. A text with LF ends, or with an unended last
  // line, is closed with LF and gets an LF line. Of two KISS_PORT lines only the last is
  // rewritten, keeping its spacing before the value and dropping the trailing blank. A commented
  // key or the longer name KISS_PORTX does not match, so a line is appended. Leading bytes before
  // the key on the first line stay, and the key is still found.
  const Case cases[] = {
      {"", "KISS_PORT=8100\r\n"},
      {"# mine\r\nIMAGE_PATH = /x/\r\n", "# mine\r\nIMAGE_PATH = /x/\r\nKISS_PORT=8100\r\n"},
      {"IMAGE_PATH=/x/\n", "IMAGE_PATH=/x/\nKISS_PORT=8100\n"},  // the file's line ends
      {"IMAGE_PATH=/x/", "IMAGE_PATH=/x/\nKISS_PORT=8100\n"},
      {"kiss_port = 1\r\n# c\r\n", "kiss_port = 8100\r\n# c\r\n"},  // key kept as written
      {"KISS_PORT=1\r\nKISS_PORT = 2 \r\nX=y\r\n", "KISS_PORT=1\r\nKISS_PORT = 8100\r\nX=y\r\n"},
      {"#KISS_PORT=1\r\n", "#KISS_PORT=1\r\nKISS_PORT=8100\r\n"},  // a comment is not the key
      {"\xEF\xBB\xBFKISS_PORT=1\r\n", "\xEF\xBB\xBFKISS_PORT=8100\r\n"},
      {"KISS_PORTX=1\n", "KISS_PORTX=1\nKISS_PORT=8100\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_setting(c.text, "KISS_PORT", "8100"), c.expected) << c.text;
  }
}

TEST(SettingsUpdate, WrittenFileIsReadBack) {
  testing::TempDir dir;
  const std::string path =
      dir.write("conf.ini", "# settings\r\nSCREENSHOT=NO\r\nkiss_host=old\r\n");
  // KISS_HOST rewrites the lower-case kiss_host line where it stands, while KISS_PORT has no line
  // and is appended with the file's CRLF.
  ASSERT_TRUE(write_settings(path, {{"KISS_HOST", "10.0.0.7"}, {"KISS_PORT", "8100"}}));
  EXPECT_EQ(testing::read_file(path),
            "# settings\r\nSCREENSHOT=NO\r\nkiss_host=10.0.0.7\r\nKISS_PORT=8100\r\n");
  const Settings s = read_settings(path, "/img/");
  EXPECT_EQ(s.kiss_host, "10.0.0.7");
  EXPECT_EQ(s.kiss_port, "8100");
  // SCREENSHOT=NO still reads as false, so the untouched line stays readable.
  EXPECT_FALSE(s.screenshot);
  // A missing file and folder are made.
  ASSERT_TRUE(write_settings(dir.file("new/conf.ini"), {{"KISS_PORT", "8001"}}));
  // The missing new folder is created, and a file that did not exist gets CRLF line ends.
  EXPECT_EQ(testing::read_file(dir.file("new/conf.ini")), "KISS_PORT=8001\r\n");
}

TEST(KissServer, Addresses) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
  };
  // Traced: the port must be decimal digits in 1..65535 with no sign, both host and port must be
  // present, a host with a blank is refused, and an IPv6 host needs brackets.
  const Case cases[] = {
      {"127.0.0.1:8001", "127.0.0.1", 8001},
      {"localhost:8100", "localhost", 8100},
      {"[::1]:8001", "::1", 8001},
      {"::1:8001", nullptr, 0},  // IPv6 without brackets
      {"host:0", nullptr, 0},
      {"host:65536", nullptr, 0},
      {"host:+80", nullptr, 0},
      {"host:", nullptr, 0},
      {":8001", nullptr, 0},
      {"host", nullptr, 0},
      {"bad host:8001", nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::optional<ServerAddress> a = parse_server(c.text);
    if (!c.host) {
      EXPECT_FALSE(a.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(a.has_value()) << c.text;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
  }
  // text() puts the brackets back around an IPv6 host, so its output parses again.
  EXPECT_EQ((ServerAddress{"::1", 8001}).text(), "[::1]:8001");
  EXPECT_EQ((ServerAddress{"127.0.0.1", 8001}).text(), "127.0.0.1:8001");
}

TEST(KissServer, FromTheSettings) {
  Settings s;
  ServerChoice c = kiss_server(s);
  EXPECT_EQ(c.address.text(), "127.0.0.1:8001");
  EXPECT_TRUE(c.problem.empty());
  s.kiss_host = "station.local";
  s.kiss_port = "8100";
  c = kiss_server(s);
  EXPECT_EQ(c.address.text(), "station.local:8100");
  EXPECT_TRUE(c.problem.empty());
  s.kiss_host = "two words";
  s.kiss_port = "eighty";
  c = kiss_server(s);
  EXPECT_EQ(c.address.text(), "127.0.0.1:8001");
  // Each bad field falls back on its own default, and the two clauses are joined by "; ", host
  // first.
  EXPECT_EQ(c.problem,
            "KISS_HOST \"two words\" is no host name; using 127.0.0.1; "
            "KISS_PORT \"eighty\" is no port number; using 8001");
  // Keys compare without regard to case, as the others do.
  Settings t;
  // apply_settings_text matches keys in any case and drops blanks around "=", while the value
  // keeps its case.
  apply_settings_text(t, "kiss_host = 10.1.2.3\nKiss_Port=8100\ncapture_path = /data/Passes\n");
  EXPECT_EQ(kiss_server(t).address.text(), "10.1.2.3:8100");
  EXPECT_EQ(t.capture_path, "/data/Passes");
}

}  // namespace
}  // namespace k2
