// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screenshot.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <system_error>

#include "core/file_names.h"
#include "core/path_text.h"
#include "core/screenshot_file.h"
#include "ui/converter_path.h"
#include "ui/dialogs.h"

namespace k2::ui {

namespace {

// The converter's arguments for `bitmap`: a 256-colour PNG with the window's
// grey transparent, the bitmap deleted. "--" and an absolute path: a name
// that begins with "-" is still a file.
QStringList converter_arguments(const std::string& bitmap) {
  return {"-out",   "png", "-transpcolor", "240",
          "240",    "240", "-colors",      "256",
          "-quiet", "-D",  "--",           QFile::decodeName(QByteArray::fromStdString(bitmap))};
}

// `path` from the working folder on, as the converter needs it.
std::string absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
  return ec ? path : p.string();
}

// The converter is started with texts, which cannot carry a byte that is no
// UTF-8 (a Latin-1 "é" of the input file's name): the bitmap's own name is
// made UTF-8, so that the converter finds the file.
std::string convertible(const std::string& path) {
#ifdef Q_OS_WIN
  return path;
#else
  const std::size_t sep = path.rfind('/');
  const std::size_t name = sep == std::string::npos ? 0 : sep + 1;
  return path.substr(0, name) + readable_utf8(std::string_view(path).substr(name));
#endif
}

// The window's picture as the bytes of a BMP file.
QByteArray bmp_bytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP")) return {};
  return bytes;
}

}  // namespace

Screenshot::Screenshot(Session& session, Dialogs& dialogs, QWidget* client, QWidget* bar_box,
                       QWidget* button)
    : session_(session), dialogs_(dialogs), client_(client), bar_box_(bar_box), button_(button) {}

Screenshot::~Screenshot() {
  for (const QPointer<QProcess>& p : converters_) {
    if (!p) continue;
    QObject::disconnect(p, nullptr, nullptr, nullptr);  // nobody left to report to
    p->waitForFinished(10000);
  }
}

QString Screenshot::converter_program() const {
  if (!converter_.isEmpty()) return converter_;
  return find_converter(converter_folders(QCoreApplication::applicationDirPath()));
}

void Screenshot::take(const Settings& settings) {
  const std::string name = screenshot_name(session_.current_path(), settings.image_path);
  if (name.empty()) {
    session_.set_status(std::string(kNoInputFileText));
    return;
  }
  const std::string wanted = absolute(convertible(name));
  // The capture shows the window's content without the two controls.
  bar_box_->hide();
  button_->hide();
  QCoreApplication::processEvents();
  const QByteArray bmp = bmp_bytes(client_->grab().toImage());
  bar_box_->show();
  button_->setVisible(settings.screenshot);
  const std::optional<std::string> bitmap =
      bmp.isEmpty() ? std::nullopt
                    : save_screenshot_bitmap(wanted, std::string_view(bmp.data(), bmp.size()),
                                             session_.files_read(), own_bitmaps_);
  if (!bitmap) {
    session_.set_status(wanted + " could not be saved");
    return;
  }
  session_.set_status(*bitmap + " saved");
  convert(*bitmap);
}

void Screenshot::convert(const std::string& bitmap) {
  // An argument list, never a shell: a path with blanks stays one argument.
  const QString program = converter_program();
  auto* process = new QProcess(client_);
  process->setProgram(program);
  process->setArguments(converter_arguments(bitmap));
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(process, &QProcess::finished, process,
                   [this, process, bitmap](int code, QProcess::ExitStatus how) {
                     if (how == QProcess::NormalExit && code == 0) {
                       session_.set_status(png_name(bitmap) + " converted and saved");
                     } else {
                       session_.set_status(bitmap + " saved, but could not be converted");
                     }
                     std::erase(converters_, QPointer<QProcess>(process));
                     process->deleteLater();
                   });
  if (!program.isEmpty()) process->start();
  if (program.isEmpty() || !process->waitForStarted()) {
    delete process;
    dialogs_.message(client_->window(), "Error", "nconvert.exe not found", true);
    return;
  }
  std::erase_if(converters_, [](const QPointer<QProcess>& p) { return p.isNull(); });
  converters_.push_back(process);
}

}  // namespace k2::ui
