#include "profiles/com_a/live_link.h"

#include <QTcpSocket>

#include "profiles/com_a/link_state.h"

namespace k2::com_a {

LiveLink::LiveLink(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
  connect(socket_, &QTcpSocket::readyRead, this, &LiveLink::on_ready_read);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
    if (e == QAbstractSocket::RemoteHostClosedError) {
      peer_closed_ = true;
    } else {
      failed_ = true;
    }
  });
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    if (!failed_) peer_closed_ = true;
  });
}

void LiveLink::connect_to(const QString& host, quint16 port) {
  socket_->abort();
  peer_closed_ = false;
  failed_ = false;
  socket_->connectToHost(host, port, QIODevice::ReadOnly);
}

void LiveLink::close() {
  // abort() rather than a graceful close: the state is 0 at once, nothing is
  // left pending, and a new connect can follow right away.
  socket_->abort();
  peer_closed_ = false;
  failed_ = false;
}

int LiveLink::state() const {
  switch (socket_->state()) {
    case QAbstractSocket::UnconnectedState:
      return failed_ ? kError : peer_closed_ ? kPeerClosing : kClosed;
    case QAbstractSocket::HostLookupState:
      return kResolvingHost;
    case QAbstractSocket::ConnectingState:
      return kConnecting;
    case QAbstractSocket::ConnectedState:
      return peer_closed_ ? kPeerClosing : kConnected;
    case QAbstractSocket::BoundState:
      return kOpen;
    case QAbstractSocket::ListeningState:
      return kListening;
    case QAbstractSocket::ClosingState:
      return kPeerClosing;
  }
  return kClosed;
}

void LiveLink::on_ready_read() {
  // Everything that has arrived is read; only a message of exactly 89 bytes
  // is kept, all else is dropped.
  const QByteArray data = socket_->readAll();
  if (data.size() != kMessageSize) return;
  received_.append(QString::fromLatin1(data));
}

}  // namespace k2::com_a
