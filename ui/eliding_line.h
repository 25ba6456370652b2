// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only line that never loses characters silently.
//
// A text wider than the line is first given a smaller font, where the line
// has one to fit with (down to a readable floor), and beyond that drawn
// elided with "…". The whole text stays the line's text(), which is what
// screen readers read, and becomes its tool tip while it is elided.
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QString>

namespace k2::ui {

class ElidingLine : public QLineEdit {
  Q_OBJECT

 public:
  // `mode`: where the "…" goes (Qt::ElideRight keeps a number's sign and
  // leading digits, Qt::ElideMiddle a message's start and a path's end).
  explicit ElidingLine(Qt::TextElideMode mode, QWidget* parent = nullptr);

  // `font` for texts that fit in it; a wider text gets the font condensed
  // and smaller, down to `floor_points`, before it is elided.
  void set_fitting(const QFont& font, double floor_points);

  // What the line draws: its text, or the elided form where that is too wide.
  QString shown_text() const;
  bool elided() const;
  // The pixels the text has between the line's margins.
  int room() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void follow_text();

  Qt::TextElideMode mode_;
  bool fitting_ = false;
  QFont fit_font_;
  double floor_points_ = 0;
};

}  // namespace k2::ui
