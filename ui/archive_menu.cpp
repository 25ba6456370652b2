// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/archive_menu.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "archive/archive_feed.h"
#include "archive/archive_writer.h"
#include "core/session.h"
#include "core/table_export.h"
#include "ui/history_window.h"

namespace k2::ui {

// Parenting to the window makes Qt delete this object along with the window.
ArchiveMenu::ArchiveMenu(QWidget* window, Session& session)
    : QObject(window), window_(window), session_(session) {
  // From now on the session reports every added record range and every store reset here, so the
  // table sources and the archive feed see all records.
  session_.set_record_listener(this);
}

ArchiveMenu::~ArchiveMenu() {
  if (writer_) writer_->copy_pending();  // the session may go before the writer is done
  // Unregistering means the session stops calling into this object once it is being destroyed.
  session_.set_record_listener(nullptr);
  // The history window is created without a parent, so it is deleted here; if it is already gone,
  // the QPointer is null and the delete does nothing.
  delete history_;
}

HistoryWindow* ArchiveMenu::history() const {
  return history_.data();
}

void ArchiveMenu::add_file_actions(QMenu* file, QAction* before) {
  auto* table = new QAction("Write Table File...", file);
  table->setObjectName("WriteTableFile");
  connect(table, &QAction::triggered, this, &ArchiveMenu::write_table);
  file->insertAction(before, table);
  file->insertSeparator(before);
}

void ArchiveMenu::add_view_actions(QMenu* view) {
  // A separator is added only when the menu already has items, so an empty View menu does not
  // start with one.
  if (!view->actions().isEmpty()) view->addSeparator();
  history_action_ = view->addAction("History...");
  history_action_->setObjectName("MnuHistory");
  connect(history_action_, &QAction::triggered, this, &ArchiveMenu::show_history);
}

void ArchiveMenu::apply_settings(const Settings& settings) {
  // Copies pending in the old writer are finished first. The feed is dropped before the writer
  // because it was built on a reference to that writer.
  if (writer_) writer_->copy_pending();
  feed_.reset();
  writer_.reset();
  where_ = archive::archive_location(settings);
  // The History command is enabled only while the location is usable.
  if (history_action_) history_action_->setEnabled(where_.usable());
  if (!where_.usable()) {
    // An unusable location with no error text returns quietly, with no status message; that is the
    // "no archive" case.
    if (!where_.error.isEmpty()) session_.set_status(where_.error.toStdString());
    return;
  }
  writer_ = std::make_unique<archive::ArchiveWriter>(where_, session_.profile());
  connect(writer_.get(), &archive::ArchiveWriter::failed, this,
          [this](const QString& text) { session_.set_status(text.toLocal8Bit().toStdString()); });
  // Records that arrive after this go through the feed to the new writer.
  feed_ = std::make_unique<archive::ArchiveFeed>(*writer_);
}

void ArchiveMenu::records_added(const Session& session, const std::string& source, int first,
                                int last) {
  // The sources are updated even when there is no archive, so a table file can be written without
  // one.
  sources_.records_added(session, source, first, last);
  if (feed_) feed_->records_added(session, source, first, last);
}

void ArchiveMenu::store_reset(const Session& session) {
  if (feed_) feed_->store_reset(session);
}

void ArchiveMenu::write_table() {
  const std::string& current = session_.current_path();
  // With no input file there is nothing to name the table after, so no dialog opens.
  if (current.empty()) {
    session_.set_status(std::string(kNoInputFileText));
    return;
  }
  // Beside the input file: "pass.txt" suggests "pass_table.csv".
  const QString input = QString::fromLocal8Bit(current.c_str());
  const QFileInfo info(input);
  const QString suggested = info.absoluteDir().filePath(info.completeBaseName() + "_table.csv");
  // A test-supplied ask_path_ replaces the file dialog.
  const QString path = ask_path_
                           ? ask_path_(window_, suggested)
                           : QFileDialog::getSaveFileName(window_, "Write Table File", suggested,
                                                          "Table Files (*.csv);;All Files (*)");
  if (path.isEmpty()) return;
  write_table_file(session_, sources_, path.toLocal8Bit().toStdString());
}

void ArchiveMenu::show_history() {
  // The action is disabled in this case, but a direct call must still be refused.
  if (!where_.usable()) return;
  if (!history_) {
    // Opened on top of the main window, its own window, never modal.
    history_ = new HistoryWindow(session_.profile(), where_, session_.selected_channel());
    history_->setWindowIcon(window_->windowIcon());
    if (writer_) {
      // Using the history window as the context ends the connection when that window is destroyed.
      // Each written batch refreshes it.
      connect(writer_.get(), &archive::ArchiveWriter::written, history_.data(),
              [this] { history_->refresh(); });
    }
  } else {
    // An existing window is reused and its view is reset instead of building a new one.
    history_->reset_view();
  }
  history_->show();
  history_->raise();
  history_->activateWindow();
}

}  // namespace k2::ui
