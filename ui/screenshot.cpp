#include "ui/screenshot.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include "core/file_names.h"
#include "ui/converter_path.h"
#include "ui/dialogs.h"

namespace k2::ui {

namespace {

// The converter's arguments for `bitmap`: a 256-colour PNG with the window's
// grey transparent, the bitmap deleted.
QStringList converter_arguments(const std::string& bitmap) {
  return {"-out",
          "png",
          "-transpcolor",
          "240",
          "240",
          "240",
          "-colors",
          "256",
          "-quiet",
          "-D",
          QString::fromLocal8Bit(bitmap.c_str())};
}

}  // namespace

Screenshot::Screenshot(Session& session, Dialogs& dialogs, QWidget* client, QWidget* bar_box,
                       QWidget* button)
    : session_(session), dialogs_(dialogs), client_(client), bar_box_(bar_box), button_(button) {}

QString Screenshot::converter_program() const {
  if (!converter_.isEmpty()) return converter_;
  return find_converter(converter_folders(QCoreApplication::applicationDirPath()));
}

void Screenshot::take(const Settings& settings) {
  const std::string bitmap = screenshot_name(session_.current_path(), settings.image_path);
  if (bitmap.empty()) {
    session_.set_status("no input file");
    return;
  }
  // The capture shows the window's content without the two controls.
  bar_box_->hide();
  button_->hide();
  QCoreApplication::processEvents();
  const QImage image = client_->grab().toImage();
  const bool saved = image.save(QString::fromLocal8Bit(bitmap.c_str()), "BMP");
  bar_box_->show();
  button_->setVisible(settings.screenshot);
  if (!saved) {
    session_.set_status(bitmap + " could not be saved");
    return;
  }
  session_.set_status(bitmap + " saved");
  // An argument list, never a shell: a path with blanks stays one argument.
  const QString program = converter_program();
  if (program.isEmpty() || !QProcess::startDetached(program, converter_arguments(bitmap))) {
    dialogs_.message(client_->window(), "Error", "nconvert.exe not found", true);
    return;
  }
  session_.set_status(png_name(bitmap) + " converted and saved");
}

}  // namespace k2::ui
