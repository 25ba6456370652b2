// SPDX-License-Identifier: GPL-3.0-or-later
// The row of a live link in the main window: the status lamp, the link status
// text and the counters beside them, placed where the profile's link geometry
// says. The texts use the window's normal font; a status text longer than its
// place is shortened in the middle and shown whole in its tool tip.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include "core/profile.h"

class QLabel;
class QWidget;

namespace k2::ui {

class LinkIndicator : public QObject {
  Q_OBJECT

 public:
  // Controls for the link boxes of `g` that have a width (the check box
  // left out), children of `client`.
  LinkIndicator(QWidget* client, const WindowGeometry& g);

  QLabel* lamp() const { return lamp_; }
  QLabel* status() const { return status_; }
  QLabel* countdown() const { return countdown_; }
  QLabel* received() const { return received_; }
  QLabel* last() const { return last_; }

  // The lamp's colour, the status text, and what a screen reader says for
  // the link status (the state, and the reason where there is one).
  void show_state(const QColor& lamp, const QString& text, const QString& description);
  // The texts beside them; controls the geometry leaves out are passed over.
  void show_countdown(const QString& text);
  void show_received(const QString& text);
  void show_last(const QString& text);

  // The status text as set, before any shortening.
  const QString& status_text() const { return status_full_; }

 private:
  QLabel* lamp_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* countdown_ = nullptr;
  QLabel* received_ = nullptr;
  QLabel* last_ = nullptr;
  QString status_full_;
};

// "reconnect in 4 s"; "last frame 3 s ago", "... 5 min ago", "... 2 h ago".
QString reconnect_text(int seconds);
QString age_text(const QString& what, long long seconds);

}  // namespace k2::ui
