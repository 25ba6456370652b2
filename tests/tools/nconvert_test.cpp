// SPDX-License-Identifier: GPL-3.0-or-later
// The screenshot converter, run as a process on pictures in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <limits>
#include <optional>

#include "tests/support/process.h"

namespace {

// A process result with both output streams turned into Qt strings for the checks below.
struct Result {
  int exit_code = -1;
  QString out;
  QString err;
};

// Runs the converter named by NCONVERT_PATH with no display and decodes its output in the local
// 8-bit encoding.
Result nconvert(const QStringList& args) {
  const k2::testing::ProcessResult r = k2::testing::run_without_display(NCONVERT_PATH, args);
  return {r.exit_code, QString::fromLocal8Bit(r.out.data(), static_cast<qsizetype>(r.out.size())),
          QString::fromLocal8Bit(r.err.data(), static_cast<qsizetype>(r.err.size()))};
}

// Opaque light grey (alpha 0xff). The tests name it to the converter as -transpcolor 240 240 240.
constexpr QRgb kBackground = 0xfff0f0f0;  // 240, 240, 240

// Paints a w by h rectangle whose top left corner is (x0, y0). Nothing is clipped, so callers keep
// it inside the image.
void fill(QImage& image, int x0, int y0, int w, int h, QRgb colour) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) image.setPixel(x, y, colour);
  }
}

// A 200x100 window-like picture on the light grey background: coloured shapes, colours one
// step away from the background, and a gradient band. With shades == 1 the band has 200 colours
// (212 in all); with shades == 10 it has 2000, each twice.
QImage picture(int shades) {
  // RGB32 makes every source pixel opaque, so any transparency in the output comes from the
  // converter.
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(kBackground);
  fill(image, 10, 10, 40, 30, qRgb(200, 30, 30));
  fill(image, 60, 10, 30, 30, qRgb(20, 40, 200));
  fill(image, 100, 10, 20, 30, qRgb(20, 20, 20));
  fill(image, 130, 10, 30, 30, qRgb(255, 255, 255));
  fill(image, 170, 10, 20, 30, qRgb(0, 0, 0));
  for (int y = 45; y < 65; ++y) {  // a disc
    for (int x = 10; x < 30; ++x) {
      // A disc of radius 9 around (20, 55): a pixel is painted when its squared distance is 81 or
      // less.
      if ((x - 20) * (x - 20) + (y - 55) * (y - 55) <= 81) image.setPixel(x, y, qRgb(30, 160, 60));
    }
  }
  // 100 pixels, so a reducing converter should keep this colour even though it is only 1 away from
  // the background.
  fill(image, 40, 45, 10, 10, qRgb(239, 240, 240));  // frequent, next to the background
  // Four single pixels, each at distance 1 from the background. Together with the background, the
  // five shapes, the disc and the frequent colour they make the 12 colours outside the band.
  image.setPixel(60, 50, qRgb(241, 241, 241));       // rare, next to the background
  image.setPixel(62, 50, qRgb(240, 240, 239));
  image.setPixel(64, 50, qRgb(240, 240, 241));
  image.setPixel(66, 50, qRgb(240, 241, 240));
  for (int y = 70; y < 90; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Red runs 0..255 over the 200 columns in distinct steps, since 255/199 > 1. With shades 1
      // green is always 0. With shades 10 it takes 10 values, each on 2 of the 20 rows. Blue 128
      // keeps the band apart from the shapes.
      image.setPixel(x, y, qRgb(x * 255 / 199, (y - 70) % shades * 25, 128));
    }
  }
  return image;
}

qsizetype distinct_colours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  return colours.size();
}

// Squared RGB distance, alpha ignored. For example (240,240,240) against (239,240,240) gives 1.
int distance(QRgb a, QRgb b) {
  const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return dr * dr + dg * dg + db * db;
}

QString write_bmp(const QTemporaryDir& dir, const QString& name, const QImage& image) {
  const QString path = dir.filePath(name);
  // EXPECT rather than ASSERT: a failed save is reported, but the path is still returned.
  EXPECT_TRUE(image.save(path, "BMP")) << path.toStdString();
  return path;
}

void write_text(const QString& path, const QByteArray& content) {
  QFile f(path);
  // An ASSERT here returns only from this helper; the calling test goes on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(content);
}

// Palette output, with and without a transparent colour, with and without reduction.
struct PaletteCase {
  const char* name;
  int shades;                       // see picture()
  int colours;                      // -colors N
  std::optional<QRgb> transparent;  // -transpcolor R G B
  bool exact;                       // the picture fits the palette
};

