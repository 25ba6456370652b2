// SPDX-License-Identifier: GPL-3.0-or-later
// Live decoding in the window: a KISS server in a thread of its own sends
// OBC B frames (1000 a second, or a pass's pace) for N seconds to the OBC B
// window (offscreen platform). Measured: how late a 10 ms timer of the window's event loop
// fires (how soon the window answers input), how long the record counter and
// the chart lag behind the frames, and the process's peak memory.
//
//   build/bench/k2_live_bench --benchmark_filter=BM_LiveWindow/rate:1000/seconds:30/
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/kiss_timestamp.h"
#include "live/window_link.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/window_fixture.h"
#include "ui/main_window.h"
#include "ui/trend_chart.h"

namespace {

// An OBC B frame whose fields change from frame to frame.
std::string frame(int n) {
  std::string data(104, '\0');
  data[4] = static_cast<char>(0xBB);
  data[5] = static_cast<char>(0xA1);
  for (std::size_t i = 6; i < data.size(); ++i)
    data[i] = static_cast<char>((n * 7 + i * 13) & 0xFF);
  return k2::kiss_frame_bytes(0, data);
}

// A KISS server on 127.0.0.1 that sends `rate` frames a second, in batches
// every 10 ms, for `seconds`, from a thread of its own.
class Sender {
 public:
  Sender(int rate, int seconds) : rate_(rate), seconds_(seconds) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~Sender() {
    thread_.join();
    ::close(listen_);
  }
  quint16 port() const { return port_; }
  bool done() const { return done_.load(); }
  int sent() const { return sent_.load(); }

 private:
  void run() {
    const int fd = ::accept(listen_, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const int ticks = seconds_ * 100;  // every 10 ms
    for (int t = 0; t < ticks; ++t) {
      std::string batch;
      const int due = static_cast<int>(static_cast<long long>(rate_) * (t + 1) / 100);
      for (int n = sent_.load(); n < due; ++n) batch += frame(n);
      for (std::size_t at = 0; at < batch.size();) {
        const ssize_t w = ::send(fd, batch.data() + at, batch.size() - at, MSG_NOSIGNAL);
        if (w <= 0) break;
        at += static_cast<std::size_t>(w);
      }
      sent_.store(due);
      std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (t + 1)));
    }
    done_.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::close(fd);
  }
  int rate_;
  int seconds_;
  int listen_;
  quint16 port_ = 0;
  std::thread thread_;
  std::atomic<int> sent_{0};
  std::atomic<bool> done_{false};
};

double peak_rss_mb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_LiveWindow(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  const std::filesystem::path captures =
      std::filesystem::temp_directory_path() / "k2_live_bench_captures";
  for (auto _ : state) {
    k2::testing::ProgramWindow program(k2::obc::obcb_profile());
    k2::Session& session = program.session;
    k2::ui::MainWindow& window = program.window;
    auto* link = new k2::live::WindowLink(window, {{}, "", captures.string()});
    window.show();
    QApplication::processEvents();
    const double rss_before = peak_rss_mb();

    // When each batch of records came in, until the counter and the chart
    // show them.
    QElapsedTimer clock;
    clock.start();
    std::deque<std::pair<int, qint64>> for_counter, for_chart;
    std::vector<double> counter_lag, chart_lag, timer_late;
    QObject::connect(&link->live(), &k2::live::LiveSession::arrived, [&](int first, int last) {
      if (first > last) return;
      for_counter.emplace_back(last, clock.elapsed());
      for_chart.emplace_back(last, clock.elapsed());
    });
    auto settle = [&](std::deque<std::pair<int, qint64>>& waiting, std::vector<double>& lags,
                      int shown) {
      while (!waiting.empty() && waiting.front().first <= shown) {
        lags.push_back(static_cast<double>(clock.elapsed() - waiting.front().second));
        waiting.pop_front();
      }
    };
    QObject::connect(window.findChild<QLineEdit*>("Text2"), &QLineEdit::textChanged,
                     [&] { settle(for_counter, counter_lag, session.scroll_maximum()); });
    QObject::connect(window.chart(), &k2::ui::TrendChart::redrawn,
                     [&] { settle(for_chart, chart_lag, window.chart()->rows()); });

    // The event loop's answer: how late a 10 ms timer fires.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QElapsedTimer since;
    since.start();
    QObject::connect(&probe, &QTimer::timeout, [&] {
      timer_late.push_back(std::max(0.0, static_cast<double>(since.nsecsElapsed()) / 1e6 - 10.0));
      since.restart();
    });

    // The machine's own noise first: the same timer for a second without
    // any frame.
    probe.start();
    since.restart();
    {
      QEventLoop idle;
      QTimer::singleShot(1000, &idle, &QEventLoop::quit);
      idle.exec();
    }
    const std::vector<double> idle_late = std::exchange(timer_late, {});

    Sender sender(rate, seconds);
    link->connect_to({"127.0.0.1", sender.port()});
    // The event loop runs as the program's would, until everything sent has
    // arrived and the window has caught up.
    QEventLoop loop;
    QTimer check;
    QElapsedTimer tail;
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (!sender.done() || link->live().frames_received() < sender.sent()) return;
      if (!tail.isValid()) tail.start();
      if (tail.elapsed() >= 400) loop.quit();
    });
    check.start(20);
    loop.exec();
    probe.stop();

    state.counters["frames"] = static_cast<double>(link->live().frames_received());
    state.counters["records"] = session.store().count();
    state.counters["loop_late_max_ms"] = *std::max_element(timer_late.begin(), timer_late.end());
    state.counters["loop_late_p99_ms"] = quantile(timer_late, 0.99);
    state.counters["idle_late_max_ms"] = *std::max_element(idle_late.begin(), idle_late.end());
    state.counters["idle_late_p99_ms"] = quantile(idle_late, 0.99);
    state.counters["counter_lag_max_ms"] =
        counter_lag.empty() ? 0 : *std::max_element(counter_lag.begin(), counter_lag.end());
    state.counters["chart_lag_max_ms"] =
        chart_lag.empty() ? 0 : *std::max_element(chart_lag.begin(), chart_lag.end());
    state.counters["chart_draws"] = link->chart_draws();
    state.counters["peak_rss_MB"] = peak_rss_mb();
    state.counters["rss_growth_MB"] = peak_rss_mb() - rss_before;
    link->disconnect_command();
  }
  std::error_code ec;
  std::filesystem::remove_all(captures, ec);
}
// 1000 frames a second for 30 s; the same 30 s connected without any frame,
// for the machine's own share of the lateness; a pass's pace (2 a second) for
// 10 s; and the short run of the ctest smoke test.
BENCHMARK(BM_LiveWindow)
    ->Args({1000, 30})
    ->Args({0, 30})
    ->Args({2, 10})
    ->Args({1000, 2})
    ->ArgNames({"rate", "seconds"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
