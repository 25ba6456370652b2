// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialog and the message boxes of the main window, behind an
// interface so that tests can answer them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QWidget;

namespace k2::ui {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The files chosen, in the dialog's order, or nothing when cancelled:
  // URLs, which keep the bytes of a name that is no text in the locale's
  // encoding. `filters` are pairs of description and pattern, the first in
  // force.
  virtual std::optional<QList<QUrl>> open_files(QWidget* parent, const QStringList& filters) = 0;
  // A modal message box with an OK button.
  virtual void message(QWidget* parent, const QString& title, const QString& text,
                       bool information_icon) = 0;
  // A modal one-line question: the text typed, or nothing when cancelled.
  // Dialogs that ask nothing answer as if cancelled.
  virtual std::optional<QString> ask_text(QWidget* /*parent*/, const QString& /*title*/,
                                          const QString& /*label*/, const QString& /*initial*/) {
    return std::nullopt;
  }
};

// The real dialogs of the desktop.
class DesktopDialogs : public Dialogs {
 public:
  std::optional<QList<QUrl>> open_files(QWidget* parent, const QStringList& filters) override;
  void message(QWidget* parent, const QString& title, const QString& text,
               bool information_icon) override;
  std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                  const QString& initial) override;
};

// The length of the text in which the dialog hands over a selection: a single
// path for one file, otherwise the folder, NUL, and the names separated by NUL.
qsizetype selection_text_length(const QStringList& paths);
inline constexpr qsizetype kSelectionTextLimit = 2048;

}  // namespace k2::ui