TEST(Nconvert, WritesAPalettePngAndDeletesTheBmp) {
  const PaletteCase cases[] = {
      {"few colours", 1, 256, kBackground, true},
      {"few colours, no transparency", 1, 256, std::nullopt, true},
      {"many colours", 10, 256, kBackground, false},
      {"many colours, no transparency", 10, 256, std::nullopt, false},
      {"many colours, a rare one transparent", 10, 256, qRgb(241, 241, 241), false},
      {"few colours, 16 entries", 1, 16, kBackground, false},
      {"few colours, 2 entries", 1, 2, kBackground, false},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QImage source = picture(c.shades);
    // Checks the case's `exact` against the picture. 212 colours fit 256; 212 + 1800 do not; 212
    // exceed 16 and 2.
    ASSERT_EQ(distinct_colours(source) <= c.colours, c.exact);
    const QString bmp = write_bmp(dir, "x.bmp", source);
    QStringList args{"-out", "png"};
    if (c.transparent) {
      args << "-transpcolor" << QString::number(qRed(*c.transparent))
           << QString::number(qGreen(*c.transparent)) << QString::number(qBlue(*c.transparent));
    }
    args << "-colors" << QString::number(c.colours) << "-quiet"
         << "-D" << bmp;
    const Result r = nconvert(args);
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty() && r.err.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bmp));

    const QImage png(dir.filePath("x.png"));
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(png.size(), source.size());
    EXPECT_EQ(png.format(), QImage::Format_Indexed8);
    EXPECT_GE(png.colorCount(), 1);
    EXPECT_LE(png.colorCount(), c.colours);
    const QList<QRgb> palette = png.colorTable();

    QHash<QRgb, int> nearest;  // source colour -> smallest distance to an opaque entry
    // Every fully transparent entry must carry the requested colour. Only RGB is compared, since
    // alpha differs.
    for (const QRgb entry : palette) {
      if (qAlpha(entry) == 0) {
        EXPECT_TRUE(c.transparent);
        EXPECT_EQ(entry & 0xffffff, *c.transparent & 0xffffff);
      }
    }
    for (int y = 0; y < source.height(); ++y) {
      for (int x = 0; x < source.width(); ++x) {
        const QRgb in = source.pixel(x, y);
        const QRgb out = png.pixel(x, y);
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        // An empty optional never equals a colour, so without -transpcolor no pixel takes this
        // branch.
        if (in == c.transparent) {
          ASSERT_EQ(qAlpha(out), 0);
          continue;
        }
        ASSERT_EQ(qAlpha(out), 255);
        if (c.exact) {
          // When the picture fits the palette, each pixel must keep its colour exactly.
          ASSERT_EQ(qRgb(qRed(out), qGreen(out), qBlue(out)), in);
          continue;
        }
        // Otherwise each pixel must map to an opaque entry at the smallest distance. Distances are
        // compared, not entries, so ties between equally near entries pass. The minimum is
        // computed once per source colour.
        if (!nearest.contains(in)) {
          int best = std::numeric_limits<int>::max();
          for (const QRgb entry : palette) {
            if (qAlpha(entry) == 255) best = std::min(best, distance(in, entry));
          }
          nearest.insert(in, best);
        }
        ASSERT_EQ(distance(in, out), nearest.value(in));
      }
    }
    // The blue rectangle and the four rare colours are left out of this check; only these must
    // survive reduction to 256.
    if (c.colours == 256) {  // the frequent colours are all kept
      for (const QRgb colour : {qRgb(200, 30, 30), qRgb(20, 20, 20), qRgb(30, 160, 60),
                                qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(239, 240, 240)}) {
        EXPECT_TRUE(palette.contains(colour)) << std::hex << colour;
      }
    }
  }
}

// Without -colors the output keeps full colour with alpha. Without -quiet stdout names the written
// file. Without -D the BMP stays.
TEST(Nconvert, WithoutColorsWritesArgbWithTheExactColours) {
  for (const int shades : {1, 10}) {
    QTemporaryDir dir;
    const QImage source = picture(shades);
    const QString bmp = write_bmp(dir, "x.bmp", source);
    const Result r = nconvert({"-out", "png", "-transpcolor", "240", "240", "240", bmp});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_TRUE(r.out.contains("x.png")) << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(bmp));  // no -D
    const QImage png(dir.filePath("x.png"));
    ASSERT_EQ(png.size(), source.size());
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_NE(png.format(), QImage::Format_Indexed8);
    for (int y = 0; y < source.height(); ++y) {
      for (int x = 0; x < source.width(); ++x) {
        const QRgb in = source.pixel(x, y);
        const QRgb out = png.pixel(x, y);
        // Alpha is 0 exactly where the source has the background colour, and 255 everywhere else.
        ASSERT_EQ(qAlpha(out), in == kBackground ? 0 : 255) << x << "," << y;
        ASSERT_EQ(out & 0xffffff, in & 0xffffff) << x << "," << y;
      }
    }
  }
}

