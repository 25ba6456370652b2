// Dialogs answered by the test.
#pragma once

#include <deque>
#include <optional>

#include "ui/dialogs.h"

namespace k2::testing {

// Answers file dialogs from a queue of scripted answers, and records each message instead of
// showing it.
struct FakeDialogs : ui::Dialogs {
  struct Answer {
    bool cancel = false;
    QStringList files;
  };
  std::deque<Answer> answers;
  QStringList filters_seen;
  int dialogs_opened = 0;
  struct Message {
    QString title, text;
    bool icon;
  };
  std::vector<Message> messages;

  // Counts every call and keeps the filters last passed. An empty queue and a cancelling answer
  // both give nullopt, as a cancelled dialog does.
  std::optional<QStringList> open_files(QWidget*, const QStringList& filters) override {
    ++dialogs_opened;
    filters_seen = filters;
    if (answers.empty()) return std::nullopt;
    const Answer a = answers.front();
    answers.pop_front();
    if (a.cancel) return std::nullopt;
    return a.files;
  }
  void message(QWidget*, const QString& title, const QString& text, bool icon) override {
    messages.push_back({title, text, icon});
  }
};

}  // namespace k2::testing
