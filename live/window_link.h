// SPDX-License-Identifier: GPL-3.0-or-later
// The live KISS link in the main window of a program that reads KISS: the
// File menu's "Connect to KISS Server..." and "Disconnect", the link's row,
// and the view following the records as they arrive.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "core/kiss_server.h"
#include "core/settings.h"
#include "live/live_session.h"

class QAction;
class QTimer;

namespace k2::ui {
class LinkIndicator;
class MainWindow;
}  // namespace k2::ui

namespace k2::live {

struct WindowLinkSetup {
  Settings settings;                   // KISS_HOST, KISS_PORT and CAPTURE_PATH as read
  std::string settings_path;           // the conf.ini that remembers the server
  std::string default_capture_folder;  // where CAPTURE_PATH names none
};

class WindowLink : public QObject {
  Q_OBJECT

 public:
  // The counter, the scroll range, the view and the link's row follow
  // kViewMs after a frame's arrival. The chart is drawn again at most once in
  // kChartMs (4 times a second), so a burst never freezes the window; a frame
  // that comes kChartMs or more after the last drawing is drawn with the view.
  static constexpr int kViewMs = 100;
  static constexpr int kChartMs = 250;

  WindowLink(ui::MainWindow& window, WindowLinkSetup setup);
  ~WindowLink() override;

  using AskServer = std::function<std::optional<ServerAddress>(QWidget*, const ServerAddress&)>;
  // The host and port dialog (tests answer it themselves).
  void set_ask_server(AskServer ask) { ask_ = std::move(ask); }

  // "Connect to KISS Server...": asks for host and port, remembers them in
  // conf.ini and connects.
  void connect_command();
  // Starts a live session with `server` without asking (the command line).
  void connect_to(const ServerAddress& server);
  // "Disconnect".
  void disconnect_command();

  LiveSession& live() { return live_; }
  ui::LinkIndicator& indicator() { return *indicator_; }
  QAction* connect_action() const { return connect_action_; }
  QAction* disconnect_action() const { return disconnect_action_; }
  // The server the dialog offers: the last one connected to, else conf.ini's.
  const ServerAddress& server() const { return server_; }
  std::string capture_folder() const;
  // Draws of the chart since the start (for the tests and the benchmark).
  int chart_draws() const { return chart_draws_; }

 private:
  void arrived(int first, int last);
  void archive_new_records();
  void refresh_view();
  void refresh_link();

  ui::MainWindow& window_;
  WindowLinkSetup setup_;
  LiveSession live_;
  ServerAddress server_;
  AskServer ask_;
  ui::LinkIndicator* indicator_;
  QAction* connect_action_;
  QAction* disconnect_action_;
  QTimer* view_timer_;
  QTimer* tick_;  // the age of the last frame and the countdown, once a second
  QElapsedTimer since_chart_;
  bool chart_due_ = false;
  int chart_draws_ = 0;
  int archived_ = 0;  // records of the live session handed to the archive so far
};

}  // namespace k2::live
