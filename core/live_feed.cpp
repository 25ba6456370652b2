// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/live_feed.h"

#include <chrono>

#include "core/kiss_timestamp.h"

namespace k2 {

std::uint64_t LiveFeed::system_clock_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

LiveFeed::LiveFeed(Session& session, Clock clock)
    : session_(session),
      clock_(std::move(clock)),
      reader_(session),
      not_stored_at_start_(session.frames_not_stored()) {
  reader_.set_tap(this);
}

void LiveFeed::begin_connection() {
  timed_ = false;
}

void LiveFeed::feed(std::string_view bytes) {
  reader_.feed(bytes);
  if (capture_) capture_->sync();
}

void LiveFeed::end_connection() {
  reader_.finish();
  if (capture_) capture_->sync();
}

void LiveFeed::frame_cut(std::string_view raw, KissFrameKind kind) {
  if (kind != KissFrameKind::Data) {
    if (kind == KissFrameKind::Timestamp) timed_ = true;
    if (capture_) capture_->append_frame(raw);
    return;
  }
  const std::uint64_t now = clock_();
  ++frames_;
  last_frame_ms_ = now;
  FrameBuffer& fb = session_.buffer();
  if (!timed_) fb.pending_rx_time = utc_time_text(now).value_or(std::string());
  // In the capture file a 28-byte timestamp frame comes first. Its bytes stay
  // in the buffer beyond a frame shorter than it, so they are put there now,
  // and the time is taken as that frame gives it: reading the file gives
  // these very records.
  const std::string stamp = text_timestamp_data(fb.pending_rx_time, now);
  const int data_bytes = fb.pdu_length - 1;
  for (int k = data_bytes < 0 ? 0 : data_bytes; k < static_cast<int>(stamp.size()); ++k) {
    fb.bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(stamp[k]);
  }
  fb.pending_rx_time = stamp.substr(0, kRxTimeLength);
  if (capture_) {
    capture_->append_framed(kiss_frame_bytes(kTimestampType, stamp));
    capture_->append_frame(raw);
  }
}

}  // namespace k2
