// SPDX-License-Identifier: GPL-3.0-or-later
// The live link's controls in the COM A window: the "TCP client" check box,
// the status lamp, the link status text refreshed once a second, the count of
// messages received, and the window that lists them.
#pragma once

#include <QObject>
#include <QString>

#include "core/settings.h"
#include "profiles/com_a/link_state.h"
#include "profiles/com_a/live_link.h"

class QAction;
class QCheckBox;
class QLabel;
class QTimer;

namespace k2::ui {
class LinkIndicator;
class MainWindow;
}  // namespace k2::ui

namespace k2::com_a {

class MessagesWindow;

// Host and port of the station's server from the settings; an invalid value
// falls back to the default and `problem` says so.
struct LinkTarget {
  QString host;
  quint16 port = kDefaultPort;
  QString problem;
};
LinkTarget link_target(const Settings& settings);

class LinkPanel : public QObject {
  Q_OBJECT

 public:
  // `limit`: the messages kept (the program keeps 100000).
  LinkPanel(ui::MainWindow& window, const Settings& settings,
            std::size_t limit = MessageLog::kLimit);

  QCheckBox* check_box() const { return check_; }
  QLabel* status_text() const;
  QLabel* lamp() const;
  QLabel* message_count() const;
  LiveLink& link() { return link_; }
  QTimer* timer() const { return timer_; }
  QAction* messages_action() const { return messages_action_; }
  // The window of "Received Messages...", once opened.
  MessagesWindow* messages_window() const { return messages_window_; }
  void show_messages();

  // The text of a state number; sets the lamp's colour as a side effect.
  // Outside 0 to 9: an empty text and the lamp as it was.
  QString state_text(int state);
  // The timer's tick: the status text from the link's state.
  void refresh();

 private:
  void toggled(bool on);
  void count_messages();
  ui::MainWindow& window_;
  Settings settings_;
  LiveLink link_;
  QCheckBox* check_;
  ui::LinkIndicator* indicator_;
  QTimer* timer_;
  QAction* messages_action_;
  MessagesWindow* messages_window_ = nullptr;
};

}  // namespace k2::com_a