// No -out is given, so PNG is the default. Only the last extension is replaced, whatever its case.
// A dot in a folder name ("v1.2") is not taken as an extension. A file already at the target is
// written over.
TEST(Nconvert, PngBesideTheSourceWithTheExtensionReplaced) {
  struct NameCase {
    const char* source;
    const char* target;
  };
  const NameCase cases[] = {
      {"x.bmp", "x.png"},
      {"a.b.bmp", "a.b.png"},
      {"noext", "noext.png"},
      {"UPPER.BMP", "UPPER.png"},
      {"v1.2/shot", "v1.2/shot.png"},
      {"sub dir/s.bmp", "sub dir/s.png"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.source);
    QTemporaryDir dir;
    // Makes the subfolder for the cases whose name contains one.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(c.source)).path()));
    const QString source = write_bmp(dir, c.source, picture(1));
    write_text(dir.filePath(c.target), "an older file in the way");
    const Result r = nconvert({"-quiet", "-D", source});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(QImage(dir.filePath(c.target)).size(), QSize(200, 100));
  }
}

// A PNG source (with an alpha channel of its own) is read like a BMP; its PNG is itself, so -D
// keeps it.
TEST(Nconvert, APngSourceIsConvertedInPlaceAndNotDeleted) {
  QTemporaryDir dir;
  // A half-transparent red rectangle and a fully transparent blue one test how alpha already in
  // the source is treated.
  QImage source = picture(1).convertToFormat(QImage::Format_ARGB32);
  fill(source, 10, 10, 40, 30, qRgba(200, 30, 30, 128));
  fill(source, 60, 10, 30, 30, qRgba(20, 40, 200, 0));
  const QString png = dir.filePath("shot.png");
  ASSERT_TRUE(source.save(png, "PNG"));
  const Result r = nconvert({"-transpcolor", "240", "240", "240", "-colors", "256", "-D", png});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  const QImage out(png);
  ASSERT_FALSE(out.isNull());
  EXPECT_EQ(out.format(), QImage::Format_Indexed8);
  // The background pixel at (0, 0) becomes the transparent entry.
  EXPECT_EQ(out.pixel(0, 0), qRgba(240, 240, 240, 0));
  EXPECT_EQ(out.pixel(20, 20), qRgb(200, 30, 30));  // -transpcolor makes every other pixel opaque
  // The blue rectangle had alpha 0 in the source and still comes out opaque.
  EXPECT_EQ(out.pixel(70, 20), qRgb(20, 40, 200));
}

TEST(Nconvert, PathsWithBlanksAndShellCharacters) {
  QTemporaryDir dir;
  // Blanks, $, backticks, ;, &, quotes and * in folder and file names must survive into the output
  // path unchanged.
  const QString folder = dir.filePath("my shots $HOME `id`; & 'q' \"d\"");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString bmp = folder + "/shot 1 $x*.bmp";
  ASSERT_TRUE(picture(1).save(bmp, "BMP"));
  const Result r = nconvert(
      {"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256", "-quiet", "-D", bmp});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(bmp));
  EXPECT_EQ(QImage(folder + "/shot 1 $x*.png").format(), QImage::Format_Indexed8);
}

// "--" ends the options: every argument after it is a file, one that begins
// with "-" too, and "--" itself is no file.
TEST(Nconvert, DoubleDashEndsTheOptions) {
  QTemporaryDir dir;
  const QString dashed = write_bmp(dir, "-shot-pass.bmp", picture(1));
  // A file literally named "-D", which only "--" lets through as a file.
  const QString options = write_bmp(dir, "-D", picture(1));
  const Result r = nconvert({"-out", "png", "-quiet", "-D", "--", dashed, options});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dashed));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("-shot-pass.png")));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("-D.png")));
  // "--" with nothing after it leaves no file, which is a usage error (exit 2).
  const Result none = nconvert({"-D", "--"});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_TRUE(none.err.contains("no input file")) << none.err.toStdString();
}

TEST(Nconvert, SeveralFilesInOneCall) {
  QTemporaryDir dir;
  // The format name is accepted in upper case too.
  QStringList args{"-out", "PNG", "-colors", "256", "-quiet", "-D"};
  const QStringList names{"a.bmp", "b.bmp", "c.bmp"};
  for (const QString& name : names) args << write_bmp(dir, name, picture(1));
  const Result r = nconvert(args);
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  for (const QString& name : names) {
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    const QImage png(dir.filePath(QString(name).replace(".bmp", ".png")));
    EXPECT_EQ(png.format(), QImage::Format_Indexed8) << name.toStdString();
    // Without -transpcolor the background stays opaque and unchanged.
    EXPECT_EQ(png.pixel(0, 0), kBackground);  // no -transpcolor: opaque
  }
}

