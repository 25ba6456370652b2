#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <filesystem>

#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/frames.h"
#include "tests/support/tempdir.h"
#include "tests/ui/fake_dialogs.h"
#include "ui/main_window.h"

namespace k2 {
namespace {

using testing::FakeDialogs;
using testing::TempDir;

struct Shot {
  explicit Shot(const TelemetryProfile& p) : session(p), window(session, dialogs) {}
  Session session;
  FakeDialogs dialogs;
  ui::MainWindow window;
  QString status() { return window.findChild<QLineEdit*>("Text4")->text(); }
  void load(const std::string& path) { window.load_entries({{path, InputKind::Text}}); }
  void settings(const std::string& image_path, bool screenshot = true) {
    Settings s;
    s.image_path = image_path;
    s.screenshot = screenshot;
    window.apply_settings(s);
  }
};

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// A converter that writes the arguments it was given, one a line.
std::string fake_converter(const TempDir& dir) {
  const std::string path =
      dir.write("fake-nconvert", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::string wait_for(const std::string& path) {
  QElapsedTimer t;
  t.start();
  while (!std::filesystem::exists(path) && t.elapsed() < 10000) QThread::msleep(20);
  QThread::msleep(50);
  return testing::read_file(path);
}

TEST(Screenshot, SavesTheClientAreaAndStartsTheConverter) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("shots $x y"));
  const std::string image_path = dir.file("shots $x y") + "/";
  Shot s(obc::obcb_profile());
  s.settings(image_path);
  const std::string converter = fake_converter(dir);
  s.window.set_converter(q(converter));
  s.window.show();
  s.load(dir.write("pass.txt", testing::text_unit(testing::frame(0xBB, 0xA1))));
  s.window.screenshot_button()->click();

  const std::string bitmap = image_path + "pass.bmp";
  QImage image(q(bitmap));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), s.window.client()->size());
  EXPECT_EQ(image.size(), QSize(701, 721));
  // The window's background where "S" and "B" stood: they were hidden.
  const QRect button = s.window.screenshot_button()->geometry();
  EXPECT_EQ(image.pixelColor(button.center()), QColor(240, 240, 240));
  EXPECT_TRUE(s.window.screenshot_button()->isVisible());
  EXPECT_TRUE(s.window.bar_box()->isVisible());
  EXPECT_EQ(s.status(), q(image_path + "pass.png converted and saved"));
  const std::string args = wait_for(converter + ".args");
  EXPECT_EQ(args,
            "-out\npng\n-transpcolor\n240\n240\n240\n-colors\n256\n-quiet\n-D\n" + bitmap + "\n");
  EXPECT_TRUE(s.dialogs.messages.empty());
}

TEST(Screenshot, ConverterMissing) {
  TempDir dir;
  Shot s(com_b::profile());
  s.settings(dir.path().string() + "/");
  s.window.set_converter(q(dir.file("no-such-converter")));
  s.load(dir.write("pass.kss", ""));
  s.window.screenshot_button()->click();
  ASSERT_EQ(s.dialogs.messages.size(), 1u);
  EXPECT_EQ(s.dialogs.messages[0].text, "nconvert.exe not found");
  EXPECT_EQ(s.dialogs.messages[0].title, "Error");
  EXPECT_TRUE(s.dialogs.messages[0].icon);
  // The capture of a KISS file is named so that it never replaces the input.
  EXPECT_EQ(s.status(), q(dir.file("pass.kss.bmp") + " saved"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("pass.kss.bmp")));
  EXPECT_EQ(testing::read_file(dir.file("pass.kss")), "");
}

TEST(Screenshot, FolderThatCannotBeWritten) {
  TempDir dir;
  Shot s(obc::obcb_profile());
  s.settings(dir.file("missing/folder") + "/");
  s.load(dir.write("a.txt", ""));
  s.window.show();
  s.window.screenshot_button()->click();
  EXPECT_EQ(s.status(), q(dir.file("missing/folder/a.bmp") + " could not be saved"));
  EXPECT_TRUE(s.window.screenshot_button()->isVisible());
  EXPECT_TRUE(s.window.bar_box()->isVisible());
  EXPECT_TRUE(s.dialogs.messages.empty());
}

TEST(Screenshot, NoInputFileAndHiddenButton) {
  Shot s(obc::obcb_profile());
  s.settings("/tmp/");
  s.window.take_screenshot();
  EXPECT_EQ(s.status(), "no input file");
  s.window.show();
  EXPECT_TRUE(s.window.screenshot_button()->isVisible());
  s.settings("/tmp/", false);
  EXPECT_FALSE(s.window.screenshot_button()->isVisible());
}

}  // namespace
}  // namespace k2
