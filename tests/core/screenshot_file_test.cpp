// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/screenshot_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace k2 {
namespace {

using testing::read_file;
using testing::TempDir;

TEST(ScreenshotFile, NumberedNames) {
  EXPECT_EQ(numbered_name("/x/pass.bmp", 2), "/x/pass-2.bmp");
  // The number goes before the last extension of the final name only: "orbit.bmp.bmp" keeps its
  // first ".bmp", and the dot in "/x.y" is not taken as an extension.
  EXPECT_EQ(numbered_name("/x/orbit.bmp.bmp", 13), "/x/orbit.bmp-13.bmp");
  EXPECT_EQ(numbered_name("/x.y/shot", 2), "/x.y/shot-2");
  EXPECT_EQ(numbered_name("pass.bmp", 3), "pass-3.bmp");
}

// The bitmap goes where the name rule puts it only when nothing is there or
// an earlier bitmap of the program is; else under the first free number.
// What was there is never touched.
TEST(ScreenshotFile, NeverOverAFileReadNorAnotherFile) {
  namespace fs = std::filesystem;
  // Kinds of entry a name can hold before the save; the two Own kinds are bitmaps the program
  // wrote earlier.
  enum What { Nothing, InputFile, OtherFile, OwnBitmap, OwnBitmapReadSince, Fifo, DanglingLink };
  struct Case {
    const char* why;
    What at_wanted;
    What at_2;
    bool png_is_input;  // "q.png", which the converter would write, was read
    const char* written;
  };
  const Case cases[] = {
      {"a free name", Nothing, Nothing, false, "q.bmp"},
      {"a file the program read", InputFile, Nothing, false, "q-2.bmp"},
      {"a file of the user's", OtherFile, Nothing, false, "q-2.bmp"},
      {"both taken", OtherFile, InputFile, false, "q-3.bmp"},
      {"an earlier bitmap", OwnBitmap, Nothing, false, "q.bmp"},
      {"an earlier bitmap read since", OwnBitmapReadSince, Nothing, false, "q-2.bmp"},
      {"a FIFO", Fifo, Nothing, false, "q-2.bmp"},
      {"a link to nowhere", DanglingLink, Nothing, false, "q-2.bmp"},
      {"the PNG would replace an input", Nothing, Nothing, true, "q-2.bmp"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<FileId> read, own;
    // Creates the entry. Regular files hold "kept" and are recorded by FileId in read (files the
    // program read) and in own (its earlier bitmaps), so the save tells them apart by identity,
    // not by name.
    auto place = [&](What what, const std::string& name) {
      const std::string path = dir.file(name);
      switch (what) {
        case Nothing:
          break;
        case InputFile:
        case OtherFile:
        case OwnBitmap:
        case OwnBitmapReadSince:
          dir.write(name, "kept");
          if (what == InputFile || what == OwnBitmapReadSince) read.push_back(*file_id(path));
          if (what == OwnBitmap || what == OwnBitmapReadSince) own.push_back(*file_id(path));
          break;
        case Fifo:
          ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
          break;
        case DanglingLink:
          // The link points to a file that never exists; the check after the save shows nothing
          // was written through it.
          fs::create_symlink(dir.file("nowhere.bmp"), path);
          break;
      }
    };
    place(c.at_wanted, "q.bmp");
    place(c.at_2, "q-2.bmp");
    // q.bmp is free in this case, yet the save must move to q-2.bmp because q.png is among the
    // files read.
    if (c.png_is_input) read.push_back(*file_id(dir.write("q.png", "input")));

    // own is taken as a modifiable list: the save appends the written file's id, and the check
    // below finds that id at its back.
    const std::optional<std::string> written =
        save_screenshot_bitmap(dir.file("q.bmp"), "BM picture", read, own);
    ASSERT_TRUE(written) << c.why;
    EXPECT_EQ(*written, dir.file(c.written)) << c.why;
    EXPECT_EQ(read_file(*written), "BM picture") << c.why;
    EXPECT_TRUE(own.size() >= 1 && own.back() == *file_id(*written)) << c.why;
    // Whatever stands at the other name is left as it was. Only regular files are read back, since
    // reading a FIFO would wait.
    for (const char* name : {"q.bmp", "q-2.bmp"}) {
      if (dir.file(name) == *written) continue;
      const fs::file_status st = fs::symlink_status(dir.file(name));
      if (fs::is_regular_file(st)) {
        EXPECT_EQ(read_file(dir.file(name)), "kept") << c.why;
      }
    }
    EXPECT_FALSE(fs::exists(dir.file("nowhere.bmp"))) << c.why;
    if (c.png_is_input) {
      EXPECT_EQ(read_file(dir.file("q.png")), "input");
    }
  }
}

TEST(ScreenshotFile, FolderThatCannotBeWritten) {
  TempDir dir;
  std::vector<FileId> own;
  // A folder that does not exist cannot be written: no path comes back and own gains nothing.
  EXPECT_FALSE(save_screenshot_bitmap(dir.file("missing/q.bmp"), "BM", {}, own));
  EXPECT_TRUE(own.empty());
}

}  // namespace
}  // namespace k2
