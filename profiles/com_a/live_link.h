// SPDX-License-Identifier: GPL-3.0-or-later
// The COM A program's TCP live link: a client that reports its state with the
// state numbers 0 to 9 of link_state.h and keeps every message of exactly 89
// bytes (the most recent 100000 of them). Nothing is ever sent.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "live/link_socket.h"
#include "profiles/com_a/message_log.h"

namespace k2::com_a {

class LiveLink : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMessageSize = static_cast<int>(MessageLog::kMessageSize);

  explicit LiveLink(QObject* parent = nullptr, std::size_t limit = MessageLog::kLimit);

  void connect_to(const QString& host, quint16 port);
  void close();
  // 0 "Closed", 4 "Resolving host", 6 "Connecting", 7 "Connected",
  // 8 after the peer closed the connection and 9 after a failure (a reset by
  // the peer included), both kept until close().
  int state() const { return socket_.state(); }
  const live::LinkSocket& socket() const { return socket_; }
  // The received messages of exactly 89 bytes, with their arrival times.
  const MessageLog& messages() const { return log_; }
  // The clock of the arrival times (tests set their own).
  void set_clock(std::function<std::uint64_t()> clock) { clock_ = std::move(clock); }

 signals:
  // A message was added to messages().
  void messages_added();

 private:
  void on_received(const QByteArray& data);
  live::LinkSocket socket_;
  MessageLog log_;
  std::function<std::uint64_t()> clock_;
};

}  // namespace k2::com_a
