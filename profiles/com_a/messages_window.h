// SPDX-License-Identifier: GPL-3.0-or-later
// The window that lists the 89-byte messages of the COM A live link: the
// number of each, its arrival time and its bytes in hex, newest last.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include "profiles/com_a/message_log.h"

class QLabel;
class QTableView;
class QTimer;

namespace k2::com_a {

class LiveLink;

// The messages kept, one row each: "#", "Arrival (UTC)", "Bytes".
class MessageModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit MessageModel(const MessageLog& log, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  // The log has changed: the rows follow it.
  void refresh();

 private:
  const MessageLog& log_;
  long long shown_received_ = 0;
};

// "2024-05-01 10:14:02.123"; the bytes as "86 A2 40 ...".
QString arrival_text(std::uint64_t ms);
QString hex_text(const MessageLog::Message& m);

class MessagesWindow : public QWidget {
  Q_OBJECT

 public:
  MessagesWindow(const LiveLink& link, QWidget* parent = nullptr);
  MessageModel* model() const { return model_; }
  QTableView* view() const { return view_; }
  QLabel* summary() const { return summary_; }
  // Shows what has arrived while the window is shown; the list stays at its
  // end while it was there.
  void refresh();

 private:
  const LiveLink& link_;
  MessageModel* model_;
  QLabel* summary_;
  QTableView* view_;
  QTimer* timer_;
};

}  // namespace k2::com_a
