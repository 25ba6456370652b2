// SPDX-License-Identifier: GPL-3.0-or-later
// A live session of the programs that read KISS: the client's bytes go into
// the session through the live feed, every frame into the capture file.
// Shared by the window and the headless mode.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <memory>
#include <string>

#include "core/capture_file.h"
#include "core/kiss_server.h"
#include "core/live_feed.h"
#include "core/session.h"
#include "live/kiss_client.h"

namespace k2::live {

class LiveSession : public QObject {
  Q_OBJECT

 public:
  explicit LiveSession(Session& session, QObject* parent = nullptr);
  ~LiveSession() override;

  // The clock of frames without a timestamp frame (tests set their own).
  void set_clock(LiveFeed::Clock clock) { clock_ = std::move(clock); }
  KissClient& client() { return client_; }
  const KissClient& client() const { return client_; }

  // Starts a live session like an open command starts a load: the capture
  // file PROGRAM-YYYYMMDD-HHMMSS.kss (UTC now) is made in `capture_folder`,
  // the session's load begins, named after it, and the link opens. Where no
  // capture file can be made the stream is still decoded and the status line
  // says so. A session already running is stopped first.
  void start(const ServerAddress& server, const std::string& capture_folder);
  // Ends the session: the link closes, a frame it cut off is decoded, the
  // capture file is put on the disk and closed. The records stay.
  void stop();
  bool active() const { return feed_ != nullptr; }

  const std::string& capture_path() const { return capture_path_; }
  bool capturing() const { return capture_.is_open() && capture_.good(); }
  // Data frames received since start(); 0 without a session.
  long long frames_received() const { return feed_ ? feed_->frames_received() : 0; }
  std::optional<std::uint64_t> last_frame_ms() const {
    return feed_ ? feed_->last_frame_ms() : std::nullopt;
  }
  long long frames_not_stored() const { return feed_ ? feed_->frames_not_stored() : 0; }
  std::uint64_t now_ms() const { return clock_(); }
  // Puts in the status line what did not go where it should: frames that
  // found the store full, a capture file that could not be written. Done by
  // the session itself at most every kReportMs while frames arrive.
  void report_losses();
  static constexpr int kReportMs = 250;

 signals:
  // Bytes came in and were decoded; records first to last (first > last:
  // none) were added.
  void arrived(int first, int last);
  // The link's state or the time to the next attempt changed.
  void link_changed();

 private:
  void on_received(const QByteArray& data);

  Session& session_;
  KissClient client_;
  LiveFeed::Clock clock_ = LiveFeed::system_clock_ms;
  std::unique_ptr<LiveFeed> feed_;
  CaptureFile capture_;
  std::string capture_path_;
  long long reported_not_stored_ = 0;
  bool reported_capture_failure_ = false;
  QElapsedTimer since_report_;
};

}  // namespace k2::live
