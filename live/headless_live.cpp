// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/headless_live.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "live/link_state.h"
#include "live/live_session.h"

namespace k2::live {

namespace {

// Status lines go to stderr, flushed at once, so they appear immediately when output is piped or
// logged.
void print_err(const std::string& s) {
  std::fputs(s.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// SIGINT and SIGTERM end the event loop. The handler only writes a byte to a
// socket pair that the event loop watches (where there is none, sets a flag
// that a timer looks at).
class StopOnSignal {
 public:
  StopOnSignal() {
#ifndef _WIN32
    // fds_[0] is the end the handler writes to; fds_[1] is the end the notifier reads.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) == 0) {
      // Non-blocking ends mean the handler's write cannot stall when the pair is full, and the
      // drain loop stops once it is empty.
      for (const int fd : fds_) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      // The handler sees -1 until the pair is ready, and until then it only sets the flag.
      write_fd_.store(fds_[0]);
      notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read);
      QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
        char buf[16];
        // All pending bytes are read, so several signals end in one quit and the notifier does not
        // fire again.
        while (::read(fds_[1], buf, sizeof buf) > 0) {
        }
        QCoreApplication::quit();
      });
      struct sigaction sa {};
      sa.sa_handler = &StopOnSignal::handler;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESTART;
      ::sigaction(SIGINT, &sa, &old_int_);
      ::sigaction(SIGTERM, &sa, &old_term_);
      return;
    }
#endif
    // Fallback: the handler sets raised_, and a timer checks it every 100 ms.
    std::signal(SIGINT, &StopOnSignal::handler);
    std::signal(SIGTERM, &StopOnSignal::handler);
    poll_ = new QTimer;
    QObject::connect(poll_, &QTimer::timeout, [] {
      if (raised_.load()) QCoreApplication::quit();
    });
    poll_->start(100);
  }
  ~StopOnSignal() {
#ifndef _WIN32
    if (notifier_) {
      ::sigaction(SIGINT, &old_int_, nullptr);
      ::sigaction(SIGTERM, &old_term_, nullptr);
      // The write end is withdrawn after the old handlers are back and before the ends are closed,
      // so a late signal never writes to a closed descriptor.
      write_fd_.store(-1);
      delete notifier_;
      ::close(fds_[0]);
      ::close(fds_[1]);
      return;
    }
#endif
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    delete poll_;
  }
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

 private:
  // It does nothing but an atomic store and a write(), with no Qt call.
  static void handler(int) {
    raised_.store(true);
#ifndef _WIN32
    const int fd = write_fd_.load();
    if (fd >= 0) {
      const char c = 1;
      [[maybe_unused]] const auto n = ::write(fd, &c, 1);
    }
#endif
  }
  // These are static because a signal handler has no object; they assume one StopOnSignal at a
  // time.
  static inline std::atomic<int> write_fd_{-1};
  static inline std::atomic<bool> raised_{false};
#ifndef _WIN32
  int fds_[2] = {-1, -1};
  struct sigaction old_int_ {};
  struct sigaction old_term_ {};
  QSocketNotifier* notifier_ = nullptr;
#endif
  QTimer* poll_ = nullptr;
};

}  // namespace

int run_headless_live(Session& session, const HeadlessLiveOptions& options) {
  LiveSession live(session);
  live.client().set_reconnect_interval(options.reconnect_ms);
  StopOnSignal stop_on_signal;

  // One line per record: its number and reception time.
  QObject::connect(&live, &LiveSession::arrived, [&session](int first, int last) {
    for (int n = first; n <= last; ++n) {
      // The view is copied into a string, because printf needs a null-terminated text.
      std::printf("#%d %s\n", n, std::string(session.store().rx_time(n)).c_str());
    }
    if (first <= last) std::fflush(stdout);
  });
  // The link's state as it changes, the countdown left out.
  QString last_state;
  auto report_link = [&] {
    const LinkSocket& socket = live.client().socket();
    QString text = socket.status_text();
    // The server address is shown only while a connection exists.
    if (socket.state() == kConnected || socket.state() == kPeerClosing) {
      text = socket.target() + ": " + text;
    }
    if (const std::optional<int> s = live.client().seconds_to_retry()) {
      text += QString("; reconnect in %1 s").arg(*s);
    }
    // Only changes are printed, so repeated signals with the same text stay quiet.
    if (text != last_state) print_err(text.toStdString());
    last_state = text;
  };
  std::string last_status;
  auto report_status = [&] {
    // The capture path was already printed as its own line, so a status equal to it is skipped.
    if (session.status_text() != last_status && session.status_text() != live.capture_path()) {
      last_status = session.status_text();
      print_err(last_status);
    }
  };
  QObject::connect(&live, &LiveSession::arrived, report_status);

  live.start(options.server, options.capture_folder);
  print_err("capture file " + live.capture_path());
  report_status();
  report_link();
  QObject::connect(&live, &LiveSession::link_changed, report_link);
  // The duration in seconds becomes milliseconds: 2.5 gives 2500.
  if (options.duration_s) {
    QTimer::singleShot(static_cast<int>(*options.duration_s * 1000), &QCoreApplication::quit);
  }
  QCoreApplication::exec();
  // The session is stopped as soon as the loop ends, so no records arrive while the files are
  // written.
  live.stop();
  report_status();
  std::fflush(stdout);
  // As after a file: the counter, the range and the record on show (the
  // first, or --record's) that the TLM file lists.
  session.closing_steps();

  // --record is applied after closing_steps, so it replaces the record closing_steps chose.
  if (options.record) session.scroll_to(*options.record);
  int rc = 0;
  // The CSV file comes first, then TLM, each only when asked for; one failure does not stop the
  // other.
  for (const bool csv : {true, false}) {
    if (csv ? !options.csv : !options.tlm) continue;
    const bool ok = csv ? session.write_csv() : session.write_tlm();
    // Success goes to stdout and failure to stderr, and any failure makes the exit code 1.
    if (ok) {
      std::printf("%s\n", session.status_text().c_str());
    } else {
      print_err(session.status_text());
      rc = 1;
    }
  }
  std::fflush(stdout);
  return rc;
}

}  // namespace k2::live
