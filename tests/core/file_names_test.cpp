// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_names.h"

#include <gtest/gtest.h>

namespace k2 {
namespace {

// The cases show output_name cutting the last path component at its first dot after the first
// character, so "pass.2016.txt" becomes "pass.csv" and ".hidden.txt" becomes ".hidden.csv"; dots
// in folder names are kept, and a name with no such dot keeps all of its text with the extension
// added.
TEST(OutputName, CutsTheFileNameAtItsFirstDot) {
  struct Case {
    const char* path;
    // Only this character ends the folder part; the other kind of slash stays an ordinary
    // character of the name, as the last two cases show.
    char separator;
    const char* csv;
  };
  const Case cases[] = {
      {"C:\\data\\pass.txt", '\\', "C:\\data\\pass.csv"},
      {"C:\\old.data\\pass.txt", '\\', "C:\\old.data\\pass.csv"},
      {"/home/jo.doe/pass.txt", '/', "/home/jo.doe/pass.csv"},
      {"/home/jo/pass.2016.txt", '/', "/home/jo/pass.csv"},
      {"/home/jo/pass", '/', "/home/jo/pass.csv"},
      {"/home/jo/.hidden.txt", '/', "/home/jo/.hidden.csv"},
      {"/home/jo/.hidden", '/', "/home/jo/.hidden.csv"},
      {"pass.kss", '/', "pass.csv"},
      {"a\\b.c/d", '/', "a\\b.c/d.csv"},  // "\" is no separator on Linux
      {"C:/mixed\\dir.x/f.txt", '\\', "C:/mixed\\dir.x/f.csv"},
  };
  // The input path is streamed with each failure so the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(output_name(c.path, ".csv", c.separator), c.csv) << c.path;
}

// The cases show screenshot_name putting the prefix straight before the file name with no
// separator added, so "D:\\SHOTS" gives "D:\\SHOTSa.bmp", and dropping forward slashes from the
// prefix when the separator is '\\'. A lowercase ".txt" in the name becomes ".bmp", while any
// other extension, even an uppercase ".TXT", is kept with ".bmp" added. An empty input gives an
// empty name.
TEST(ScreenshotName, BothSeparatorStyles) {
  struct Case {
    const char* input;
    const char* prefix;
    char separator;
    const char* bitmap;
  };
  const Case cases[] = {
      {"E:\\Passes\\2016-09-30.txt", "C:\\Decoder\\", '\\', "C:\\Decoder\\2016-09-30.bmp"},
      {"E:\\x\\a.txt", "D:\\SHOTS", '\\', "D:\\SHOTSa.bmp"},
      {"E:\\x\\a.txt", "C:/SHOTS/", '\\', "C:SHOTSa.bmp"},  // slashes removed on Windows
      {"E:\\Passes\\orbit.txt.txt", "C:\\D\\", '\\', "C:\\D\\orbit.bmp.bmp"},
      {"E:\\Passes\\PASS.TXT", "C:\\D\\", '\\', "C:\\D\\PASS.TXT.bmp"},  // never the input file
      {"/data/passes/pass.txt", "/data/txtlogs/", '/', "/data/txtlogs/pass.bmp"},  // prefix kept
      {"/data/passes/pass.kss", "/home/jo/", '/', "/home/jo/pass.kss.bmp"},
      {"/data/passes/PASS.TXT", "/home/jo/", '/', "/home/jo/PASS.TXT.bmp"},
      {"/data/a/b.txt", "", '/', "b.bmp"},
      {"pass.txt", "/x/", '/', "/x/pass.bmp"},
      {"", "/x/", '/', ""},  // no input file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screenshot_name(c.input, c.prefix, c.separator), c.bitmap) << c.input;
  }
}

// png_name swaps the last extension of the last component for ".png", or adds ".png" when that
// component has none; dots and "bmp" in folder names are left alone.
TEST(ScreenshotName, PngBesideTheBitmap) {
  EXPECT_EQ(png_name("/x/pass.bmp"), "/x/pass.png");
  EXPECT_EQ(png_name("/x/orbit.bmp.bmp"), "/x/orbit.bmp.png");
  EXPECT_EQ(png_name("/bmp/pass.kss.bmp"), "/bmp/pass.kss.png");
  // The converter replaces whatever extension the name has.
  EXPECT_EQ(png_name("/x/mybmp.dat"), "/x/mybmp.png");
  EXPECT_EQ(png_name("/x.y/shot"), "/x.y/shot.png");
}

}  // namespace
}  // namespace k2
