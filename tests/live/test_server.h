// SPDX-License-Identifier: GPL-3.0-or-later
// A KISS TCP server on 127.0.0.1 for the live tests: it accepts the client,
// sends what the test says, closes, resets, goes away and comes back on the
// same port.
#pragma once

#include <sys/socket.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <string>

namespace k2::testing {

// Runs the event loop until `done` holds or `ms` have passed.
inline bool wait_until(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(1);
  }
  return true;
}

class TestServer {
 public:
  TestServer() { listen(0); }
  ~TestServer() { drop(); }

  bool listen(quint16 port) {
    const bool ok = server_.listen(QHostAddress::LocalHost, port);
    if (ok) port_ = server_.serverPort();
    return ok;
  }
  // Stops listening: connections are refused until listen(port()) again.
  void stop_listening() { server_.close(); }
  quint16 port() const { return port_; }

  // Waits for the client and takes its connection.
  bool accept(int ms = 5000) {
    if (!wait_until([&] { return server_.hasPendingConnections(); }, ms)) return false;
    peer_ = server_.nextPendingConnection();
    return peer_ != nullptr;
  }
  QTcpSocket* peer() const { return peer_; }

  // Sends the bytes and waits until they have left.
  void send(const std::string& bytes) {
    if (!peer_) return;
    peer_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    wait_until([&] { return !peer_ || peer_->bytesToWrite() == 0; });
  }
  // Sends each byte as an arrival of its own: the next goes only once
  // `received` (the client's count of bytes taken) has grown past it.
  void send_bytewise(const std::string& bytes, const std::function<long long()>& received) {
    const long long start = received();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      send(bytes.substr(i, 1));
      wait_until([&] { return received() >= start + static_cast<long long>(i) + 1; }, 2000);
    }
  }
  // An orderly close of the connection.
  void close() {
    if (!peer_) return;
    peer_->disconnectFromHost();
    peer_ = nullptr;
  }
  // Ends the connection with a reset.
  void reset() {
    if (!peer_) return;
    const linger lg{1, 0};
    ::setsockopt(static_cast<int>(peer_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &lg,
                 sizeof lg);
    peer_->abort();
    peer_ = nullptr;
  }

 private:
  void drop() {
    if (peer_) peer_->abort();
    server_.close();
  }
  QTcpServer server_;
  QPointer<QTcpSocket> peer_;
  quint16 port_ = 0;
};

}  // namespace k2::testing
