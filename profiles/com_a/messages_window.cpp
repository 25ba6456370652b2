// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/com_a/messages_window.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/kiss_timestamp.h"
#include "profiles/com_a/live_link.h"

namespace k2::com_a {

// Returns an empty text when utc_time_text gives none. Otherwise it appends the milliseconds
// zero-padded to three digits, so 1005 ms ends in ".005".
QString arrival_text(std::uint64_t ms) {
  const std::optional<std::string> t = utc_time_text(ms);
  if (!t) return QString();
  return QString::fromStdString(*t) + QString(".%1").arg(ms % 1000, 3, 10, QChar('0'));
}

// Writes two upper-case hex digits per byte, from the high and the low four bits, with one space
// between bytes. 0xA2 becomes "A2", and the 89 bytes make 266 characters, within the 267 reserved.
QString hex_text(const MessageLog::Message& m) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  QString out;
  out.reserve(static_cast<qsizetype>(m.bytes.size() * 3));
  for (const std::uint8_t b : m.bytes) {
    if (!out.isEmpty()) out += ' ';
    out += QChar(kDigits[b >> 4]);
    out += QChar(kDigits[b & 15]);
  }
  return out;
}

MessageModel::MessageModel(const MessageLog& log, QObject* parent)
    : QAbstractTableModel(parent), log_(log), shown_received_(log.received()) {}

int MessageModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows, so a valid parent gets none.
  return parent.isValid() ? 0 : static_cast<int>(log_.size());
}

int MessageModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant MessageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(log_.size())) return {};
  const MessageLog::Message& m = log_.at(static_cast<std::size_t>(index.row()));
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    switch (index.column()) {
      case 0:
        // The numbers count every message ever received, so each stays with its message when old
        // ones are dropped. With 5 dropped, row 0 shows 6.
        return QString::number(log_.dropped() + index.row() + 1);
      case 1:
        return arrival_text(m.arrival_ms);
      case 2:
        return hex_text(m);
    }
  }
  if (role == Qt::TextAlignmentRole && index.column() == 0) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant MessageModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return QString("#");
    case 1:
      return QString("Arrival (UTC)");
    case 2:
      return QString("Bytes");
  }
  return {};
}

void MessageModel::refresh() {
  // Compares the received count, not the size. Once the log is full, its size stays at the limit
  // while its contents shift with each message.
  if (log_.received() == shown_received_) return;
  shown_received_ = log_.received();
  // Old rows may have gone and all numbers moved: the rows are read anew.
  beginResetModel();
  endResetModel();
}

MessagesWindow::MessagesWindow(const LiveLink& link, QWidget* parent)
    : QWidget(parent, Qt::Window),
      link_(link),
      model_(new MessageModel(link.messages(), this)),
      summary_(new QLabel(this)),
      view_(new QTableView(this)),
      timer_(new QTimer(this)) {
  setObjectName("ReceivedMessages");
  setWindowTitle("Received Messages");
  summary_->setObjectName("MessagesSummary");
  summary_->setAccessibleName("Messages");
  view_->setObjectName("MessagesList");
  view_->setAccessibleName("Received messages");
  view_->setModel(model_);
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->horizontalHeader()->setStretchLastSection(true);
  const QFontMetrics m(view_->font());
  // Column widths come from digit widths in the view's fixed font: ten digits for the number, and
  // the time's 23 characters plus two of margin.
  view_->setColumnWidth(0, m.horizontalAdvance("0000000000"));
  view_->setColumnWidth(1, m.horizontalAdvance("0000-00-00 00:00:00.000  "));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(view_);
  // After the first two columns take about 35 digit widths, 110 leave room for roughly 75 of the
  // bytes' 266 characters, hence the sideways scroll.
  resize(m.horizontalAdvance(QString(110, '0')), 420);  // the bytes scroll sideways
  // The list follows a flood a few times a second, not at every message.
  timer_->setInterval(250);
  connect(timer_, &QTimer::timeout, this, &MessagesWindow::refresh);
  timer_->start();
}

void MessagesWindow::refresh() {
  // A hidden window skips the model reset. show_messages calls refresh right after show, so the
  // window catches up then.
  if (!isVisible()) return;  // brought up to date when shown again
  QScrollBar* bar = view_->verticalScrollBar();
  // Read before the reset, since resetting the model moves the scroll bar. The list is pulled to
  // its end only if the user was already there.
  const bool at_end = bar->value() >= bar->maximum();
  model_->refresh();
  const MessageLog& log = link_.messages();
  QString text = QString("%1 messages").arg(log.received());
  if (log.dropped() > 0) {
    text += QString(", the oldest %1 dropped (the list keeps the newest %2)")
                .arg(log.dropped())
                .arg(log.limit());
  }
  summary_->setText(text);
  if (at_end) view_->scrollToBottom();
}

}  // namespace k2::com_a
