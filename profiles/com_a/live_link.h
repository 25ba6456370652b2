// The COM A program's TCP live link: a client socket whose state is reported
// with the state numbers 0 to 9 of link_state.h, collecting every message of
// exactly 89 bytes. Nothing is ever sent.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTcpSocket;

namespace k2::com_a {

class LiveLink : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMessageSize = 89;

  explicit LiveLink(QObject* parent = nullptr);

  void connect_to(const QString& host, quint16 port);
  void close();
  // 0 "Closed", 4 "Resolving host", 6 "Connecting", 7 "Connected",
  // 8 after the peer closed the connection and 9 after a socket error, both
  // kept until close().
  int state() const;
  // The received messages of exactly 89 bytes, one character per byte.
  const QStringList& received() const { return received_; }

 private:
  void on_ready_read();
  QTcpSocket* socket_;
  bool peer_closed_ = false;
  bool failed_ = false;
  QStringList received_;
};

}  // namespace k2::com_a
