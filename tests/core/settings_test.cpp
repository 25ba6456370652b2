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

}  // namespace
}  // namespace k2
