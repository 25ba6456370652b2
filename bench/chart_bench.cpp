// SPDX-License-Identifier: GPL-3.0-or-later
// Redrawing the trend chart with a full store: 10000 rows, in the chart's
// size in the main window, painted before the clock stops.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <vector>

#include "ui/column_bars.h"
#include "ui/trend_chart.h"

namespace {

constexpr int kRows = 10000;

std::vector<double> values(int rows) {
  std::vector<double> v(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i)
    v[static_cast<std::size_t>(i)] = 3.6 + 0.01 * (i % 37) - 0.002 * (i % 11);
  return v;
}

QStringList labels(int rows) {
  QStringList out;
  out.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    out << QStringLiteral("%1:%2:%3")
               .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
               .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
               .arg(i % 60, 2, 10, QLatin1Char('0'));
  }
  return out;
}

// A chart of the window's size on show, with `rows` values and labels.
struct ShownChart {
  explicit ShownChart(int rows) : v(values(rows)), l(labels(rows)) {
    chart.resize(673, 289);
    chart.show();
    QApplication::processEvents();
  }
  std::vector<double> v;
  QStringList l;
  k2::ui::TrendChart chart;
};

// plot() draws into the chart's buffers and repaints the visible widget at
// once; the events processed afterwards flush the window to its surface.
void redraw(benchmark::State& state, bool bars) {
  const int rows = static_cast<int>(state.range(0));
  ShownChart c(rows);
  for (auto _ : state) {
    c.chart.plot(c.v, c.l, bars);
    QApplication::processEvents();
  }
  state.counters["rows"] = rows;
}

void BM_RedrawBars(benchmark::State& state) {
  redraw(state, true);
}
void BM_RedrawLine(benchmark::State& state) {
  redraw(state, false);
}

// Switching the bar/line box back and forth over the same rows.
void BM_ToggleMode(benchmark::State& state) {
  ShownChart c(kRows);
  bool bars = true;
  for (auto _ : state) {
    c.chart.plot(c.v, c.l, bars);
    QApplication::processEvents();
    bars = !bars;
  }
}

// Drawing alone, without building the series: bars by pixel column (1) or
// one by one (0), and the line. With 10000 rows the bars are narrower than a
// pixel; drawn by column they take no longer than the line.
void replot(benchmark::State& state, bool bars, bool columns) {
  ShownChart c(kRows);
  c.chart.plot(c.v, c.l, bars);
  if (auto* b = dynamic_cast<k2::ui::ColumnBars*>(c.chart.plottable(0))) {
    b->set_column_drawing(columns);
  }
  for (auto _ : state) {
    c.chart.replot(QCustomPlot::rpImmediateRefresh);
    QApplication::processEvents();
  }
}
void BM_ReplotBars(benchmark::State& state) {
  replot(state, true, state.range(0) != 0);
}
void BM_ReplotLine(benchmark::State& state) {
  replot(state, false, false);
}

// The same redraw with a grab into a pixmap, as the screenshot takes it.
// (A hidden widget would get a resize event from every grab and be drawn
// twice; the chart in the window is on show.)
void BM_RedrawBarsAndGrab(benchmark::State& state) {
  ShownChart c(kRows);
  for (auto _ : state) {
    c.chart.plot(c.v, c.l, true);
    benchmark::DoNotOptimize(c.chart.grab());
  }
}

BENCHMARK(BM_RedrawBars)->Arg(100)->Arg(kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawLine)->Arg(100)->Arg(kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotBars)->Arg(1)->Arg(0)->ArgName("columns")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplotLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToggleMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBarsAndGrab)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
