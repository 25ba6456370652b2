// SPDX-License-Identifier: GPL-3.0-or-later
// A live KISS stream into a session: the bytes go through the streaming KISS
// reader as a file's do, and every frame is appended to the capture file as it
// arrives, each data frame after a 28-byte timestamp frame with its reception
// time, so that reading the capture file later gives the same records.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture_file.h"
#include "core/kiss_tap.h"
#include "core/session.h"

namespace k2 {

class LiveFeed : private KissTap {
 public:
  // Milliseconds since 1970-01-01 00:00 UTC.
  using Clock = std::function<std::uint64_t()>;
  static std::uint64_t system_clock_ms();

  explicit LiveFeed(Session& session, Clock clock = system_clock_ms);
  LiveFeed(const LiveFeed&) = delete;
  LiveFeed& operator=(const LiveFeed&) = delete;

  // Where every frame is appended (the capture file); nullptr: nowhere.
  void set_capture(FrameRecorder* capture) { capture_ = capture; }

  // A connection was made: until a timestamp frame comes in it, its frames
  // take the clock's time at their arrival.
  void begin_connection();
  // Bytes as they arrived, in pieces of any size.
  void feed(std::string_view bytes);
  // The connection ended: a frame it cut off is taken as the end of a file's is.
  void end_connection();

  // Data frames received (timestamp frames not counted), of any kind.
  long long frames_received() const { return frames_; }
  // The clock's time at the last data frame; nothing before the first.
  std::optional<std::uint64_t> last_frame_ms() const { return last_frame_ms_; }
  // Frames of the program's kind that found the store full since the start.
  long long frames_not_stored() const {
    return session_.frames_not_stored() - not_stored_at_start_;
  }

 private:
  void frame_cut(std::string_view raw, KissFrameKind kind) override;

  Session& session_;
  Clock clock_;
  KissReader reader_;
  FrameRecorder* capture_ = nullptr;
  bool timed_ = false;  // a timestamp frame came in this connection
  long long frames_ = 0;
  std::optional<std::uint64_t> last_frame_ms_;
  long long not_stored_at_start_;
};

}  // namespace k2
