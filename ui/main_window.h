// SPDX-License-Identifier: GPL-3.0-or-later
// The program's only main window (Form1): the channel grid, the record's time
// fields, the trend chart in its frame and the bottom line with the status
// line, the record counter and the scroll bar. It puts these together, holds
// the menus and the batch commands, and follows the core's Session: menu
// commands, clicks and scroll changes become calls on it, its changes are
// shown. The grid (channel_grid.h), the keyboard (record_keys.h) and the
// screenshot (screenshot.h) have files of their own.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "core/session.h"
#include "core/settings.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace k2::ui {

class AboutBox;
class ArchiveMenu;
class ChannelGrid;
class Dialogs;
class FrameBytesWindow;
class Screenshot;
class TrendChart;

class MainWindow : public QMainWindow, private ViewSink {
  Q_OBJECT

 public:
  MainWindow(Session& session, Dialogs& dialogs, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The open command of the File menu for one reader.
  void open_command(InputKind kind);
  // Loads files as one batch, each with the reader its name picks (.kss:
  // KISS capture where the program reads them), as files dropped on the
  // window are.
  void open_paths(const std::vector<std::string>& paths);
  // Loads a new batch of files with the given readers, as an open command
  // does after its dialog.
  void load_entries(const std::vector<BatchEntry>& entries);
  bool batch_running() const { return batch_running_; }
  // Files dropped on the window load as files named on the command line do.
  void drop_urls(const QList<QUrl>& urls);
  void show_about();
  // The settings read at start-up: the "S" button and the screenshot folder.
  void apply_settings(const Settings& settings);
  const Settings& settings() const { return settings_; }
  // The "S" button: saves the client area as a bitmap and hands it to the
  // converter.
  void take_screenshot();
  // "Go to Record...": asks for a record number or a time and shows that
  // record (find_record()); what names none is reported in the status line.
  void go_to_record();
  // "Frame Bytes": the frame of the record on show as a hex dump, in a
  // window of its own that follows the record.
  void show_frame_bytes();
  FrameBytesWindow* frame_bytes_window() const { return frame_bytes_; }
  // The archive, the table file and the history window.
  ArchiveMenu* archive_menu() const { return archive_menu_; }

  Session& session() { return session_; }
  QWidget* client() const { return client_; }
  const ChannelGrid& grid() const { return *grid_; }
  TrendChart* chart() const { return chart_; }
  QCheckBox* bar_box() const { return bar_box_; }
  QPushButton* screenshot_button() const { return screenshot_button_; }
  QScrollBar* scroll_bar() const { return scroll_; }
  Screenshot& screenshot() { return *screenshot_; }
  AboutBox* about_box() const { return about_; }
  const std::vector<BatchEntry>& file_list() const { return file_list_; }

 signals:
  // An open command or dropped files start a new load (before the store is
  // emptied).
  void open_started();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  // ViewSink
  void status_changed() override;
  void counter_changed() override;
  void scroll_range_changed() override;
  void value_texts_changed() override;
  void selection_changed() override;
  void chart_changed(int channel) override;
  bool process_events() override;
  // Puts the session's status, counter and scroll range on the screen where
  // they have changed.
  void show_bottom_line();

  void build_menus();
  void build_client();
  void build_chart_frame();
  void build_bottom_line();
  void set_time_text(QLabel* field, const QRect& box, const QRect& caption, const QString& text);
  QString chart_description(int channel, const std::vector<double>& values) const;
  // The number of the record on show, 0 while the store holds none.
  int record_on_show() const;
  void exit_program();
  void load(const std::vector<BatchEntry>& entries);

  Session& session_;
  Dialogs& dialogs_;
  const TelemetryProfile& profile_;

  QWidget* client_ = nullptr;
  std::unique_ptr<ChannelGrid> grid_;
  QLabel* kind_label_ = nullptr;
  QLabel* obc_field_ = nullptr;
  QLabel* rx_field_ = nullptr;
  QGroupBox* frame_ = nullptr;
  TrendChart* chart_ = nullptr;
  QCheckBox* bar_box_ = nullptr;
  QPushButton* screenshot_button_ = nullptr;
  QLineEdit* status_ = nullptr;
  QLineEdit* counter_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  std::vector<QAction*> open_actions_;
  QAction* screenshot_action_ = nullptr;
  FrameBytesWindow* frame_bytes_ = nullptr;
  std::unique_ptr<Screenshot> screenshot_;
  AboutBox* about_ = nullptr;
  ArchiveMenu* archive_menu_ = nullptr;

  Settings settings_;
  std::vector<BatchEntry> file_list_;  // the last selection, each with its reader
  bool batch_running_ = false;
  bool exit_requested_ = false;
  bool updating_ = false;  // the window follows the session: no commands back
  // In a batch the bottom line follows at most every kBatchPaintMs.
  static constexpr int kBatchPaintMs = 40;
  static constexpr unsigned kStatusPending = 1, kCounterPending = 2, kScrollPending = 4;
  unsigned pending_ = 0;
  QElapsedTimer batch_paint_clock_;
};

}  // namespace k2::ui
