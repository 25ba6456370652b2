// The main window on the offscreen platform with a generated 10000-frame
// OBC B pass: loading until the chart is drawn, selecting a channel, one
// scroll step, and building and showing the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRadioButton>
#include <QScrollBar>
#include <cstdlib>
#include <filesystem>
#include <string>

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
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
