// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/com_a/live_link.h"

#include <chrono>

namespace k2::com_a {

LiveLink::LiveLink(QObject* parent, std::size_t limit) : QObject(parent), log_(limit) {
  clock_ = [] {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  };
  connect(&socket_, &live::LinkSocket::received, this, &LiveLink::on_received);
}

void LiveLink::connect_to(const QString& host, quint16 port) {
  socket_.connect_to(host, port);
}

void LiveLink::close() {
  socket_.close();
}

void LiveLink::on_received(const QByteArray& data) {
  // Everything that has arrived is read; only a message of exactly 89 bytes
  // is kept, all else is dropped.
  if (data.size() != kMessageSize) return;
  log_.add(clock_(), reinterpret_cast<const std::uint8_t*>(data.constData()));
  emit messages_added();
}

}  // namespace k2::com_a
