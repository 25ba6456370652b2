// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's figures: importing generated frames (a million for the
// record), the history window drawing one channel over an archive of that
// size from query to pixels, its zoom and pan steps, and loading a
// 10000-frame pass with the archive off and on.
//
// The million-frame cases take a while; the ctest smoke run leaves them out
// (--benchmark_filter=-1000000). For peak memory of the import:
//   /usr/bin/time -v k2_archive_bench --benchmark_filter=ArchiveImport/1000000
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "archive/archive.h"
#include "archive/archive_feed.h"
#include "archive/archive_writer.h"
#include "core/session.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/window_fixture.h"
#include "ui/archive_menu.h"
#include "ui/dialogs.h"
#include "ui/history_window.h"
#include "ui/main_window.h"
#include "ui/trend_chart.h"

namespace {

using k2::archive::ArchiveLocation;
using k2::archive::FrameBatch;

const k2::TelemetryProfile& profile() {
  return k2::obc::obcb_profile();
}

const std::filesystem::path& work_dir() {
  static const std::filesystem::path dir = [] {
    auto d =
        std::filesystem::temp_directory_path() / ("k2_archive_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

ArchiveLocation sqlite_at(const std::filesystem::path& p) {
  ArchiveLocation loc;
  loc.kind = ArchiveLocation::Kind::SQLite;
  loc.path = QString::fromStdString(p.string());
  return loc;
}

// Frame `i` of a generated reception: passes of 300 frames 2 s apart, one
// pass every 100 minutes (about 8 months for a million frames), 104 bytes
// and 62 values that wander a little from frame to frame.
struct Generator {
  std::uint64_t state = 42;
  std::vector<double> values = std::vector<double>(62, 0.0);
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(104, 0);
  std::uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  }
  void fill(FrameBatch& batch, long long first, long long count) {
    for (long long i = first; i < first + count; ++i) {
      const long long pass = i / 300, in_pass = i % 300;
      const std::int64_t t = 1474452842000LL + pass * 6'000'000LL + in_pass * 2000LL;
      for (double& v : values)
        v += static_cast<double>(static_cast<int>(next() % 2001) - 1000) * 1e-3;
      for (int b = 0; b < 8; ++b)
        bytes[static_cast<std::size_t>(8 + b)] = std::uint8_t(i >> (8 * b));
      bytes[4] = profile().signature[0];
      bytes[5] = profile().signature[1];
      bytes[20] = std::uint8_t(next());
      batch.add(t, values, bytes, "generated.kss");
    }
  }
};

constexpr long long kBatch = 10000;  // frames a transaction: one full load

// Imports `frames` generated frames into a new archive at `path`.
void import_frames(const std::filesystem::path& path, long long frames,
                   benchmark::State* state = nullptr) {
  std::filesystem::remove(path);
  k2::archive::Archive a;
  if (!a.open(sqlite_at(path), profile())) {
    if (state) state->SkipWithError(a.error().toStdString().c_str());
    return;
  }
  Generator gen;
  FrameBatch batch(profile().channel_count());
  for (long long done = 0; done < frames; done += kBatch) {
    if (state) state->PauseTiming();  // the frames come from a load, not from here
    batch.clear();
    gen.fill(batch, done, std::min(kBatch, frames - done));
    if (state) state->ResumeTiming();
    if (!a.import(batch)) {
      if (state) state->SkipWithError(a.error().toStdString().c_str());
      return;
    }
  }
}

// An archive of `frames` frames, made once per run.
std::filesystem::path archive_of(long long frames) {
  static std::map<long long, std::filesystem::path> made;
  auto it = made.find(frames);
  if (it != made.end()) return it->second;
  const auto path = work_dir() / ("archive_" + std::to_string(frames) + ".sqlite");
  import_frames(path, frames);
  made[frames] = path;
  return path;
}

void BM_ArchiveImport(benchmark::State& state) {
  const long long frames = state.range(0);
  const auto path = work_dir() / ("import_" + std::to_string(frames) + ".sqlite");
  for (auto _ : state) import_frames(path, frames, &state);
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_ArchiveImport)
    ->Arg(10000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A history window of the usual size over the archive, one channel shown.
struct Shown {
  explicit Shown(long long frames) : window(profile(), sqlite_at(archive_of(frames)), 20) {
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    window.reset_view();
    QApplication::processEvents();
  }
  k2::ui::HistoryWindow window;
};

// Query, reduction and replot of the whole archive.
void BM_HistoryDraw(benchmark::State& state) {
  Shown s(state.range(0));
  for (auto _ : state) s.window.reset_view();
  state.counters["points"] = static_cast<double>(s.window.points_drawn());
  state.counters["columns"] = s.window.columns();
}
BENCHMARK(BM_HistoryDraw)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One wheel step in or out at the middle (alternating), from the whole
// archive down to a few days, as the wheel gives it.
void BM_HistoryZoomStep(benchmark::State& state) {
  Shown s(state.range(0));
  const std::int64_t from = s.window.range_from(), to = s.window.range_to();
  int step = 0;
  for (auto _ : state) {
    const double f = std::pow(0.85, step % 20 < 10 ? step % 10 + 1 : 10 - step % 10);
    const std::int64_t mid = (from + to) / 2, half = static_cast<std::int64_t>((to - from) * f / 2);
    s.window.set_range(mid - half, mid + half);
    ++step;
  }
}
BENCHMARK(BM_HistoryZoomStep)
    ->Arg(20000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Pan steps of a tenth of the range over a range of a week.
void BM_HistoryPanStep(benchmark::State& state) {
  Shown s(state.range(0));
  const std::int64_t week = 7LL * 86'400'000;
  std::int64_t from = s.window.range_from();
  for (auto _ : state) {
    s.window.set_range(from, from + week);
    from += week / 10;
    if (from > s.window.range_to() + week) from = s.window.range_from();
  }
}
BENCHMARK(BM_HistoryPanStep)
    ->Arg(20000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Loading a 10000-frame pass, archive off (0) and on (1): the load itself,
// the background writer working meanwhile on the other core. "written_ms"
// is the time until the writer has the load in the database too.
const std::string& pass_path() {
  static std::string path;
  if (path.empty()) {
    path = (work_dir() / "pass.kss").string();
    const std::string cmd = std::string("\"") + K2_GEN_SAMPLES +
                            "\" --program obcb --format kiss --frames 10000 --out \"" + path + "\"";
    if (std::system(cmd.c_str()) != 0) std::exit(1);
  }
  return path;
}

// Times what the archive's feed does on the loading thread.
struct TimedFeed : k2::RecordListener {
  explicit TimedFeed(k2::RecordListener& inner) : inner(inner) {}
  void records_added(const k2::Session& s, const std::string& source, int first,
                     int last) override {
    const auto start = std::chrono::steady_clock::now();
    inner.records_added(s, source, first, last);
    ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  k2::RecordListener& inner;
  double ms = 0;
};

void BM_Load10000(benchmark::State& state) {
  const bool on = state.range(0) != 0;
  k2::Session s(profile());
  const auto db = work_dir() / "load.sqlite";
  std::filesystem::remove(db);
  std::unique_ptr<k2::archive::ArchiveWriter> writer;
  std::unique_ptr<k2::archive::ArchiveFeed> feed;
  std::unique_ptr<TimedFeed> timed;
  if (on) {
    writer = std::make_unique<k2::archive::ArchiveWriter>(sqlite_at(db), profile());
    feed = std::make_unique<k2::archive::ArchiveFeed>(*writer);
    timed = std::make_unique<TimedFeed>(*feed);
    s.set_record_listener(timed.get());
  }
  const std::string path = pass_path();
  double written = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    s.begin_open();
    s.load_batch({{path, k2::InputKind::Kiss}});
    if (writer) {
      state.PauseTiming();
      writer->wait_idle();
      written += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
      state.ResumeTiming();
    }
  }
  state.counters["records"] = s.store().count();
  if (writer) {
    const double n = static_cast<double>(state.iterations());
    state.counters["written_ms"] = written / n;
    state.counters["feed_ms"] = timed->ms / n;
    if (!writer->last_failure().isEmpty()) state.SkipWithError("archive failed");
  }
}
BENCHMARK(BM_Load10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same load in the window, until its chart is drawn, as the user sees it.

void BM_WindowLoad10000(benchmark::State& state) {
  k2::testing::ProgramWindow p(profile());
  k2::ui::MainWindow& w = p.window;
  k2::Settings settings;
  settings.archive = state.range(0) != 0;
  const auto db = work_dir() / "window_load.sqlite";
  std::filesystem::remove(db);
  settings.archive_path = db.string();
  w.apply_settings(settings);
  w.show();
  QApplication::processEvents();
  const std::string path = pass_path();
  for (auto _ : state) {
    w.load_entries({{path, k2::InputKind::Kiss}});
    w.chart()->repaint();
    QApplication::processEvents();
    if (auto* writer = w.archive_menu()->writer()) {
      state.PauseTiming();
      writer->wait_idle();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_WindowLoad10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the archive adds to a load on the loading thread: the copy of a
// file's 10000 records handed to the writer.
void BM_FeedBatch(benchmark::State& state) {
  k2::Session s(profile());
  s.begin_open();
  s.load_batch({{pass_path(), k2::InputKind::Kiss}});
  for (auto _ : state) {
    FrameBatch b = k2::archive::batch_from_store(s, pass_path(), 1, s.store().count());
    benchmark::DoNotOptimize(b.values.data());
  }
}
BENCHMARK(BM_FeedBatch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(work_dir(), ec);
  return 0;
}
