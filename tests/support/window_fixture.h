// SPDX-License-Identifier: GPL-3.0-or-later
// A program's main window for widget tests: its session, its dialogs
// answered by the test, and the window itself.
#pragma once

#include <QLineEdit>
#include <QPalette>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "core/session.h"
#include "ui/channel_grid.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

namespace k2::testing {

// Dialogs answered by the test: the file dialog from a queue of answers
// (cancelled once the queue is empty), message boxes only recorded.
struct FakeDialogs : ui::Dialogs {
  struct Answer {
    bool cancel = false;
    QStringList files;
  };
  std::deque<Answer> answers;
  QStringList filters_seen;
  int dialogs_opened = 0;
  std::function<void()> while_open;  // runs while the file dialog is open
  struct Message {
    QString title, text;
    bool icon;
  };
  std::vector<Message> messages;

  std::optional<QList<QUrl>> open_files(QWidget*, const QStringList& filters) override {
    ++dialogs_opened;
    filters_seen = filters;
    if (while_open) while_open();
    if (answers.empty()) return std::nullopt;
    const Answer a = answers.front();
    answers.pop_front();
    if (a.cancel) return std::nullopt;
    QList<QUrl> urls;
    for (const QString& f : a.files) urls << QUrl::fromLocalFile(f);
    return urls;
  }
  void message(QWidget*, const QString& title, const QString& text, bool icon) override {
    messages.push_back({title, text, icon});
  }
  // One-line questions: answered from a queue (cancelled once it is empty).
  std::deque<std::optional<QString>> text_answers;
  QString last_question;
  std::optional<QString> ask_text(QWidget*, const QString&, const QString& label,
                                  const QString&) override {
    last_question = label;
    if (text_answers.empty()) return std::nullopt;
    const std::optional<QString> a = text_answers.front();
    text_answers.pop_front();
    return a;
  }
};

struct ProgramWindow {
  explicit ProgramWindow(const TelemetryProfile& profile)
      : session(profile), window(session, dialogs) {}

  Session session;
  FakeDialogs dialogs;
  ui::MainWindow window;

  // The window's control of that object name.
  template <class T>
  T* child(const char* name) const {
    return window.findChild<T*>(name);
  }
  QString status() const { return child<QLineEdit>("Text4")->text(); }
  QString counter() const { return child<QLineEdit>("Text2")->text(); }
  // Channel i's value box: its text and its background.
  QString value(int i) const { return window.grid().values()[static_cast<std::size_t>(i)]->text(); }
  QColor box_colour(int i) const {
    return window.grid().values()[static_cast<std::size_t>(i)]->palette().color(QPalette::Base);
  }
  // The open command with the dialog answering `paths` (nullopt: cancel).
  void open(InputKind kind, std::optional<QStringList> paths) {
    dialogs.answers.push_back({!paths.has_value(), paths.value_or(QStringList())});
    window.open_command(kind);
  }
};

}  // namespace k2::testing
