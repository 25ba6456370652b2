// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's part of the main window: every file the session reads goes
// to the archive's background writer, whose failures show in the status
// line; "Write Table File..." in the File menu writes the plot-ready table of
// the records loaded; "History..." in the View menu opens the history window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "archive/archive_location.h"
#include "core/record_sources.h"
#include "core/settings.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace k2 {
class Session;
}

namespace k2::archive {
class ArchiveFeed;
class ArchiveWriter;
}  // namespace k2::archive

namespace k2::ui {

class HistoryWindow;

class ArchiveMenu : public QObject, public RecordListener {
  Q_OBJECT

 public:
  ArchiveMenu(QWidget* window, Session& session);
  ~ArchiveMenu() override;

  // "Write Table File..." into the File menu, before `before`.
  void add_file_actions(QMenu* file, QAction* before);
  // "History..." at the end of the View menu, set off from what is there.
  void add_view_actions(QMenu* view);
  // Starts the archive the settings choose (or none).
  void apply_settings(const Settings& settings);

  // Where a file is written; empty: cancelled. Tests answer it.
  using AskPath = std::function<QString(QWidget* parent, const QString& suggested)>;
  void set_ask_path(AskPath ask) { ask_path_ = std::move(ask); }

  void write_table();
  void show_history();
  const archive::ArchiveLocation& location() const { return where_; }
  archive::ArchiveWriter* writer() const { return writer_.get(); }
  HistoryWindow* history() const;
  const RecordSources& sources() const { return sources_; }

  void records_added(const Session& session, const std::string& source, int first,
                     int last) override;
  void store_reset(const Session& session) override;

 private:
  QWidget* window_;
  Session& session_;
  RecordSources sources_;
  archive::ArchiveLocation where_;
  std::unique_ptr<archive::ArchiveWriter> writer_;
  std::unique_ptr<archive::ArchiveFeed> feed_;
  QPointer<HistoryWindow> history_;
  QAction* history_action_ = nullptr;
  AskPath ask_path_;
};

}  // namespace k2::ui
