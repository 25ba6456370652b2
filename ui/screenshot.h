// SPDX-License-Identifier: GPL-3.0-or-later
// The "S" button's screenshot: the window's client area saved as a bitmap
// named after the input file, then handed to the image converter, which
// turns it into a PNG file beside it. The bitmap never replaces a file the
// program read nor any other file but an earlier bitmap of its own; the
// converter runs on its own and its result is reported when it ends.
#pragma once

#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "core/session.h"
#include "core/settings.h"

class QProcess;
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
  // Gives converters still at work a moment to finish their PNG.
  ~Screenshot();
  Screenshot(const Screenshot&) = delete;
  Screenshot& operator=(const Screenshot&) = delete;

  // Saves the capture in settings.image_path (under the next free number
  // where that name is taken), starts the converter and shows the button
  // again where settings.screenshot asks for it.
  void take(const Settings& settings);

  // Where the converter is started from; empty: found as find_converter() says.
  void set_converter(const QString& program) { converter_ = program; }
  QString converter_program() const;

 private:
  // Starts the converter on `bitmap` (an absolute path) without waiting for it.
  void convert(const std::string& bitmap);

  Session& session_;
  Dialogs& dialogs_;
  QWidget* client_;
  QWidget* bar_box_;
  QWidget* button_;
  QString converter_;
  std::vector<FileId> own_bitmaps_;  // the bitmaps written, which a later one may replace
  std::vector<QPointer<QProcess>> converters_;
};

}  // namespace k2::ui
