#include "profiles/com_a/link_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTimer>

#include "profiles/com_a/link_state.h"
#include "ui/fonts.h"
#include "ui/labels.h"
#include "ui/latin1.h"
#include "ui/main_window.h"
#include "ui/twips.h"

namespace k2::com_a {

namespace {

QString to_qstring(const std::string& s) {
  return QString::fromLocal8Bit(s.c_str());
}

void fill(QLabel* lamp, const Rgb& c) {
  QPalette p = lamp->palette();
  p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
  lamp->setPalette(p);
}

}  // namespace

LinkTarget link_target(const Settings& settings) {
  LinkTarget t;
  t.host = ui::latin1(kDefaultHost);
  const QString host = to_qstring(settings.tcp_host);
  if (!host.isEmpty()) {
    bool plain = true;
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

LinkPanel::LinkPanel(ui::MainWindow& window, const Settings& settings)
    : QObject(&window), window_(window), settings_(settings) {
  using ui::px_rect;
  QWidget* client = window.client();
  // In the row under the grid, between the frame-kind label and "RX Time".
  const WindowGeometry& g = window.session().profile().geometry;
  check_ = new QCheckBox("TCP client", client);
  check_->setObjectName("CheckTcp");
  check_->setGeometry(px_rect(g.link_check));
  lamp_ = new QLabel(client);
  lamp_->setObjectName("ShapeLamp");
  lamp_->setGeometry(px_rect(g.link_lamp));
  lamp_->setAutoFillBackground(true);
  lamp_->setFrameShape(QFrame::Box);
  lamp_->setAccessibleName("Link lamp");
  fill(lamp_, {192, 192, 192});
  status_ = new QLabel(client);
  status_->setObjectName("LabelLinkStatus");
  status_->setAccessibleName("Link status");
  status_->setGeometry(px_rect(g.link_status));
  ui::set_text_colour(status_, QColor(128, 128, 128));
  // The caption and the longest state text must fit the free space.
  const QStyle* st = check_->style();
  const int indicator = st->pixelMetric(QStyle::PM_IndicatorWidth) +
                        st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 2;
  check_->setFont(ui::fitting_font({check_->text()}, check_->width() - indicator, 8.25));
  status_->setFont(ui::fitting_font({"Peer is closing the connection"}, status_->width(), 8.25));
  status_->setToolTip("Link to the station's server");

  connect(check_, &QCheckBox::toggled, this, &LinkPanel::toggled);
  // The status timer runs from start-up.
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &LinkPanel::refresh);
  timer_->start();
}

QString LinkPanel::state_text(int state) {
  const std::optional<LinkStateLook> look = link_state_look(state);
  if (!look) return QString();
  fill(lamp_, look->lamp);
  return ui::latin1(look->text);
}

void LinkPanel::refresh() {
  const QString text = state_text(link_.state());
  status_->setText(text);
  lamp_->setAccessibleDescription(text);
}

void LinkPanel::toggled(bool on) {
  if (on) {
    const LinkTarget t = link_target(settings_);
    if (!t.problem.isEmpty()) window_.session().set_status(t.problem.toLocal8Bit().toStdString());
    link_.connect_to(t.host, t.port);
    window_.session().reset();
    timer_->start();
  } else {
    link_.close();
    refresh();
    timer_->stop();
  }
}

}  // namespace k2::com_a
