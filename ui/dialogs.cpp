// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace k2::ui {

std::optional<QList<QUrl>> DesktopDialogs::open_files(QWidget* parent, const QStringList& filters) {
  QStringList filter_texts;
  // `filters` alternates description and pattern, so only the descriptions at even indexes are
  // taken, because each already carries its pattern in parentheses, the form QFileDialog parses.
  // An odd last element is dropped by the `i + 1` bound. Example: {"Text Files (*.txt)", "*.txt",
  // "All Files (*)", "*"} gives "Text Files (*.txt);;All Files (*)".
  for (qsizetype i = 0; i + 1 < filters.size(); i += 2) {
    filter_texts << filters[i];  // "Text Files (*.txt)" carries its pattern
  }
  const QList<QUrl> files =
      QFileDialog::getOpenFileUrls(parent, QString(), QUrl(), filter_texts.join(";;"), nullptr,
                                   QFileDialog::Options(), {"file"});
  // A cancelled dialog returns an empty list, so cancelling and choosing nothing both give
  // nothing.
  if (files.isEmpty()) return std::nullopt;
  return files;
}

void DesktopDialogs::message(QWidget* parent, const QString& title, const QString& text,
                             bool information_icon) {
  QMessageBox box(information_icon ? QMessageBox::Information : QMessageBox::NoIcon, title, text,
                  QMessageBox::Ok, parent);
  box.exec();
}

std::optional<QString> DesktopDialogs::ask_text(QWidget* parent, const QString& title,
                                                const QString& label, const QString& initial) {
  bool ok = false;
  // `ok` is false only when cancelled; an accepted empty line comes back as an empty string, not
  // as nothing.
  const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
  if (!ok) return std::nullopt;
  return text;
}

qsizetype selection_text_length(const QStringList& paths) {
  if (paths.isEmpty()) return 0;
  if (paths.size() == 1) return QDir::toNativeSeparators(paths.front()).size();
  // Every name is counted after the first path's folder. Example: "/a/b/x.txt" and "/a/b/yy.txt"
  // give 4 for "/a/b", plus 1 + 5, plus 1 + 6, which is 17.
  const QString folder = QDir::toNativeSeparators(QFileInfo(paths.front()).absolutePath());
  qsizetype n = folder.size();
  for (const QString& p : paths) n += 1 + QFileInfo(p).fileName().size();  // NUL + name
  return n;
}

}  // namespace k2::ui
