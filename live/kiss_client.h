// SPDX-License-Identifier: GPL-3.0-or-later
// The KISS TCP client of a live session: while the user wants the link it is
// opened again a while after every end, and the time to the next attempt can
// be shown as it counts down.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

#include "live/link_socket.h"

class QTimer;

namespace k2::live {

class KissClient : public QObject {
  Q_OBJECT

 public:
  static constexpr int kReconnectMs = 5000;

  explicit KissClient(QObject* parent = nullptr);

  // The time between the end of a connection and the next attempt.
  void set_reconnect_interval(int ms) { reconnect_ms_ = ms; }
  int reconnect_interval() const { return reconnect_ms_; }

  // The user wants the link to host and port: it opens now, and again after
  // every end until stop().
  void start(const QString& host, quint16 port);
  // The user no longer wants the link: it closes at once, no attempt follows.
  void stop();
  bool wanted() const { return wanted_; }

  LinkSocket& socket() { return socket_; }
  const LinkSocket& socket() const { return socket_; }
  // Whole seconds (rounded up) to the next attempt; nothing while none waits.
  std::optional<int> seconds_to_retry() const;
  // Bytes received since start().
  long long bytes_received() const { return bytes_; }

 signals:
  void connected();
  void received(const QByteArray& data);
  // A connection ended or could not be made; the next attempt is planned.
  void ended();
  // The state or the time to the next attempt changed.
  void changed();

 private:
  void retry();
  LinkSocket socket_;
  QTimer* retry_timer_;
  QString host_;
  quint16 port_ = 0;
  bool wanted_ = false;
  int reconnect_ms_ = kReconnectMs;
  long long bytes_ = 0;
};

}  // namespace k2::live
