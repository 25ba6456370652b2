// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/link_socket.h"

#include <QTcpSocket>
#include <cerrno>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <sys/types.h>
#endif

#include "live/link_state.h"

namespace k2::live {

namespace {

enum class Peek { Data, Nothing, Closed, Reset };

// Looks at what waits on the connection without taking it: data, nothing
// yet, the peer's orderly close, or a reset (or another failure).
Peek peek(qintptr descriptor) {
  char c;
#ifdef _WIN32
  const int n = ::recv(static_cast<SOCKET>(descriptor), &c, 1, MSG_PEEK);
  if (n > 0) return Peek::Data;
  if (n == 0) return Peek::Closed;
  return WSAGetLastError() == WSAEWOULDBLOCK ? Peek::Nothing : Peek::Reset;
#else
  ssize_t n;
  do {
    n = ::recv(static_cast<int>(descriptor), &c, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0) return Peek::Data;
  if (n == 0) return Peek::Closed;
  return errno == EAGAIN || errno == EWOULDBLOCK ? Peek::Nothing : Peek::Reset;
#endif
}

}  // namespace

LinkSocket::LinkSocket(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
  connect(socket_, &QTcpSocket::connected, this, &LinkSocket::connected);
  connect(socket_, &QTcpSocket::readyRead, this, &LinkSocket::on_ready_read);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
    if (failed_ || peer_closed_) return;
    const QString at = target();
    switch (e) {
      case QAbstractSocket::RemoteHostClosedError:
        peer_closed();
        return;
      case QAbstractSocket::ConnectionRefusedError:
        fail("Connection refused by " + at);
        return;
      case QAbstractSocket::HostNotFoundError:
        fail("Host not found: " + host_);
        return;
      case QAbstractSocket::SocketTimeoutError:
        fail("No answer from " + at);
        return;
      case QAbstractSocket::NetworkError:
        fail("Network unreachable for " + at);
        return;
      default:
        fail(socket_->errorString() + " (" + at + ")");
        return;
    }
  });
}

LinkSocket::~LinkSocket() {
  socket_->disconnect(this);
}

void LinkSocket::connect_to(const QString& host, quint16 port) {
  ++connection_;
  socket_->abort();
  host_ = host;
  port_ = port;
  peer_closed_ = false;
  failed_ = false;
  reason_.clear();
  // Unbuffered: the data are taken from the connection here, where a reset
  // can be told from an orderly close before the toolkit reads past it.
  socket_->connectToHost(host, port, QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void LinkSocket::close() {
  ++connection_;
  // abort() rather than a graceful close: the state is 0 at once, nothing is
  // left pending, and a new connect can follow right away.
  socket_->abort();
  peer_closed_ = false;
  failed_ = false;
  reason_.clear();
}

void LinkSocket::fail(const QString& reason) {
  failed_ = true;
  reason_ = reason;
  socket_->abort();
  emit ended();
}

void LinkSocket::peer_closed() {
  peer_closed_ = true;
  socket_->abort();
  emit ended();
}

void LinkSocket::on_ready_read() {
  if (socket_->state() != QAbstractSocket::ConnectedState) return;
  // One look and one read an arrival: the toolkit announces the next one
  // (data left over, or the end of the connection) from the event loop, so
  // the window handles its input between two pieces of a long stream.
  const Peek next = peek(socket_->socketDescriptor());
  if (next == Peek::Closed) {
    peer_closed();
    return;
  }
  if (next == Peek::Reset) {
    fail("Connection reset by " + target());
    return;
  }
  // Data, or nothing after all: a read either way, which also lets the
  // toolkit announce the next arrival.
  constexpr qint64 kPiece = 1 << 16;
  const QByteArray data = socket_->read(kPiece);
  const unsigned connection = connection_;
  if (!data.isEmpty()) emit received(data);
  if (connection != connection_) return;  // closed or connected anew meanwhile
  if (socket_->state() != QAbstractSocket::ConnectedState && !failed_ && !peer_closed_) {
    // The connection ended between the look and the read.
    if (socket_->error() == QAbstractSocket::RemoteHostClosedError) {
      peer_closed();
    } else {
      fail(socket_->errorString() + " (" + target() + ")");
    }
  }
}

int LinkSocket::state() const {
  switch (socket_->state()) {
    case QAbstractSocket::UnconnectedState:
      return failed_ ? kError : peer_closed_ ? kPeerClosing : kClosed;
    case QAbstractSocket::HostLookupState:
      return kResolvingHost;
    case QAbstractSocket::ConnectingState:
      return kConnecting;
    case QAbstractSocket::ConnectedState:
      return kConnected;
    case QAbstractSocket::BoundState:
      return kOpen;
    case QAbstractSocket::ListeningState:
      return kListening;
    case QAbstractSocket::ClosingState:
      return kPeerClosing;
  }
  return kClosed;
}

QString LinkSocket::status_text() const {
  const int s = state();
  if (s == kError && !reason_.isEmpty()) return reason_;
  const std::optional<LinkStateLook> look = link_state_look(s);
  return look ? QString::fromLatin1(look->text.data(), static_cast<qsizetype>(look->text.size()))
              : QString();
}

QString LinkSocket::state_description() const {
  const int s = state();
  const std::optional<LinkStateLook> look = link_state_look(s);
  QString text =
      look ? QString::fromLatin1(look->text.data(), static_cast<qsizetype>(look->text.size()))
           : QString();
  if (s == kError && !reason_.isEmpty()) text += ": " + reason_;
  return text;
}

QString LinkSocket::target() const {
  const QString host = host_.contains(':') ? "[" + host_ + "]" : host_;
  return host + ":" + QString::number(port_);
}

}  // namespace k2::live
