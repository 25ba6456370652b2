// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/kiss_client.h"

#include <QTimer>
#include <algorithm>

namespace k2::live {

KissClient::KissClient(QObject* parent) : QObject(parent), retry_timer_(new QTimer(this)) {
  retry_timer_->setSingleShot(true);
  retry_timer_->setTimerType(Qt::PreciseTimer);  // the countdown shows its seconds
  connect(retry_timer_, &QTimer::timeout, this, &KissClient::retry);
  connect(&socket_, &LinkSocket::connected, this, [this] {
    emit connected();
    emit changed();
  });
  connect(&socket_, &LinkSocket::received, this, [this](const QByteArray& data) {
    bytes_ += data.size();
    emit received(data);
  });
  connect(&socket_, &LinkSocket::ended, this, [this] {
    // A retry is planned only while the link is wanted; the timer then calls retry(), which checks
    // wanted_ again before connecting.
    if (wanted_) retry_timer_->start(reconnect_ms_);
    emit ended();
    emit changed();
  });
}

void KissClient::start(const QString& host, quint16 port) {
  host_ = host;
  port_ = port;
  wanted_ = true;
  bytes_ = 0;
  retry();
}

void KissClient::stop() {
  wanted_ = false;
  retry_timer_->stop();
  socket_.close();
  emit changed();
}

void KissClient::retry() {
  // Stopped first because start() calls this directly: a countdown left over from an earlier end
  // would otherwise fire later and make a second attempt.
  retry_timer_->stop();
  if (!wanted_) return;
  socket_.connect_to(host_, port_);
  emit changed();
}

std::optional<int> KissClient::seconds_to_retry() const {
  if (!retry_timer_->isActive()) return std::nullopt;
  // Capped at the interval, so lowering set_reconnect_interval() while the timer runs never shows
  // more seconds than the new wait.
  const int ms = std::min(retry_timer_->remainingTime(), reconnect_ms_);
  // Rounded up: 4001 ms gives 5, 1000 gives 1 and 1 gives 1; a timer with 0 ms or less left shows
  // 0.
  return ms <= 0 ? 0 : (ms + 999) / 1000;
}

}  // namespace k2::live
