// SPDX-License-Identifier: GPL-3.0-or-later
// The history window: up to four channels over any time range of the
// archive, on a UTC date-time axis. The mouse wheel zooms, a drag pans, a
// drag with Shift held (or with the right button) zooms into a rectangle;
// "Reset view" shows the whole archive. Each channel is drawn from at most a
// few values per pixel column (the archive's summary), so a million frames
// draw as fast as a thousand; pauses in reception (between passes) show as
// gaps in the line. Below the plot: count, minimum, maximum and mean of every
// channel over the range on show, which "Export range..." writes as a table.
#pragma once

#include <qcustomplot.h>

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "archive/archive.h"
#include "core/profile.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace k2::ui {

class HistoryWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxChannels = 4;

  HistoryWindow(const TelemetryProfile& profile, const archive::ArchiveLocation& where,
                int first_channel, QWidget* parent = nullptr);
  ~HistoryWindow() override;

  // Where "Export range..." writes; empty: cancelled. Tests answer it.
  using AskPath = std::function<QString(QWidget* parent, const QString& suggested)>;
  void set_ask_path(AskPath ask) { ask_path_ = std::move(ask); }

  // Slot i (0..3) shows `channel`, or nothing with -1.
  void set_channel(int slot, int channel);
  int channel(int slot) const { return channels_[static_cast<std::size_t>(slot)]; }
  // The time range on show, UTC ms.
  void set_range(std::int64_t from_ms, std::int64_t to_ms);
  std::int64_t range_from() const;
  std::int64_t range_to() const;
  // The whole archive.
  void reset_view();
  // Reads the range on show again, redraws and updates the figures.
  void refresh();
  // Writes the table of the range on show; true when written.
  bool export_range(const QString& path);

  QCustomPlot* plot() const { return plot_; }
  archive::Archive& archive() { return archive_; }
  // The figures of slot i over the range on show (count 0 when empty).
  const archive::ChannelStats& figures(int slot) const {
    return figures_[static_cast<std::size_t>(slot)];
  }
  QTableWidget* figures_table() const { return table_; }
  QString status_text() const;
  // Points handed to the plot by the last refresh, over all channels.
  long long points_drawn() const { return points_drawn_; }
  // Pixel columns the last refresh reduced to.
  int columns() const { return columns_; }

 private:
  void build();
  void schedule_refresh();
  void range_changed(const QCPRange& range);
  void ask_and_export();
  void set_status(const QString& text);
  QCPAxis* value_axis(int slot) const;
  QString value_text(double v) const;

  const TelemetryProfile& profile_;
  archive::ArchiveLocation where_;
  archive::Archive archive_;
  std::array<int, kMaxChannels> channels_{-1, -1, -1, -1};
  std::array<QComboBox*, kMaxChannels> choosers_{};
  std::array<QCPGraph*, kMaxChannels> graphs_{};
  std::array<archive::ChannelStats, kMaxChannels> figures_{};
  QCustomPlot* plot_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* export_ = nullptr;
  AskPath ask_path_;
  bool refresh_pending_ = false;
  long long points_drawn_ = 0;
  int columns_ = 0;
};

}  // namespace k2::ui
