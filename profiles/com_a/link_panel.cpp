// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/com_a/link_panel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "profiles/com_a/link_state.h"
#include "profiles/com_a/messages_window.h"
#include "ui/latin1.h"
#include "ui/link_indicator.h"
#include "ui/main_window.h"
#include "ui/twips.h"

namespace k2::com_a {

namespace {

// Reads the setting's bytes in the local 8-bit encoding, so a host or port from the settings
// reaches the checks in link_target as a QString.
QString to_qstring(const std::string& s) {
  return QString::fromLocal8Bit(s.c_str());
}

QColor colour(const Rgb& c) {
  return QColor(c.r, c.g, c.b);
}

}  // namespace

// Starts from the default host and port and replaces each only with a usable value. An empty
// setting keeps the default without a word, while a rejected one adds a sentence to problem.
// Example: TCP_HOST "my pc" fails on its space and TCP_PORT "70000" fails the range, so the target
// is the default host and port, and problem holds both reasons joined by "; ".
LinkTarget link_target(const Settings& settings) {
  LinkTarget t;
  t.host = ui::latin1(kDefaultHost);
  const QString host = to_qstring(settings.tcp_host);
  if (!host.isEmpty()) {
    bool plain = true;
    // A host passes only if every character is printable and none is whitespace.
    for (const QChar c : host) plain = plain && c.isPrint() && !c.isSpace();
    if (plain) {
      t.host = host;
    } else {
      t.problem = "TCP_HOST \"" + host + "\" is no host name; using " + t.host;
    }
  }
  const QString port = to_qstring(settings.tcp_port);
  if (!port.isEmpty()) {
    bool ok = false;
    const uint n = port.toUInt(&ok);
    // Zero and anything above 65535 fail here, as does text that is no number, because quint16
    // could not hold such a port.
    if (ok && n >= 1 && n <= 65535) {
      t.port = static_cast<quint16>(n);
    } else {
      const QString why =
          "TCP_PORT \"" + port + "\" is no port number; using " + QString::number(kDefaultPort);
      t.problem = t.problem.isEmpty() ? why : t.problem + "; " + why;
    }
  }
  return t;
}

LinkPanel::LinkPanel(ui::MainWindow& window, const Settings& settings, std::size_t limit)
    : QObject(&window), window_(window), settings_(settings), link_(nullptr, limit) {
  const WindowGeometry& g = window.session().profile().geometry;
  QWidget* client = window.client();
  // The link's row between the chart and the bottom line, in the window's
  // normal font.
  check_ = new QCheckBox("TCP client", client);
  check_->setObjectName("CheckTcp");
  check_->setGeometry(ui::px_rect(g.link_check));
  check_->setFont(QApplication::font());
  indicator_ = new ui::LinkIndicator(client, g);
  indicator_->status()->setToolTip("Link to the station's server");

  // "Received Messages..." goes before "Exit".
  messages_action_ = new QAction("Received Messages...", &window);
  messages_action_->setObjectName("MnuReceivedMessages");
  // Both lookups go by object name. If "MenuFileExit" is missing, the null pointer makes Qt append
  // the action and separator at the menu's end. Without "MnuFile", the action exists but sits in
  // no menu.
  QMenu* file = window.menuBar()->findChild<QMenu*>("MnuFile");
  QAction* exit = window.findChild<QAction*>("MenuFileExit");
  if (file) {
    file->insertAction(exit, messages_action_);
    file->insertSeparator(exit);
  }
  connect(messages_action_, &QAction::triggered, this, &LinkPanel::show_messages);

  connect(check_, &QCheckBox::toggled, this, &LinkPanel::toggled);
  connect(&link_, &LiveLink::messages_added, this, &LinkPanel::count_messages);
  // Fills the count label at once, so it reads "0 messages" before the first message arrives.
  count_messages();
  // The status timer runs from start-up.
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &LinkPanel::refresh);
  timer_->start();
}

QLabel* LinkPanel::status_text() const {
  return indicator_->status();
}

QLabel* LinkPanel::lamp() const {
  return indicator_->lamp();
}

QLabel* LinkPanel::message_count() const {
  return indicator_->received();
}

QString LinkPanel::state_text(int state) {
  const std::optional<LinkStateLook> look = link_state_look(state);
  // A state with no look leaves the lamp and the status text untouched.
  if (!look) return QString();
  const QString text = ui::latin1(look->text);
  // Passes the status line's current text back unchanged and the state's own text as the third
  // argument, so only the lamp colour and that text change.
  indicator_->show_state(colour(look->lamp), indicator_->status_text(), text);
  return text;
}

void LinkPanel::refresh() {
  const int state = link_.state();
  const std::optional<LinkStateLook> look = link_state_look(state);
  // The look only decides whether the state is known and supplies the lamp colour; the visible
  // text is the socket's own reason.
  if (!look) return;
  // The reason with host and port where the link failed; the state is in the
  // accessible description for a screen reader.
  indicator_->show_state(colour(look->lamp), link_.socket().status_text(),
                         link_.socket().state_description());
}

void LinkPanel::count_messages() {
  const MessageLog& log = link_.messages();
  QString text = QString("%1 messages").arg(log.received());
  // Example: 100005 received with a limit of 100000 gives "100005 messages, 5 dropped".
  if (log.dropped() > 0) text += QString(", %1 dropped").arg(log.dropped());
  indicator_->show_received(text);
}

void LinkPanel::show_messages() {
  // Created once and kept, with the main window as parent. It is shown before refresh is called
  // because MessagesWindow::refresh does nothing while the window is hidden.
  if (!messages_window_) messages_window_ = new MessagesWindow(link_, &window_);
  messages_window_->show();
  messages_window_->refresh();
  messages_window_->raise();
  messages_window_->activateWindow();
}

void LinkPanel::toggled(bool on) {
  if (on) {
    const LinkTarget t = link_target(settings_);
    // A bad setting is reported in the session's status line, and the link still connects to the
    // fallback target.
    if (!t.problem.isEmpty()) window_.session().set_status(t.problem.toLocal8Bit().toStdString());
    link_.connect_to(t.host, t.port);
    window_.session().reset();
    timer_->start();
  } else {
    link_.close();
    // One last refresh after close shows the closed state before the timer stops, so the lamp does
    // not stay on an older state.
    refresh();
    timer_->stop();
  }
}

}  // namespace k2::com_a
