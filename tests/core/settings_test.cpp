// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

#include <gtest/gtest.h>

#include "tests/support/tempdir.h"

namespace k2 {
namespace {

TEST(Settings, LineRules) {
  struct Case {
    const char* text;
    const char* image_path;
    bool screenshot;
  };
  const Case cases[] = {
      {"", "/opt/k2/", true},
      {"# screenshot settings\r\nIMAGE_PATH = D:\\Shots\\\r\nscreenshot=yes\r\n", "D:\\Shots\\",
       true},
      {"SCREENSHOT=NO", "/opt/k2/", false},
      {"SCREENSHOT=", "/opt/k2/", false},
      {"SCREENSHOT = yes ", "/opt/k2/", true},
      {"SCREENSHOT = Yes\nSCREENSHOT = no\n", "/opt/k2/", false},   // the last line wins
      {"#IMAGE_PATH=D:\\", "/opt/k2/", true},                       // comment
      {" #IMAGE_PATH=D:\\", "/opt/k2/", true},                      // key "#IMAGE_PATH": ignored
      {"IMAGE_PATH /tmp/x/", "/opt/k2/", true},                     // no "=": skipped
      {"image_path = /home/Jo/Shots/\n", "/home/Jo/Shots/", true},  // keeps its case
      {"IMAGE_PATH=", "", true},                                    // empty prefix
      {"IMAGE_PATH = a=b/\n", "a=b/", true},                        // split at the first "="
      {"OTHER=1\nIMAGE_PATH=/x/\nIMAGE_PATH=/y/", "/y/", true},
      {"IMAGE_PATH=/no/newline/at/end/", "/no/newline/at/end/", true},
  };
  for (const Case& c : cases) {
    Settings s;
    s.image_path = "/opt/k2/";
    apply_settings_text(s, c.text);
    EXPECT_EQ(s.image_path, c.image_path) << c.text;
    EXPECT_EQ(s.screenshot, c.screenshot) << c.text;
  }
}

TEST(Settings, LinkKeys) {
  Settings s;
  apply_settings_text(s, "tcp_host = Station.Local\nTCP_PORT= 60062 \n");
  EXPECT_EQ(s.tcp_host, "Station.Local");
  EXPECT_EQ(s.tcp_port, "60062");
}

TEST(Settings, FileMissingOrPresent) {
  testing::TempDir dir;
  Settings missing = read_settings(dir.file("conf.ini"), "/opt/k2/");
  EXPECT_EQ(missing.image_path, "/opt/k2/");
  EXPECT_TRUE(missing.screenshot);
  const std::string path = dir.write("conf.ini", "SCREENSHOT=no\r\nIMAGE_PATH=/tmp/shots/\r\n");
  Settings s = read_settings(path, "/opt/k2/");
  EXPECT_FALSE(s.screenshot);
  EXPECT_EQ(s.image_path, "/tmp/shots/");
  Settings folder = read_settings(dir.path().string(), "/opt/k2/");  // not a file
  EXPECT_EQ(folder.image_path, "/opt/k2/");
}

// Editors on Windows save conf.ini with a UTF-8 byte-order mark; the first
// key is read all the same, and nothing is reported about it.
TEST(Settings, ByteOrderMarkIsSkipped) {
  const std::string bom = "\xEF\xBB\xBF";
  Settings s;
  apply_settings_text(s, bom + "SCREENSHOT=NO\r\nIMAGE_PATH=/x/\r\n");
  EXPECT_FALSE(s.screenshot);
  EXPECT_EQ(s.image_path, "/x/");
  EXPECT_TRUE(s.problems.empty());
  Settings comment;
  apply_settings_text(comment, bom + "# shots\r\nSCREENSHOT=NO\r\n");
  EXPECT_FALSE(comment.screenshot);
  EXPECT_TRUE(comment.problems.empty());
  // Only at the very start: elsewhere the bytes belong to the line.
  Settings later;
  apply_settings_text(later, "IMAGE_PATH=/x/\n" + bom + "SCREENSHOT=NO\n");
  EXPECT_TRUE(later.screenshot);
}

// A key the program does not know and a line it cannot read are kept, each
// with its line number, for one report after start-up.
TEST(Settings, UnknownKeysAndUnreadableLinesAreNamed) {
  Settings s;
  apply_settings_text(s,
                      "# comment\r\nIMAGE_PAHT = /x/\r\n\r\nscreenshot yes\r\n"
                      "SCREENSHOT=YES\r\n #IMAGE_PATH=/y/\r\nImage_Path=/z/\r\n");
  EXPECT_EQ(s.image_path, "/z/");
  const std::vector<SettingsProblem> want = {{2, SettingsProblem::UnknownKey, "IMAGE_PAHT"},
                                             {4, SettingsProblem::NoEquals, ""},
                                             {6, SettingsProblem::UnknownKey, "#IMAGE_PATH"}};
  EXPECT_EQ(s.problems, want);
  EXPECT_EQ(s.problem_lines, 3);
  EXPECT_EQ(settings_problems_text("/etc/k2/conf.ini", s),
            "/etc/k2/conf.ini: line 2: unknown key IMAGE_PAHT; line 4: no \"=\"; "
            "line 6: unknown key #IMAGE_PATH");
  EXPECT_EQ(settings_problems_text("/etc/k2/conf.ini", Settings{}), "");
  // A file of nothing else is named in a few words, not line by line.
  Settings many;
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "junk\n";
  apply_settings_text(many, text);
  EXPECT_EQ(many.problem_lines, 100000);
  EXPECT_EQ(many.problems.size(), Settings::kProblemsKept);
  EXPECT_EQ(settings_problems_text("c.ini", many),
            "c.ini: line 1: no \"=\"; line 2: no \"=\"; line 3: no \"=\"; line 4: no \"=\"; "
            "line 5: no \"=\"; 99995 more");
}

}  // namespace
}  // namespace k2
