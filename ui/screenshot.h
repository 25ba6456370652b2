// The "S" button's screenshot: the window's client area saved as a bitmap
// named after the input file, then handed to the image converter, which
// turns it into a PNG file beside it.
#pragma once

#include <QString>
#include <string>

#include "core/session.h"
#include "core/settings.h"

class QWidget;

namespace k2::ui {

class Dialogs;

class Screenshot {
 public:
  // Captures `client` without `bar_box` and `button`, which are hidden while
  // it is taken. Reports on the session's status line and, where the
  // converter cannot be started, in a message box over `client`'s window.
  Screenshot(Session& session, Dialogs& dialogs, QWidget* client, QWidget* bar_box,
             QWidget* button);

  // Saves the capture in settings.image_path, starts the converter and
  // shows the button again where settings.screenshot asks for it.
  void take(const Settings& settings);

  // Where the converter is started from; empty: found as find_converter() says.
  void set_converter(const QString& program) { converter_ = program; }
  QString converter_program() const;

 private:
  Session& session_;
  Dialogs& dialogs_;
  QWidget* client_;
  QWidget* bar_box_;
  QWidget* button_;
  QString converter_;
};

}  // namespace k2::ui
