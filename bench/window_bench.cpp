// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform with a generated 10000-frame
// OBC B pass: loading until the chart is drawn, selecting a channel, one
// scroll step, and building and showing the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRadioButton>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "profiles/obc/obc_profiles.h"
#include "tests/support/window_fixture.h"
#include "ui/main_window.h"
#include "ui/trend_chart.h"

namespace {

using k2::testing::ProgramWindow;

const std::string& pass_path() {
  static std::string path;
  if (path.empty()) {
    path = (std::filesystem::temp_directory_path() / "k2_window_bench.kss").string();
    const std::string cmd = std::string("\"") + K2_GEN_SAMPLES +
                            "\" --program obcb --format kiss --frames 10000 --out \"" + path + "\"";
    if (std::system(cmd.c_str()) != 0) std::exit(1);
  }
  return path;
}

// 1000 small OBC B passes of 2 frames each, as a station collects them over
// weeks: one file generated, copied to 1000 names.
const std::vector<k2::BatchEntry>& small_files() {
  static std::vector<k2::BatchEntry> entries;
  if (entries.empty()) {
    const auto dir = std::filesystem::temp_directory_path() / "k2_window_bench_batch";
    std::filesystem::create_directories(dir);
    const std::string first = (dir / "pass0000.txt").string();
    const std::string cmd = std::string("\"") + K2_GEN_SAMPLES +
                            "\" --program obcb --format text --frames 2 --out \"" + first + "\"";
    if (std::system(cmd.c_str()) != 0) std::exit(1);
    for (int i = 0; i < 1000; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "pass%04d.txt", i);
      const auto path = dir / name;
      if (i > 0) {
        std::filesystem::copy_file(first, path, std::filesystem::copy_options::overwrite_existing);
      }
      entries.push_back({path.string(), k2::InputKind::Text});
    }
  }
  return entries;
}

// Paints the window now, as the screen would.
void paint(k2::ui::MainWindow& w) {
  w.chart()->repaint();
  QApplication::processEvents();
}

void BM_LoadUntilChartDrawn(benchmark::State& state) {
  ProgramWindow p(k2::obc::obcb_profile());
  p.window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    p.window.load_entries({{pass_path(), k2::InputKind::Kiss}});
    paint(p.window);
  }
  state.counters["records"] = p.session.store().count();
}
BENCHMARK(BM_LoadUntilChartDrawn)->Unit(benchmark::kMillisecond);

// A batch of 1000 small files: without a window (0), as the headless mode
// reads them; in the shown window until it is painted (1); and the same with
// the chart and the view brought up to date after every file (2).
void BM_Batch1000Files(benchmark::State& state) {
  const std::vector<k2::BatchEntry>& files = small_files();
  if (state.range(0) == 0) {
    k2::Session session(k2::obc::obcb_profile());
    for (auto _ : state) {
      session.begin_open();
      session.load_batch(files);
    }
    state.counters["records"] = session.store().count();
    return;
  }
  ProgramWindow p(k2::obc::obcb_profile());
  if (state.range(0) == 2) p.session.set_view_interval(std::chrono::milliseconds(0));
  p.window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    p.window.load_entries(files);
    paint(p.window);
  }
  state.counters["records"] = p.session.store().count();
}
BENCHMARK(BM_Batch1000Files)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("window")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A shown window with the pass loaded and painted.
struct LoadedWindow : ProgramWindow {
  LoadedWindow() : ProgramWindow(k2::obc::obcb_profile()) {
    window.show();
    window.load_entries({{pass_path(), k2::InputKind::Kiss}});
    paint(window);
  }
};

void BM_SelectChannel(benchmark::State& state) {
  LoadedWindow loaded;
  k2::ui::MainWindow& w = loaded.window;
  const bool bars = state.range(0) != 0;
  w.bar_box()->setChecked(bars);
  int channel = 0;
  for (auto _ : state) {
    channel = (channel + 7) % 62;
    w.grid().options()[static_cast<std::size_t>(channel)]->click();
    paint(w);
  }
}
BENCHMARK(BM_SelectChannel)->Arg(1)->Arg(0)->ArgName("bars")->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
  LoadedWindow loaded;
  QScrollBar* bar = loaded.window.scroll_bar();
  for (auto _ : state) {
    bar->triggerAction(bar->value() < bar->maximum() ? QAbstractSlider::SliderSingleStepAdd
                                                     : QAbstractSlider::SliderToMinimum);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

void BM_BuildAndShowWindow(benchmark::State& state) {
  for (auto _ : state) {
    ProgramWindow p(k2::obc::obcb_profile());
    p.window.show();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_BuildAndShowWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
