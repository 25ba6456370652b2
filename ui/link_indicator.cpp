// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/link_indicator.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include "ui/twips.h"

namespace k2::ui {

namespace {

QLabel* text_label(QWidget* client, const char* name, const char* accessible, const Box& b) {
  // A box of zero or negative width yields no label at all. Every setter must therefore accept
  // null.
  if (b.w <= 0) return nullptr;
  auto* l = new QLabel(client);
  l->setObjectName(name);
  l->setAccessibleName(accessible);
  l->setGeometry(px_rect(b));
  // The application font is set outright so the label does not take on a parent's font, such as a
  // bold frame title.
  l->setFont(QApplication::font());
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

void set_plain(QLabel* l, const QString& text) {
  // Unchanged text is skipped, so repeated updates with the same counter text neither repaint nor
  // change the accessible description.
  if (!l || l->text() == text) return;
  l->setText(text);
  l->setAccessibleDescription(text);
}

}  // namespace

LinkIndicator::LinkIndicator(QWidget* client, const WindowGeometry& g) : QObject(client) {
  if (g.link_lamp.w > 0) {
    lamp_ = new QLabel(client);
    lamp_->setObjectName("ShapeLamp");
    lamp_->setAccessibleName("Link lamp");
    lamp_->setGeometry(px_rect(g.link_lamp));
    // The lamp is a label whose filled background is its colour, and show_state sets that colour
    // through the palette's Window role.
    lamp_->setAutoFillBackground(true);
    lamp_->setFrameShape(QFrame::Box);
  }
  status_ = text_label(client, "LabelLinkStatus", "Link status", g.link_status);
  if (status_) {
    // Grey text, as the status line's.
    QPalette p = status_->palette();
    p.setColor(QPalette::WindowText, QColor(128, 128, 128));
    status_->setPalette(p);
  }
  countdown_ = text_label(client, "LabelLinkCountdown", "Next attempt", g.link_countdown);
  received_ = text_label(client, "LabelLinkReceived", "Received", g.link_received);
  last_ = text_label(client, "LabelLinkLast", "Last frame", g.link_last);
  // The lamp starts light grey and every text starts empty, so the row has a defined look before
  // the first link state arrives.
  show_state(QColor(192, 192, 192), QString(), QString());
}

void LinkIndicator::show_state(const QColor& lamp, const QString& text,
                               const QString& description) {
  if (lamp_) {
    QPalette p = lamp_->palette();
    // The palette is replaced only when the colour differs, which avoids a repaint on every call
    // with the same state.
    if (p.color(QPalette::Window) != lamp) {
      p.setColor(QPalette::Window, lamp);
      lamp_->setPalette(p);
    }
    lamp_->setAccessibleDescription(description);
  }
  // The full text is stored before the null check, so status_text() reports it even when the
  // geometry has no status label.
  status_full_ = text;
  if (!status_) return;
  const QFontMetrics m(status_->font());
  // Text that fits is shown whole. Longer text is shortened in the middle to the label's pixel
  // width, so it keeps both its start and its end.
  const QString shown = m.horizontalAdvance(text) <= status_->width()
                            ? text
                            : m.elidedText(text, Qt::ElideMiddle, status_->width());
  if (status_->text() != shown) status_->setText(shown);
  // The tool tip is cleared once the text fits again, so a stale long text does not linger.
  status_->setToolTip(shown == text ? QString() : text);
  status_->setAccessibleDescription(description);
}

void LinkIndicator::show_countdown(const QString& text) {
  set_plain(countdown_, text);
}

void LinkIndicator::show_received(const QString& text) {
  set_plain(received_, text);
}

void LinkIndicator::show_last(const QString& text) {
  set_plain(last_, text);
}

QString reconnect_text(int seconds) {
  return QString("reconnect in %1 s").arg(seconds);
}

QString age_text(const QString& what, long long seconds) {
  // Negative ages count as 0. Integer division truncates: 59 gives "59 s ago", 125 gives "2 min
  // ago", and 7300 gives "2 h ago".
  if (seconds < 0) seconds = 0;
  if (seconds < 60) return QString("%1 %2 s ago").arg(what).arg(seconds);
  if (seconds < 3600) return QString("%1 %2 min ago").arg(what).arg(seconds / 60);
  return QString("%1 %2 h ago").arg(what).arg(seconds / 3600);
}

}  // namespace k2::ui
