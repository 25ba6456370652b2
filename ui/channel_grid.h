// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's channel grid, built from the profile: for each channel an
// option button with its caption, a read-only value box and a unit label, in
// the cell the profile gives it. Channels without a cell have their controls
// out of sight. The grid shows the values and the selection it is handed.
#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <vector>

#include "core/profile.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStyle;
class QWidget;

namespace k2::ui {

class ChannelGrid {
 public:
  // The value boxes' background: before any selection, for the selected
  // channel, for the others.
  static QColor grey_box() { return QColor(240, 240, 240); }
  static QColor yellow_box() { return QColor(255, 255, 192); }
  static QColor white_box() { return QColor(255, 255, 255); }

  // Builds the grid's controls as children of `client`.
  ChannelGrid(QWidget* client, const TelemetryProfile& profile);

  // The option buttons, one exclusive group whose ids are the channel numbers.
  QButtonGroup* group() const { return group_; }
  const std::vector<QRadioButton*>& options() const { return options_; }
  const std::vector<QLineEdit*>& values() const { return values_; }
  const std::vector<QLabel*>& units() const { return units_; }
  // The option buttons of the visible cells in grid order, row by row.
  const std::vector<QWidget*>& tab_order() const { return tab_order_; }

  // Puts the profile's captions and units on the buttons and labels.
  void show_captions();
  // One text per channel.
  void show_values(const std::vector<std::string>& texts);
  // Marks `checked` (-1: none): its value box yellow and the others white
  // once a selection has been made, all grey before.
  void show_selection(int checked, bool selection_made);

 private:
  void fit_fonts(const QStyle& style);

  const TelemetryProfile& profile_;
  QButtonGroup* group_;
  std::vector<QRadioButton*> options_;
  std::vector<QLineEdit*> values_;
  std::vector<QLabel*> units_;
  std::vector<QWidget*> tab_order_;
};

// A channel's caption, or "Channel i" where it has none: how screen readers
// and the chart's description name it.
QString channel_name(const TelemetryProfile& profile, int channel);

}  // namespace k2::ui
