// SPDX-License-Identifier: GPL-3.0-or-later
// nconvert: the image converter the decoders start after a screenshot. It turns the BMP a
// window was saved to into a PNG beside it, can make one colour transparent, can reduce the
// colours to a palette, and can delete the BMP once the PNG is written.
//
//   nconvert [-out png] [-transpcolor R G B] [-colors N] [-quiet] [-D] [--] FILE...
//
// Options come before the files; every argument from the first file on is a file, and so is
// every argument after "--" (a file whose name begins with "-").
// Exit status: 0 done, 1 a file could not be converted (the others still are), 2 usage error.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QList>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

const char kSynopsis[] =
    "Usage: nconvert [-out png] [-transpcolor R G B] [-colors N] [-quiet] [-D] [--] FILE...\n";
const char kDetails[] =
    "Writes each FILE as a PNG beside it, with its extension replaced by .png.\n"
    "  -out png            output format (PNG is the only one)\n"
    "  -transpcolor R G B  pixels of exactly this colour (0..255 each) become transparent\n"
    "  -colors N           write a palette PNG of at most N colours (2..256)\n"
    "  -quiet              print nothing\n"
    "  -D                  delete each FILE once its PNG has been written\n"
    "  --                  end of the options: every argument after it is a FILE\n";

struct Options {
  std::optional<QRgb> transparent;  // the RGB that becomes transparent, alpha bits clear
  int colours = 0;                  // 0: a 32-bit ARGB PNG
  bool quiet = false;
  bool delete_source = false;
  bool help = false;
  QStringList files;
};

bool to_int(const QString& text, int lo, int hi, int& value) {
  bool ok = false;
  value = text.toInt(&ok, 10);
  return ok && value >= lo && value <= hi;
}

// Fills `o` from the arguments (without the program name); returns an error message or "".
QString parse(const QStringList& args, Options& o) {
  qsizetype i = 0;
  auto next = [&](int count, QStringList& values) {
    if (i + count >= args.size()) return false;
    values = args.mid(i + 1, count);
    i += count;
    return true;
  };
  for (; i < args.size() && o.files.isEmpty(); ++i) {
    const QString& a = args[i];
    QStringList v;
    if (a == "--") {
      o.files = args.mid(i + 1);
      break;
    } else if (a == "--help") {
      o.help = true;
      return {};
    } else if (a == "-quiet") {
      o.quiet = true;
    } else if (a == "-D") {
      o.delete_source = true;
    } else if (a == "-out") {
      if (!next(1, v)) return "-out needs a format";
      if (v[0].compare("png", Qt::CaseInsensitive) != 0) return "unsupported output format " + v[0];
    } else if (a == "-transpcolor") {
      if (!next(3, v)) return "-transpcolor needs three numbers R G B";
      int r = 0, g = 0, b = 0;
      if (!to_int(v[0], 0, 255, r) || !to_int(v[1], 0, 255, g) || !to_int(v[2], 0, 255, b)) {
        return "-transpcolor needs three numbers from 0 to 255, not " + v.join(' ');
      }
      o.transparent = qRgba(r, g, b, 0);
    } else if (a == "-colors") {
      if (!next(1, v)) return "-colors needs a number";
      if (!to_int(v[0], 2, 256, o.colours)) return "-colors needs a number 2..256, not " + v[0];
    } else if (a.startsWith('-') && a.size() > 1) {
      return "unknown option " + a;
    } else {
      o.files = args.mid(i);
    }
  }
  if (o.files.isEmpty()) return "no input file";
  return {};
}

// The picture as non-premultiplied ARGB; with a transparent colour, pixels of that colour get
// alpha 0 and all others alpha 255.
QImage to_argb(QImage image, std::optional<QRgb> transparent) {
  image.convertTo(QImage::Format_ARGB32);
  if (!transparent) return image;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb rgb = line[x] & 0x00ffffffu;
      line[x] = rgb == *transparent ? rgb : rgb | 0xff000000u;
    }
  }
  return image;
}

int distance(QRgb a, QRgb b) {
  const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  const int da = qAlpha(a) - qAlpha(b);
  return dr * dr + dg * dg + db * db + da * da;
}

