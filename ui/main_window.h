// The program's only main window (Form1): the channel grid, the record's time
// fields, the trend chart in its frame and the bottom line with the status
// line, the record counter and the scroll bar. It mirrors the core's Session
// and turns menu commands, clicks and scroll changes into calls on it.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QUrl>
#include <vector>

#include "core/session.h"
#include "core/settings.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace k2::ui {

class AboutBox;
class Dialogs;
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
  void open_paths(const QStringList& paths);
  // Loads a new batch of files with the given readers, as an open command
  // does after its dialog.
  void load_entries(const std::vector<BatchEntry>& entries);
  bool batch_running() const { return batch_running_; }
  // Files dropped on the window load as files named on the command line do.
  void drop_urls(const QList<QUrl>& urls);

  Session& session() { return session_; }
  TrendChart* chart() const { return chart_; }
  QScrollBar* scroll_bar() const { return scroll_; }
  QCheckBox* bar_box() const { return bar_box_; }
  QPushButton* screenshot_button() const { return screenshot_; }
  QWidget* client() const { return client_; }
  const std::vector<QRadioButton*>& option_buttons() const { return options_; }
  const std::vector<QLineEdit*>& value_boxes() const { return values_; }
  const std::vector<QLabel*>& unit_labels() const { return units_; }
  const std::vector<BatchEntry>& file_list() const { return file_list_; }
  void show_about();
  // The settings read at start-up: the "S" button and the screenshot folder.
  void apply_settings(const Settings& settings);
  const Settings& settings() const { return settings_; }
  // The "S" button: saves the client area as a bitmap and hands it to the
  // converter.
  void take_screenshot();
  // Where the converter is started from; empty: beside the program, then PATH.
  void set_converter(const QString& program) { converter_ = program; }
  QString converter_program() const;
  AboutBox* about_box() const { return about_; }

  static QColor grey_box() { return QColor(240, 240, 240); }
  static QColor white_box() { return QColor(255, 255, 255); }
  static QColor yellow_box() { return QColor(255, 255, 192); }

 signals:
  // An open command or dropped files start a new load (before the store is
  // emptied).
  void open_started();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // ViewSink
  void status_changed() override;
  void counter_changed() override;
  void scroll_range_changed() override;
  void value_texts_changed() override;
  void selection_changed() override;
  void chart_changed(int channel) override;
  bool process_events() override;

  void build_menus();
  void build_client();
  void apply_profile();
  void fit_grid_fonts();
  void set_time_text(QLabel* field, const QRect& box, const QRect& caption, const QString& text);
  void set_box_color(QLineEdit* box, const QColor& c);
  QString chart_description(int channel, const std::vector<double>& values) const;
  // A channel's caption, or "Channel i" where it has none.
  QString channel_name(int i) const;
  void exit_program();
  void load(const std::vector<BatchEntry>& entries);
  bool record_key(int key, QObject* target);

  Session& session_;
  Dialogs& dialogs_;
  const TelemetryProfile& profile_;

  QWidget* client_ = nullptr;
  std::vector<QRadioButton*> options_;
  std::vector<QLineEdit*> values_;
  std::vector<QLabel*> units_;
  QButtonGroup* group_ = nullptr;
  QLabel* kind_label_ = nullptr;
  QLabel* obc_field_ = nullptr;
  QLabel* rx_field_ = nullptr;
  QGroupBox* frame_ = nullptr;
  TrendChart* chart_ = nullptr;
  QCheckBox* bar_box_ = nullptr;
  QPushButton* screenshot_ = nullptr;
  QLineEdit* status_ = nullptr;
  QLineEdit* counter_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  std::vector<QAction*> open_actions_;
  std::vector<QWidget*> tab_order_;  // the channels in grid order, then the scroll bar
  AboutBox* about_ = nullptr;

  Settings settings_;
  QString converter_;
  std::vector<BatchEntry> file_list_;  // the last selection, each with its reader
  bool batch_running_ = false;
  bool exit_requested_ = false;
  bool updating_ = false;  // the window follows the session: no commands back
};

}  // namespace k2::ui
