// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/window_link.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>

#include "core/settings_update.h"
#include "live/link_state.h"
#include "ui/kiss_server_dialog.h"
#include "ui/link_indicator.h"
#include "ui/main_window.h"

namespace k2::live {

namespace {

// State numbers outside 0 to 9 get the grey of Closed.
QColor lamp_colour(int state) {
  const std::optional<LinkStateLook> look = link_state_look(state);
  return look ? QColor(look->lamp.r, look->lamp.g, look->lamp.b) : QColor(192, 192, 192);
}

}  // namespace

WindowLink::WindowLink(ui::MainWindow& window, WindowLinkSetup setup)
    : QObject(&window),
      window_(window),
      setup_(std::move(setup)),
      live_(window.session()),
      ask_(ui::KissServerDialog::ask),
      indicator_(new ui::LinkIndicator(window.client(), window.session().profile().geometry)),
      view_timer_(new QTimer(this)),
      tick_(new QTimer(this)) {
  // A problem with the stored server goes to the status line, but its address is still the one the
  // dialog offers.
  const ServerChoice choice = kiss_server(setup_.settings);
  server_ = choice.address;
  if (!choice.problem.empty()) window.session().set_status(choice.problem);

  // The two commands go before "Exit".
  QMenu* file = window.menuBar()->findChild<QMenu*>("MnuFile");
  QAction* exit = window.findChild<QAction*>("MenuFileExit");
  connect_action_ = new QAction("Connect to KISS Server...", &window);
  connect_action_->setObjectName("MnuConnectKISS");
  disconnect_action_ = new QAction("Disconnect", &window);
  disconnect_action_->setObjectName("MnuDisconnectKISS");
  disconnect_action_->setEnabled(false);
  if (file) {
    // One separator between them and the commands above, however many came
    // before.
    const QList<QAction*> actions = file->actions();
    // indexOf gives -1 when there is no Exit command and 0 when Exit comes first; in either case
    // no separator goes above the new commands.
    const qsizetype at = actions.indexOf(exit);
    if (at > 0 && !actions[at - 1]->isSeparator()) file->insertSeparator(exit);
    file->insertAction(exit, connect_action_);
    file->insertAction(exit, disconnect_action_);
    // This separator after Disconnect keeps the two commands apart from Exit.
    file->insertSeparator(exit);
  }
  connect(connect_action_, &QAction::triggered, this, &WindowLink::connect_command);
  connect(disconnect_action_, &QAction::triggered, this, &WindowLink::disconnect_command);
  // A new load of files ends the live session first.
  connect(&window, &ui::MainWindow::open_started, this, [this] {
    // Disconnecting hands the session's records to the archive before the session stops.
    if (live_.active()) disconnect_command();
  });

  connect(&live_, &LiveSession::arrived, this, &WindowLink::arrived);
  connect(&live_, &LiveSession::link_changed, this, &WindowLink::refresh_link);
  view_timer_->setSingleShot(true);
  connect(view_timer_, &QTimer::timeout, this, &WindowLink::refresh_view);
  tick_->setInterval(1000);
  connect(tick_, &QTimer::timeout, this, &WindowLink::refresh_link);
  // Started at once, so a refresh_view() from a Disconnect before any connect reads a valid
  // elapsed time.
  since_chart_.start();
  // The row shows Closed until the first connect.
  refresh_link();
}

WindowLink::~WindowLink() {
  live_.disconnect(this);
}

std::string WindowLink::capture_folder() const {
  return setup_.settings.capture_path.empty() ? setup_.default_capture_folder
                                              : setup_.settings.capture_path;
}

void WindowLink::connect_command() {
  if (window_.batch_running()) return;
  const std::optional<ServerAddress> chosen = ask_(&window_, server_);
  if (!chosen) return;
  // An empty settings path counts as saved; the connection is made even when writing fails.
  const bool saved =
      setup_.settings_path.empty() ||
      write_settings(setup_.settings_path,
                     {{"KISS_HOST", chosen->host}, {"KISS_PORT", std::to_string(chosen->port)}});
  connect_to(*chosen);
  // The note is appended after connect_to(), so it follows whatever status the start of the
  // session left.
  if (!saved) {
    window_.session().set_status(window_.session().status_text() + "; " + setup_.settings_path +
                                 " could not be written");
  }
}

void WindowLink::connect_to(const ServerAddress& server) {
  // Nothing happens while a batch runs.
  if (window_.batch_running()) return;
  server_ = server;
  view_timer_->stop();
  // The new session's records are counted from its first one.
  archived_ = 0;
  live_.start(server, capture_folder());  // draws the empty chart
  // The start already drew the chart, so the next drawing waits a full kChartMs.
  chart_due_ = false;
  since_chart_.restart();
  connect_action_->setEnabled(false);
  disconnect_action_->setEnabled(true);
  tick_->start();
  refresh_link();
}

void WindowLink::disconnect_command() {
  // Archived first: once live_.stop() has run, live_.active() is false and archive_new_records()
  // would do nothing.
  archive_new_records();
  live_.stop();
  tick_->stop();
  connect_action_->setEnabled(true);
  disconnect_action_->setEnabled(false);
  refresh_view();
  refresh_link();
}

void WindowLink::arrived(int first, int last) {
  // first <= last means records came, so a chart drawing is due; an arrival with none still
  // updates the view.
  if (first <= last) chart_due_ = true;
  // A running timer is left alone: the view follows kViewMs after the first arrival of a burst, so
  // a steady stream cannot keep putting it off.
  if (!view_timer_->isActive()) view_timer_->start(kViewMs);
}

// The records that came since the last call go to the archive (where the
// program keeps one) as one batch, under the capture file's name.
void WindowLink::archive_new_records() {
  if (!live_.active()) return;
  Session& session = window_.session();
  const int count = session.store().count();
  if (count < archived_) archived_ = 0;  // a new session emptied the store
  if (count == archived_) return;
  // With 10 records handed over and 25 in the store, records 11 to 25 go as one batch and
  // archived_ becomes 25.
  session.report_records(session.current_path(), archived_ + 1);
  archived_ = count;
}

void WindowLink::refresh_view() {
  // With the last drawing 180 ms ago the chart is not drawn now, and the view timer is started
  // again below for the remaining 70 ms.
  const bool chart = chart_due_ && since_chart_.elapsed() >= kChartMs;
  live_.report_losses();
  archive_new_records();
  window_.session().follow_live(chart);
  refresh_link();
  if (chart) {
    chart_due_ = false;
    ++chart_draws_;
    since_chart_.restart();
  } else if (chart_due_) {
    // Never a negative interval (Qt would not start the timer at all and the
    // chart would wait for the next frame): the view update above may have
    // taken the rest of the interval.
    view_timer_->start(static_cast<int>(std::max<qint64>(0, kChartMs - since_chart_.elapsed())));
  }
}

void WindowLink::refresh_link() {
  const LinkSocket& socket = live_.client().socket();
  if (!live_.active()) {
    // Without a session the row reads Closed whatever the socket's own state, and the other fields
    // are emptied.
    indicator_->show_state(lamp_colour(kClosed), "Closed", "Closed");
    indicator_->show_countdown(QString());
    indicator_->show_received(QString());
    indicator_->show_last(QString());
    return;
  }
  const int state = socket.state();
  indicator_->show_state(lamp_colour(state), socket.status_text(), socket.state_description());
  const std::optional<int> retry = live_.client().seconds_to_retry();
  indicator_->show_countdown(retry ? ui::reconnect_text(*retry) : QString());
  const long long n = live_.frames_received();
  // A count of 1 gives "1 frame"; 0 and 2 give "0 frames" and "2 frames".
  indicator_->show_received(QString("%1 %2").arg(n).arg(n == 1 ? "frame" : "frames"));
  const std::optional<std::uint64_t> last = live_.last_frame_ms();
  if (!last) {
    indicator_->show_last("no frame yet");
  } else {
    const std::uint64_t now = live_.now_ms();
    indicator_->show_last(
        ui::age_text("last frame", now > *last ? static_cast<long long>((now - *last) / 1000) : 0));
  }
}

}  // namespace k2::live