// A palette image of at most `max_colours` entries. If the picture has no more distinct colours,
// they are kept exactly; otherwise the most frequent ones are kept (the transparent colour
// always) and every other colour goes to its nearest kept colour, never the transparent one.
QImage to_indexed(const QImage& argb, int max_colours, std::optional<QRgb> transparent) {
  QHash<QRgb, qsizetype> counts;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) ++counts[line[x]];
  }
  std::vector<std::pair<QRgb, qsizetype>> by_count(counts.keyValueBegin(), counts.keyValueEnd());
  std::sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  const bool has_transparent = transparent && counts.contains(*transparent);

  QList<QRgb> palette;
  QHash<QRgb, int> index;  // colour -> palette entry, filled in for every colour met
  auto add = [&](QRgb c) {
    index.insert(c, static_cast<int>(palette.size()));
    palette.append(c);
  };
  if (has_transparent) add(*transparent);
  for (const auto& [colour, count] : by_count) {
    if (palette.size() == max_colours) break;
    if (!index.contains(colour)) add(colour);
  }
  const int first_opaque = has_transparent ? 1 : 0;
  for (const auto& [colour, count] : by_count) {
    if (index.contains(colour)) continue;
    int best = first_opaque;
    int best_distance = distance(colour, palette[best]);
    for (int k = best + 1; k < palette.size(); ++k) {
      if (const int d = distance(colour, palette[k]); d < best_distance) {
        best = k;
        best_distance = d;
      }
    }
    index.insert(colour, best);
  }

  QImage out(argb.size(), QImage::Format_Indexed8);
  out.setColorTable(palette);
  out.setDotsPerMeterX(argb.dotsPerMeterX());
  out.setDotsPerMeterY(argb.dotsPerMeterY());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uchar* line = out.scanLine(y);
    for (int x = 0; x < argb.width(); ++x) line[x] = static_cast<uchar>(index.value(in[x]));
  }
  return out;
}

// The PNG beside `source`: its last extension replaced by "png", or ".png" appended.
QString target_of(const QString& source) {
  const QFileInfo info(source);
  const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
  return source.left(source.size() - info.fileName().size()) + name + ".png";
}

// Converts one file; returns an error message or "".
QString convert(const QString& source, const Options& o, QString& target) {
  QImageReader reader(source);
  QImage image = reader.read();
  if (image.isNull()) return "cannot read " + source + ": " + reader.errorString();
  image = to_argb(std::move(image), o.transparent);
  if (o.colours > 0) image = to_indexed(image, o.colours, o.transparent);

  target = target_of(source);
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) return "cannot write " + target + ": " + file.errorString();
  QImageWriter writer(&file, "png");
  if (!writer.write(image)) {
    file.cancelWriting();
    return "cannot write " + target + ": " + writer.errorString();
  }
  if (!file.commit()) return "cannot write " + target + ": " + file.errorString();

  if (o.delete_source &&
      QFileInfo(source).absoluteFilePath() != QFileInfo(target).absoluteFilePath() &&
      !QFile::remove(source)) {
    return target + " has been written, but " + source + " cannot be deleted";
  }
  return {};
}

}  // namespace

// Runs the converter on `args` (without the program name) and returns the exit status.
int run(const QStringList& args, QTextStream& out, QTextStream& err) {
  Options o;
  // -quiet silences even the complaints about the options around it.
  const bool quiet = args.contains("-quiet");
  if (const QString problem = parse(args, o); !problem.isEmpty()) {
    if (!quiet) err << "nconvert: " << problem << "\n" << kSynopsis << Qt::flush;
    return 2;
  }
  if (o.help) {
    out << kSynopsis << kDetails << Qt::flush;
    return 0;
  }
  int status = 0;
  for (const QString& source : o.files) {
    QString target;
    if (const QString problem = convert(source, o, target); !problem.isEmpty()) {
      if (!o.quiet) err << "nconvert: " << problem << Qt::endl;
      status = 1;
    } else if (!o.quiet) {
      out << target << " has been written" << Qt::endl;
    }
  }
  return status;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // for the image format plugins
  QTextStream out(stdout);
  QTextStream err(stderr);
  return run(QCoreApplication::arguments().mid(1), out, err);
}
