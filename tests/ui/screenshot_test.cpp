// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screenshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <filesystem>

#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/frames.h"
#include "tests/support/qt_text.h"
#include "tests/support/tempdir.h"
#include "tests/support/window_fixture.h"
#include "ui/main_window.h"

namespace k2 {
namespace {

using testing::TempDir;

using testing::q;

// A window with the settings of a test: screenshots go to `image_path`.
struct Shot : testing::ProgramWindow {
  using ProgramWindow::ProgramWindow;
  void load(const std::string& path) { window.load_entries({{path, InputKind::Text}}); }
  void settings(const std::string& image_path, bool screenshot = true) {
    Settings s;
    s.image_path = image_path;
    s.screenshot = screenshot;
    window.apply_settings(s);
  }
};

// A converter that writes the arguments it was given, one a line, and ends
// after a moment with `exit_code`.
std::string fake_converter(const TempDir& dir, int exit_code = 0) {
  const std::string path = dir.write(
      "fake-nconvert", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nsleep 0.2\nexit " +
                           std::to_string(exit_code) + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// The status line once the converter has ended and its result is shown.
QString final_status(Shot& s) {
  (void)QTest::qWaitFor(
      [&] {
        return s.status().endsWith(" converted and saved") ||
               s.status().endsWith(" could not be converted");
      },
      10000);
  return s.status();
}

std::string converter_arguments(const std::string& bitmap) {
  return "-out\npng\n-transpcolor\n240\n240\n240\n-colors\n256\n-quiet\n-D\n--\n" + bitmap + "\n";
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
  s.window.screenshot().set_converter(q(converter));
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
  EXPECT_EQ(s.status(), q(bitmap + " saved"));
  EXPECT_EQ(final_status(s), q(image_path + "pass.png converted and saved"));
  EXPECT_EQ(wait_for(converter + ".args"), converter_arguments(bitmap));
  EXPECT_TRUE(s.dialogs.messages.empty());
}

// The bitmap never replaces a file the program read nor a file of the
// user's: it takes the first free number. An earlier bitmap of its own is
// replaced, and the converter is given the bitmap just written, to delete.
TEST(Screenshot, NeverOverAFileReadNorAnotherFile) {
  struct Case {
    const char* why;
    std::vector<const char*> inputs;  // the batch; the last one names the bitmap
    const char* users_file;           // a file there already, not read
    const char* bitmap;
  };
  const Case cases[] = {
      {"a file of the batch", {"q.bmp", "q.txt"}, nullptr, "q-2.bmp"},
      {"a file of the user's", {"r.txt"}, "r.bmp", "r-2.bmp"},
      {"both", {"s-2.bmp", "s.txt"}, "s.bmp", "s-3.bmp"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Shot s(obc::obcb_profile());
    s.settings(dir.path().string() + "/");
    const std::string converter = fake_converter(dir);
    s.window.screenshot().set_converter(q(converter));
    s.window.show();
    const std::string unit = testing::text_unit(testing::frame(0xBB, 0xA1));
    std::vector<BatchEntry> batch;
    for (const char* name : c.inputs) batch.push_back({dir.write(name, unit), InputKind::Text});
    if (c.users_file) dir.write(c.users_file, "the user's");
    s.window.load_entries(batch);
    for (int shot = 0; shot < 2; ++shot) {  // the second replaces the first bitmap
      s.window.screenshot_button()->click();
      const std::string bitmap = dir.file(c.bitmap);
      EXPECT_EQ(s.status(), q(bitmap + " saved")) << c.why;
      EXPECT_FALSE(QImage(q(bitmap)).isNull()) << c.why;
      EXPECT_EQ(final_status(s), q(bitmap.substr(0, bitmap.size() - 3) + "png converted and saved"))
          << c.why;
      EXPECT_EQ(wait_for(converter + ".args"), converter_arguments(bitmap)) << c.why;
      std::filesystem::remove(converter + ".args");
    }
    for (const char* name : c.inputs) EXPECT_EQ(testing::read_file(dir.file(name)), unit) << name;
    if (c.users_file) {
      EXPECT_EQ(testing::read_file(dir.file(c.users_file)), "the user's");
    }
  }
}

// A FIFO where the bitmap would go is no file to write to: opening it would
// wait for a reader for ever. The bitmap takes the next name.
TEST(Screenshot, BitmapNameThatIsNoRegularFileIsPassedOver) {
  TempDir dir;
  Shot s(obc::obcb_profile());
  s.settings(dir.path().string() + "/");
  s.window.screenshot().set_converter(q(fake_converter(dir)));
  s.window.show();
  s.load(dir.write("pass.txt", ""));
  const std::string fifo = dir.file("pass.bmp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testing::FifoWatch watch(fifo, testing::FifoWatch::WriterWaits);
  s.window.screenshot_button()->click();
  EXPECT_FALSE(watch.blocked());
  EXPECT_EQ(s.status(), q(dir.file("pass-2.bmp") + " saved"));
  EXPECT_FALSE(QImage(q(dir.file("pass-2.bmp"))).isNull());
  final_status(s);
}

// An IMAGE_PATH that makes a name beginning with "-" (relative to the
// working folder): the converter gets the absolute path after "--", so it
// converts the bitmap instead of refusing an unknown option.
TEST(Screenshot, ConverterGetsAnAbsolutePath) {
  TempDir dir;
  const QString old_dir = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(q(dir.path().string())));
  Shot s(obc::obcb_profile());
  s.settings("-shot-");
  s.window.screenshot().set_converter(K2_NCONVERT);
  s.window.show();
  s.load(dir.write("pass.txt", testing::text_unit(testing::frame(0xBB, 0xA1))));
  s.window.screenshot_button()->click();
  const QString status = final_status(s);
  QDir::setCurrent(old_dir);
  EXPECT_EQ(status, q(dir.file("-shot-pass.png") + " converted and saved"));
  EXPECT_FALSE(QImage(q(dir.file("-shot-pass.png"))).isNull());
  EXPECT_FALSE(std::filesystem::exists(dir.file("-shot-pass.bmp")));
}

// The converter is started with texts, which cannot carry a byte that is no
// UTF-8: the bitmap of a Latin-1 "passé.txt" is named in UTF-8, so that the
// converter finds it.
TEST(Screenshot, InputNameThatIsNoUtf8) {
  TempDir dir;
  Shot s(obc::obcb_profile());
  s.settings(dir.path().string() + "/");
  s.window.screenshot().set_converter(K2_NCONVERT);
  s.window.show();
  s.load(dir.write("pass\xE9.txt", testing::text_unit(testing::frame(0xBB, 0xA1))));
  s.window.screenshot_button()->click();
  EXPECT_EQ(final_status(s), q(dir.file("pass\xC3\xA9.png")) + " converted and saved");
  EXPECT_FALSE(QImage(q(dir.file("pass\xC3\xA9.png"))).isNull());
}

// The status line names the PNG only once the converter has ended well; a
// converter that fails is reported, and its bitmap stays.
TEST(Screenshot, ConverterResultIsReportedWhenItEnds) {
  for (const int exit_code : {0, 1}) {
    TempDir dir;
    Shot s(obc::obcb_profile());
    s.settings(dir.path().string() + "/");
    s.window.screenshot().set_converter(q(fake_converter(dir, exit_code)));
    s.window.show();
    s.load(dir.write("pass.txt", ""));
    s.window.screenshot_button()->click();
    const std::string bitmap = dir.file("pass.bmp");
    EXPECT_EQ(s.status(), q(bitmap + " saved")) << exit_code;
    EXPECT_EQ(final_status(s), exit_code == 0 ? q(dir.file("pass.png") + " converted and saved")
                                              : q(bitmap + " saved, but could not be converted"));
    EXPECT_TRUE(std::filesystem::exists(bitmap));
    EXPECT_TRUE(s.dialogs.messages.empty());
  }
}

TEST(Screenshot, ConverterMissing) {
  TempDir dir;
  Shot s(com_b::profile());
  s.settings(dir.path().string() + "/");
  s.window.screenshot().set_converter(q(dir.file("no-such-converter")));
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