// Three failure kinds: a file that is no picture, a missing file, and an output blocked by a
// folder. Each is reported by name, exit is 1, failed sources stay, and good files before and
// after are still converted and deleted.
TEST(Nconvert, AFailedFileIsKeptAndTheOthersAreStillConverted) {
  QTemporaryDir dir;
  const QString good1 = write_bmp(dir, "a.bmp", picture(1));
  const QString bad = dir.filePath("y.bmp");
  write_text(bad, "not a picture\n");
  const QString missing = dir.filePath("gone.bmp");
  const QString blocked = write_bmp(dir, "z.bmp", picture(1));
  ASSERT_TRUE(QDir(dir.path()).mkdir("z.png"));  // the PNG cannot be written over a folder
  const QString good2 = write_bmp(dir, "b.bmp", picture(1));

  const Result r = nconvert({"-colors", "256", "-D", good1, bad, missing, blocked, good2});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.err.contains("y.bmp")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("gone.bmp")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("z.png")) << r.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(bad));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("y.png")));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone.png")));
  EXPECT_TRUE(QFileInfo::exists(blocked));
  EXPECT_TRUE(QFileInfo(dir.filePath("z.png")).isDir());
  EXPECT_FALSE(QFileInfo::exists(good1));
  EXPECT_FALSE(QFileInfo::exists(good2));
  EXPECT_FALSE(QImage(dir.filePath("a.png")).isNull());
  EXPECT_FALSE(QImage(dir.filePath("b.png")).isNull());
  // Nothing else is left in the folder, no half-written file either.
  QStringList left =
      QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  left.sort();
  EXPECT_EQ(left, QStringList({"a.png", "b.png", "y.bmp", "z.bmp", "z.png"}));

  // -quiet hides the error message but not the failure exit code.
  const Result quiet = nconvert({"-quiet", bad});
  EXPECT_EQ(quiet.exit_code, 1);
  EXPECT_TRUE(quiet.out.isEmpty() && quiet.err.isEmpty()) << quiet.err.toStdString();
}

// A usage error exits 2 before any file is touched. Without -quiet, stderr starts with "nconvert:
// "; with -quiet, nothing is printed.
TEST(Nconvert, UsageErrorsChangeNothing) {
  const QStringList cases[] = {
      {"-out", "jpg"},
      {"-out", "png", "-bogus"},
      {"-transpcolor", "256", "0", "0"},
      {"-transpcolor", "-1", "0", "0"},
      {"-transpcolor", "a", "0", "0"},
      {"-transpcolor", "240", "240"},  // the file is taken as the third number
      {"-colors", "1"},
      {"-colors", "257"},
      {"-colors", "many"},
      {"-colors", "256", "-D", "-colors"},
  };
  for (const QStringList& options : cases) {
    SCOPED_TRACE(options.join(' ').toStdString());
    QTemporaryDir dir;
    const QString bmp = write_bmp(dir, "x.bmp", picture(1));
    const Result loud = nconvert(QStringList(options) << "-D" << bmp);
    EXPECT_EQ(loud.exit_code, 2);
    EXPECT_TRUE(loud.out.isEmpty());
    EXPECT_TRUE(loud.err.startsWith("nconvert: ")) << loud.err.toStdString();
    const Result quiet = nconvert(QStringList("-quiet") << options << "-D" << bmp);
    EXPECT_EQ(quiet.exit_code, 2);
    EXPECT_TRUE(quiet.out.isEmpty() && quiet.err.isEmpty()) << quiet.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(bmp));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.png")));
  }
  // No arguments, or options with no file, are usage errors; stderr stays empty only when -quiet
  // is given.
  for (const QStringList& args : {QStringList{}, QStringList{"-D", "-quiet"}, QStringList{"-D"}}) {
    const Result r = nconvert(args);
    EXPECT_EQ(r.exit_code, 2) << args.join(' ').toStdString();
    EXPECT_EQ(r.err.isEmpty(), args.contains("-quiet")) << args.join(' ').toStdString();
  }
}

// --help is no error: exit 0, with the usage on stdout alone.
TEST(Nconvert, HelpPrintsTheUsage) {
  const Result r = nconvert({"--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.startsWith("Usage: nconvert")) << r.out.toStdString();
  EXPECT_TRUE(r.err.isEmpty());
}

}  // namespace
