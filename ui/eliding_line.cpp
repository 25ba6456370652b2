// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/eliding_line.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/fonts.h"

namespace k2::ui {

namespace {
// QLineEdit keeps this many pixels free left and right of its text.
constexpr int kInnerMargin = 2;
}  // namespace

ElidingLine::ElidingLine(Qt::TextElideMode mode, QWidget* parent) : QLineEdit(parent), mode_(mode) {
  setReadOnly(true);
  // Each change of text re-fits the font and resets the tool tip.
  connect(this, &QLineEdit::textChanged, this, &ElidingLine::follow_text);
}

void ElidingLine::set_fitting(const QFont& font, double floor_points) {
  fitting_ = true;
  fit_font_ = font;
  floor_points_ = floor_points;
  follow_text();
}

int ElidingLine::room() const {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  // This is the same rectangle that paintEvent draws into, so elided() and what is drawn agree on
  // the width.
  return r.marginsRemoved(textMargins()).width() - 2 * kInnerMargin;
}

bool ElidingLine::elided() const {
  return QFontMetrics(font()).horizontalAdvance(text()) > room();
}

QString ElidingLine::shown_text() const {
  return elided() ? QFontMetrics(font()).elidedText(text(), mode_, room()) : text();
}

void ElidingLine::follow_text() {
  // Fitting always starts from `fit_font_`, not from the current font, so a short text that
  // follows a long one gets the full size back.
  if (fitting_) {
    const QString t = text();
    const int width = room();
    QFont f = fit_font_;
    if (QFontMetrics(f).horizontalAdvance(t) > width) {
      FitSteps steps;
      steps.smallest_points = floor_points_;
      f = fitting_font(f, {t}, width, steps);
    }
    // The font is set only when it differs from the current one.
    if (f != font()) setFont(f);
  }
  // This comes after the font change because elided() measures with the current font.
  setToolTip(elided() ? text() : QString());
}

void ElidingLine::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  // A new width changes room(), so the font and the tool tip are worked out again.
  follow_text();
}

void ElidingLine::paintEvent(QPaintEvent* e) {
  // A text that fits is drawn by QLineEdit itself; otherwise the style draws the panel and the
  // elided text is drawn left-aligned into the room() rectangle, without cursor or selection.
  if (!elided()) {
    QLineEdit::paintEvent(e);
    return;
  }
  QPainter p(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  r = r.marginsRemoved(textMargins()).adjusted(kInnerMargin, 0, -kInnerMargin, 0);
  p.setFont(font());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, shown_text());
}

}  // namespace k2::ui
