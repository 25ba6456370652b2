// SPDX-License-Identifier: GPL-3.0-or-later
// A TCP client link that only receives: it reports its state with the state
// numbers of link_state.h, tells why it failed with host and port, and tells a
// connection reset by the peer from an orderly close.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace k2::live {

class LinkSocket : public QObject {
  Q_OBJECT

 public:
  explicit LinkSocket(QObject* parent = nullptr);
  ~LinkSocket() override;

  // Opens a connection to host and port and returns at once; progress shows
  // in the state. A connection already open is dropped first.
  void connect_to(const QString& host, quint16 port);
  // Drops the connection at once; the state becomes 0 "Closed".
  void close();

  // 0 "Closed", 4 "Resolving host", 6 "Connecting", 7 "Connected",
  // 8 after the peer closed the connection and 9 "Error" after a failure
  // (a reset by the peer included), both kept until close() or a new connect.
  int state() const;
  // Why the link is in state 9, with host and port: "Connection refused by
  // 127.0.0.1:8001", "Host not found: station.local", "Connection reset by
  // ..."; empty in every other state.
  const QString& reason() const { return reason_; }
  // What the link status text shows: the reason in state 9, else the text of
  // the state.
  QString status_text() const;
  // The state's text, and the reason after it where there is one: what a
  // screen reader says for the link status.
  QString state_description() const;
  // "host:port" of the last connect (an IPv6 address in brackets).
  QString target() const;

 signals:
  // The connection is made.
  void connected();
  // Everything that has arrived at once, in the order it came.
  void received(const QByteArray& data);
  // The connection could not be made, or it ended from the peer's side or by
  // a failure (not by close()).
  void ended();

 private:
  void on_ready_read();
  void fail(const QString& reason);
  void peer_closed();

  QTcpSocket* socket_;
  QString host_;
  quint16 port_ = 0;
  unsigned connection_ = 0;  // counts connects and closes
  bool peer_closed_ = false;
  bool failed_ = false;
  QString reason_;
};

}  // namespace k2::live
