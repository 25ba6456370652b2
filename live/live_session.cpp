// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/live_session.h"

#include "core/kiss_timestamp.h"

namespace k2::live {

LiveSession::LiveSession(Session& session, QObject* parent) : QObject(parent), session_(session) {
  connect(&client_, &KissClient::connected, this, [this] {
    if (feed_) feed_->begin_connection();
  });
  connect(&client_, &KissClient::received, this, &LiveSession::on_received);
  connect(&client_, &KissClient::ended, this, [this] {
    // The end of a connection is the end of a file: a frame cut off counts.
    if (!feed_) return;
    // The store's count before and after gives the range of new records: with 10 records and none
    // added, arrived(11, 10) says nothing came.
    const int before = session_.store().count();
    feed_->end_connection();
    report_losses();
    emit arrived(before + 1, session_.store().count());
  });
  connect(&client_, &KissClient::changed, this, &LiveSession::link_changed);
}

LiveSession::~LiveSession() {
  client_.disconnect(this);
}

void LiveSession::start(const ServerAddress& server, const std::string& capture_folder) {
  // A running session is ended first, so its cut-off frame is decoded and its capture file closed
  // before capture_ is made again.
  stop();
  const std::string name = capture_file_name(session_.profile().program_name, clock_());
  const bool made = capture_.create(capture_folder, name);
  // Where no file was made the path is still built for the status line: the folder "logs" gets a
  // "/" before the name, while "logs/", "logs\" or an empty folder take the name as they stand.
  capture_path_ = made ? capture_.path()
                       : (capture_folder.empty() || capture_folder.back() == '/' ||
                                  capture_folder.back() == '\\'
                              ? capture_folder + name
                              : capture_folder + "/" + name);
  reported_not_stored_ = 0;
  reported_capture_failure_ = false;
  session_.begin_live(capture_path_);
  feed_ = std::make_unique<LiveFeed>(session_, clock_);
  if (made) feed_->set_capture(&capture_);
  if (!made) {
    session_.set_status(capture_path_ + " could not be written: frames are not kept");
    // Marked as already told, so report_losses() does not repeat the same message.
    reported_capture_failure_ = true;
  }
  client_.start(QString::fromStdString(server.host), server.port);
}

void LiveSession::stop() {
  // Without a session there is nothing to close, so stop() may run twice in a row and at the top
  // of every start().
  if (!feed_) return;
  client_.stop();
  const int before = session_.store().count();
  feed_->end_connection();
  report_losses();
  capture_.close();
  feed_.reset();
  emit arrived(before + 1, session_.store().count());
}

void LiveSession::on_received(const QByteArray& data) {
  if (!feed_) return;
  const int before = session_.store().count();
  feed_->feed(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
  // The first arrival reports at once, because the timer is not yet valid; later ones report at
  // most every kReportMs, 250 ms.
  if (!since_report_.isValid() || since_report_.elapsed() >= kReportMs) report_losses();
  emit arrived(before + 1, session_.store().count());
}

void LiveSession::report_losses() {
  if (!feed_) return;
  // Restarted on every call, including calls from outside, so a report made elsewhere also puts
  // off the next one from on_received().
  since_report_.restart();
  if (!capture_.good() && !reported_capture_failure_) {
    reported_capture_failure_ = true;
    session_.set_status(capture_path_ + " could not be written: frames are not kept");
  }
  const long long n = feed_->frames_not_stored();
  // Only a change in the count writes the status line, so an unchanged count does not rewrite it
  // on every call.
  if (n != reported_not_stored_) {
    reported_not_stored_ = n;
    // Without a capture file they are kept nowhere.
    session_.set_status(capturing() ? "store full: " + std::to_string(n) +
                                          " frames kept in the capture file only"
                                    : frames_not_stored_text(n, session_.store().capacity()));
  }
}

}  // namespace k2::live
