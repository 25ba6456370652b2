// SPDX-License-Identifier: GPL-3.0-or-later
// The trend chart widget, drawn off screen.

#include "ui/trend_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <limits>
#include <vector>

#include "ui/column_bars.h"

namespace k2::ui {
namespace {

// The chart's size in the main window.
constexpr int kChartWidth = 673;
constexpr int kChartHeight = 289;

// Each row's value cycles through seven steps 0.25 apart from 3.5, plus 0.001 per row so no two
// rows are equal; for example i = 7 gives 3.5 + 0 + 0.007 = 3.507.
std::vector<double> ramp(int rows) {
  std::vector<double> v(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) v[static_cast<std::size_t>(i)] = 3.5 + 0.25 * (i % 7) + 0.001 * i;
  return v;
}

// Distinct labels in the shape of a time of day, "00:00:01" for row 1.
QStringList times(int rows) {
  // Hours wrap at 24, so labels would repeat only past 86400 rows; the largest count the tests
  // use, 10000, ends on "02:46:40".
  QStringList labels;
  labels.reserve(rows);
  for (int i = 1; i <= rows; ++i) {
    labels << QStringLiteral("%1:%2:%3")
                  .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                  .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                  .arg(i % 60, 2, 10, QLatin1Char('0'));
  }
  return labels;
}

// One field of every point of the chart's series, in row order.
template <class Field>
std::vector<double> series_field(TrendChart& chart, Field field) {
  std::vector<double> out;
  // QCPBars and QCPGraph data containers both hold points with a key and a value, so one generic
  // lambda reads either series type.
  const auto collect = [&](const auto& data) {
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) out.push_back(field(*it));
  };
  // Only the first plottable is read, and a series of any other type leaves the result empty.
  QCPAbstractPlottable* p = chart.plottable(0);
  if (auto* bars = qobject_cast<QCPBars*>(p)) {
    collect(bars->data());
  } else if (auto* graph = qobject_cast<QCPGraph*>(p)) {
    collect(graph->data());
  }
  return out;
}

std::vector<double> series_values(TrendChart& chart) {
  return series_field(chart, [](const auto& point) { return point.value; });
}

std::vector<double> series_keys(TrendChart& chart) {
  return series_field(chart, [](const auto& point) { return point.key; });
}

// The ticks the row axis drew last, within its range, with their labels.
struct DrawnTick {
  double row;
  QString label;
};
// Labels are paired with ticks by index, and labels.value(i) yields an empty string if there are
// fewer labels than ticks. Ticks outside the axis range are dropped because the ticker may produce
// some beyond the visible ends.
std::vector<DrawnTick> drawn_row_ticks(TrendChart& chart) {
  const QCPAxis* axis = chart.xAxis;
  const QVector<double> ticks = axis->tickVector();
  const QVector<QString> labels = axis->tickVectorLabels();
  std::vector<DrawnTick> out;
  for (int i = 0; i < ticks.size(); ++i) {
    if (axis->range().contains(ticks[i])) out.push_back({ticks[i], labels.value(i)});
  }
  return out;
}

// Every test starts with a fresh chart at the main window's size, because the label spacing and
// the pixel counts checked below depend on the chart's pixel width.
class TrendChartTest : public ::testing::Test {
 protected:
  TrendChartTest() { chart.resize(kChartWidth, kChartHeight); }
  TrendChart chart;
};

// ---------------------------------------------------------------------------
// Rows per label

struct StepCase {
  int rows;
  int step;
};

class LabelStepTest : public ::testing::TestWithParam<StepCase> {};

// Up to 100 rows the step is 0, which selects automatic labels. Above that it is rows / 50 rounded
// half to even: 125 gives 2.5, which rounds to 2, and 175 gives 3.5, which rounds to 4. 9999 gives
// 199.98, which rounds to 200, and a negative count also gives 0.
TEST_P(LabelStepTest, IsRowsOverFiftyRoundedHalfToEvenAboveHundredRows) {
  EXPECT_EQ(label_step_for(GetParam().rows), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Table, LabelStepTest,
                         ::testing::Values(StepCase{0, 0}, StepCase{1, 0}, StepCase{100, 0},
                                           StepCase{101, 2}, StepCase{124, 2},
                                           StepCase{125, 2},  // 2.5 goes to 2
                                           StepCase{126, 3}, StepCase{150, 3},
                                           StepCase{174, 3},  // 3.48
                                           StepCase{175, 4},  // 3.5 goes to 4
                                           StepCase{224, 4},  // 4.48
                                           StepCase{225, 4},  // 4.5 goes to 4
                                           StepCase{226, 5}, StepCase{275, 6}, StepCase{9999, 200},
                                           StepCase{10000, 200}, StepCase{-1, 0}));

// ---------------------------------------------------------------------------
// Content

TEST_F(TrendChartTest, StartsAsAnEmptyBarChart) {
  // A new chart is in bar mode with exactly one empty bar series and no legend.
  EXPECT_EQ(chart.rows(), 0);
  EXPECT_EQ(chart.label_step(), 0);
  EXPECT_TRUE(chart.bars());
  ASSERT_EQ(chart.plottableCount(), 1);
  EXPECT_NE(qobject_cast<QCPBars*>(chart.plottable(0)), nullptr);
  EXPECT_FALSE(chart.legend->visible());
}

TEST_F(TrendChartTest, EmptyPlotReplacesEarlierContentWithAutomaticSpacing) {
  // Each mode follows a 300-row bar plot, so the empty plot must drop the thinned text ticker that
  // plot installed and bring back the RowTicker with blank labels.
  for (const bool bars : {true, false}) {
    SCOPED_TRACE(bars ? "bars" : "line");
    chart.plot(ramp(300), times(300), true);
    chart.plot({}, {}, bars);
    EXPECT_EQ(chart.rows(), 0);
    EXPECT_EQ(chart.label_step(), 0);
    EXPECT_EQ(chart.bars(), bars);
    ASSERT_EQ(chart.plottableCount(), 1);
    EXPECT_TRUE(series_values(chart).empty());
    EXPECT_NE(dynamic_cast<RowTicker*>(chart.xAxis->ticker().data()), nullptr);
    for (const DrawnTick& t : drawn_row_ticks(chart)) EXPECT_TRUE(t.label.isEmpty());
  }
}

// The 200-row plot uses step 4, and the 3-row plot after it must reset the step to 0, keep a
// single series and key its rows from 1 again.
TEST_F(TrendChartTest, EveryPlotStartsFromScratch) {
  chart.plot(ramp(200), times(200), true);
  const std::vector<double> small = {1.5, 2.5, 3.5};
  chart.plot(small, times(3), true);
  EXPECT_EQ(chart.rows(), 3);
  EXPECT_EQ(chart.label_step(), 0);
  EXPECT_EQ(chart.plottableCount(), 1);
  EXPECT_EQ(series_values(chart), small);
  EXPECT_EQ(series_keys(chart), (std::vector<double>{1, 2, 3}));
  // The row range reaches half a row past the first and last keys so the outer bars are drawn
  // whole: 3 rows give 0.5 to 3.5.
  EXPECT_EQ(chart.xAxis->range().lower, 0.5);
  EXPECT_EQ(chart.xAxis->range().upper, 3.5);
}

TEST_F(TrendChartTest, TogglingTheModeRedrawsTheSameRowsAsTheOtherSeriesType) {
  const std::vector<double> values = ramp(150);
  const QStringList labels = times(150);
  std::vector<double> keys(150);
  for (int i = 0; i < 150; ++i) keys[static_cast<std::size_t>(i)] = i + 1;

  // Switching the mode back and forth shows that each plot replaces the series type rather than
  // adding a second series; 150 rows give a step of 150 / 50 = 3.
  for (const bool bars : {true, false, true, false}) {
    SCOPED_TRACE(bars ? "bars" : "line");
    chart.plot(values, labels, bars);
    EXPECT_EQ(chart.rows(), 150);
    EXPECT_EQ(chart.label_step(), 3);
    EXPECT_EQ(chart.bars(), bars);
    ASSERT_EQ(chart.plottableCount(), 1);
    QCPAbstractPlottable* series = chart.plottable(0);
    EXPECT_EQ(qobject_cast<QCPBars*>(series) != nullptr, bars);
    EXPECT_EQ(qobject_cast<QCPGraph*>(series) != nullptr, !bars);
    EXPECT_EQ(series_values(chart), values);
    EXPECT_EQ(series_keys(chart), keys);
  }
}

TEST_F(TrendChartTest, PlotsTheValuesAsGivenWithoutRounding) {
  // The values include sums that are inexact in binary, the 32-bit unsigned and signed extremes, a
  // tiny magnitude and the double just above 7; each must come back bit for bit.
  const std::vector<double> values = {3.75,         2.5,           -2.5,   0.1 + 0.2,
                                      4294967295.0, -2147483648.0, 1e-300, std::nextafter(7.0, 8.0),
                                      0.0};
  for (const bool bars : {true, false}) {
    SCOPED_TRACE(bars ? "bars" : "line");
    chart.plot(values, times(static_cast<int>(values.size())), bars);
    EXPECT_EQ(series_values(chart), values);
  }
}

TEST_F(TrendChartTest, RowsWithoutALabelGetAnEmptyOne) {
  // Only ten labels are given for 120 rows. The step is 120 / 50 = 2.4, rounded to 2, giving 60
  // ticks at rows 1, 3, …, 119, and every row past the tenth gets an empty label.
  chart.plot(ramp(120), times(10), true);
  EXPECT_EQ(chart.rows(), 120);
  const QMap<double, QString> ticks =
      qSharedPointerDynamicCast<QCPAxisTickerText>(chart.xAxis->ticker())->ticks();
  ASSERT_EQ(ticks.size(), 60);
  EXPECT_EQ(ticks.value(9), QStringLiteral("00:00:09"));
  EXPECT_EQ(ticks.value(11), QString());
  EXPECT_EQ(ticks.value(119), QString());
}

// ---------------------------------------------------------------------------
// Series look

TEST_F(TrendChartTest, BarsHaveAHairlineAndNoAntialiasing) {
  // The bar pen width must be exactly 0, Qt's cosmetic width, and antialiasing is off for both the
  // outline and the fill.
  chart.plot(ramp(20), times(20), true);
  auto* bars = qobject_cast<QCPBars*>(chart.plottable(0));
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(bars->pen().widthF(), 0.0);  // Qt's cosmetic one-pixel line
  EXPECT_NE(bars->pen().style(), Qt::NoPen);
  EXPECT_FALSE(bars->antialiased());
  EXPECT_FALSE(bars->antialiasedFill());
}

TEST_F(TrendChartTest, LineHasATwoPixelPenAndFastPolylines) {
  chart.plot(ramp(20), times(20), false);
  auto* graph = qobject_cast<QCPGraph*>(chart.plottable(0));
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->pen().widthF(), 2.0);
  EXPECT_EQ(graph->lineStyle(), QCPGraph::lsLine);
  // The fast-polylines hint is set on the whole chart, not on the graph.
  EXPECT_TRUE(chart.plottingHints().testFlag(QCP::phFastPolylines));
}

TEST(PenWidth, TwipsBelowAPixelAreAHairline) {
  // 15 twips map to one pixel and anything below that to width 0. By these checks, kBarPenTwips
  // lies below 15 and kLinePenTwips maps to 2 pixels.
  EXPECT_EQ(twips_to_pen_px(kBarPenTwips), 0.0);
  EXPECT_EQ(twips_to_pen_px(14), 0.0);
  EXPECT_EQ(twips_to_pen_px(15), 1.0);
  EXPECT_EQ(twips_to_pen_px(kLinePenTwips), 2.0);
}

// ---------------------------------------------------------------------------
// Row axis labels

class ThinnedLabelsTest : public TrendChartTest, public ::testing::WithParamInterface<int> {};

// For each thinned row count, the text ticker must hold one tick every k rows starting at row 1,
// and each tick must carry its own row's label. For example, 101 rows have k = 2, giving 51 ticks
// at 1, 3, …, 101.
TEST_P(ThinnedLabelsTest, LabelAndTickOnEveryKthRowFromRowOne) {
  const int rows = GetParam();
  const int k = label_step_for(rows);
  ASSERT_GT(k, 0);
  const QStringList labels = times(rows);
  for (const bool bars : {true, false}) {
    SCOPED_TRACE(bars ? "bars" : "line");
    chart.plot(ramp(rows), labels, bars);
    EXPECT_EQ(chart.label_step(), k);

    auto ticker = qSharedPointerDynamicCast<QCPAxisTickerText>(chart.xAxis->ticker());
    ASSERT_FALSE(ticker.isNull());
    // No sub-ticks, so only labelled rows get marks.
    EXPECT_EQ(ticker->subTickCount(), 0);
    const QMap<double, QString>& ticks = ticker->ticks();
    // (rows + k - 1) / k is the ceiling of rows / k.
    ASSERT_EQ(ticks.size(), (rows + k - 1) / k);
    int row = 1;
    for (auto it = ticks.constBegin(); it != ticks.constEnd(); ++it, row += k) {
      EXPECT_EQ(it.key(), row);
      EXPECT_EQ(it.value(), labels[row - 1]);
    }

    // And those are the ticks the axis draws.
    const std::vector<DrawnTick> drawn = drawn_row_ticks(chart);
    // Every tick the ticker holds must also fall inside the axis range, so none is clipped at
    // either end.
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(ticks.size()));
    EXPECT_EQ(drawn.front().row, 1);
    EXPECT_EQ(drawn.back().row, 1 + (ticks.size() - 1) * k);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ThinnedLabelsTest,
                         ::testing::Values(101, 102, 125, 126, 150, 174, 175, 1000, 9999, 10000));

class AutomaticLabelsTest : public TrendChartTest, public ::testing::WithParamInterface<int> {};

// At 100 rows or fewer the RowTicker chooses its own spacing. It must still fall on whole rows,
// start at row 1, keep a constant gap and show each row's own label.
TEST_P(AutomaticLabelsTest, WholeRowsOnlyEachWithItsLabel) {
  const int rows = GetParam();
  const QStringList labels = times(rows);
  chart.plot(ramp(rows), labels, true);
  EXPECT_EQ(chart.label_step(), 0);
  ASSERT_NE(dynamic_cast<RowTicker*>(chart.xAxis->ticker().data()), nullptr);

  const std::vector<DrawnTick> drawn = drawn_row_ticks(chart);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front().row, 1);
  double step = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const double row = drawn[i].row;
    SCOPED_TRACE(row);
    EXPECT_EQ(row, std::round(row));
    ASSERT_GE(row, 1);
    ASSERT_LE(row, rows);
    EXPECT_EQ(drawn[i].label, labels[static_cast<int>(row) - 1]);
    // The gap between the first two drawn ticks sets the step that every later gap must match.
    if (i == 1) step = row - drawn[0].row;
    if (i > 1) {
      EXPECT_EQ(row - drawn[i - 1].row, step);
    }
  }
  if (rows <= 5) {
    EXPECT_EQ(drawn.size(), static_cast<std::size_t>(rows));  // every row
  }
  EXPECT_LE(drawn.size(), 25u);  // spaced out, not one per row
}

INSTANTIATE_TEST_SUITE_P(Rows, AutomaticLabelsTest,
                         ::testing::Values(1, 2, 3, 4, 5, 7, 13, 33, 50, 99, 100));

TEST_F(TrendChartTest, DuplicateLabelsAreKept) {
  QStringList labels;
  // Sixty copies of one label are followed by sixty empty ones. With step 2, rows 1 to 59 take the
  // text and rows 61 to 119 the empty label, 30 of each, so equal labels are kept as separate
  // ticks rather than merged.
  for (int i = 0; i < 120; ++i) labels << (i < 60 ? QStringLiteral("10:14:02") : QString());
  chart.plot(ramp(120), labels, true);
  const QMap<double, QString> ticks =
      qSharedPointerDynamicCast<QCPAxisTickerText>(chart.xAxis->ticker())->ticks();
  ASSERT_EQ(ticks.size(), 60);
  EXPECT_EQ(ticks.values().count(QStringLiteral("10:14:02")), 30);
  EXPECT_EQ(ticks.values().count(QString()), 30);

  // A four-row line plot draws every row, and each tick shows the same repeated text.
  chart.plot(ramp(4), QStringList(4, QStringLiteral("same")), false);
  const std::vector<DrawnTick> drawn = drawn_row_ticks(chart);
  ASSERT_EQ(drawn.size(), 4u);
  for (const DrawnTick& t : drawn) EXPECT_EQ(t.label, QStringLiteral("same"));
}

TEST_F(TrendChartTest, FiftyTimeLabelsFitSideBySideInTheWindowsChartSize) {
  for (const QString& label : {QStringLiteral("10:14:02"), QStringLiteral("2026-12-13 10:14:02")}) {
    SCOPED_TRACE(label.toStdString());
    // 10000 rows give step 200 and so 50 labels. Every row has the same label, so only its width
    // matters, tried for a bare time and for a date with time.
    chart.plot(ramp(10000), QStringList(10000, label), true);
    const std::vector<DrawnTick> drawn = drawn_row_ticks(chart);
    ASSERT_EQ(drawn.size(), 50u);

    const QCPAxis* axis = chart.xAxis;
    // Upright labels take their line height along the axis.
    EXPECT_EQ(std::abs(axis->tickLabelRotation()), 90.0);
    // The distance between neighbouring ticks must be at least the label font's line height, so
    // the upright labels do not overlap.
    const double pitch = axis->coordToPixel(drawn[1].row) - axis->coordToPixel(drawn[0].row);
    EXPECT_GE(pitch, QFontMetrics(axis->tickLabelFont()).height());
    // Enough room stays for the series.
    EXPECT_GE(chart.axisRect()->height(), kChartHeight / 3);
    EXPECT_GE(chart.axisRect()->width(), kChartWidth * 3 / 4);
  }
}

// ---------------------------------------------------------------------------
// Value axis

TEST_F(TrendChartTest, ValueAxisScalesToTheData) {
  const std::vector<double> volts = {3.70, 3.75, 3.72};
  chart.plot(volts, times(3), false);
  QCPRange r = chart.yAxis->range();
  EXPECT_LT(r.lower, 3.70);
  EXPECT_GT(r.upper, 3.75);
  EXPECT_GT(r.lower, 3.5);  // a line is not pinned to 0
  EXPECT_LT(r.upper, 4.0);

  chart.plot(volts, times(3), true);  // bars stand on 0
  r = chart.yAxis->range();
  EXPECT_EQ(r.lower, 0.0);
  EXPECT_GT(r.upper, 3.75);
  EXPECT_LT(r.upper, 4.0);

  // With only negative values, bars hang from 0, so 0 is the upper end.
  chart.plot({-40.0, -10.0}, times(2), true);  // and hang from it
  r = chart.yAxis->range();
  EXPECT_LT(r.lower, -40.0);
  EXPECT_EQ(r.upper, 0.0);

  chart.plot({-5.0, 20.0}, times(2), false);
  r = chart.yAxis->range();
  EXPECT_LT(r.lower, -5.0);
  EXPECT_GT(r.upper, 20.0);
}

// Non-finite values are left out of the range. Constant, all-zero, empty and all-NaN input must
// still produce a finite range with its lower end strictly below the upper.
TEST_F(TrendChartTest, ValueAxisHasARangeForConstantAndMissingValues) {
  struct Case {
    std::vector<double> values;
    bool bars;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {{7, 7, 7}, false}, {{0, 0}, false},    {{0, 0}, true},         {{-3, -3}, false},
      {{}, false},        {{nan, nan}, true}, {{nan, 1, inf}, false}, {{-inf, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values) + (c.bars ? " bars" : " line"));
    chart.plot(c.values, times(static_cast<int>(c.values.size())), c.bars);
    const QCPRange r = chart.yAxis->range();
    EXPECT_TRUE(std::isfinite(r.lower) && std::isfinite(r.upper));
    EXPECT_LT(r.lower, r.upper);
    for (const double v : c.values) {
      if (std::isfinite(v)) {
        EXPECT_TRUE(r.contains(v)) << v;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Drawing

QImage grab_image(TrendChart& chart) {
  // grab() renders the widget into a pixmap, which works on the offscreen platform without a
  // visible window.
  return chart.grab().toImage();
}

// Pixels are compared on their 24 RGB bits only, so alpha never affects the count.
int pixels_of(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return n;
}

TEST_F(TrendChartTest, EachPlotIsDrawnAndAnnouncedOnce) {
  // The spy checks that the redrawn signal fires once for each plot call, including the empty
  // plot.
  QSignalSpy spy(&chart, &TrendChart::redrawn);
  const QRgb series = qRgb(0, 0, 128);

  chart.plot(std::vector<double>(50, 10.0), times(50), true);
  EXPECT_EQ(spy.count(), 1);
  const int bar_pixels = pixels_of(grab_image(chart), series);
  // 50 bars reaching nearly to the top fill a good part of the plotting area.
  EXPECT_GT(bar_pixels, chart.axisRect()->width() * chart.axisRect()->height() / 2);

  chart.plot(std::vector<double>(50, 10.0), times(50), false);
  EXPECT_EQ(spy.count(), 2);
  const int line_pixels = pixels_of(grab_image(chart), series);
  EXPECT_GT(line_pixels, 0);
  // A two-pixel line over 50 equal values covers less than a tenth of the area the bars filled.
  EXPECT_LT(line_pixels, bar_pixels / 10);

  chart.plot({}, {}, true);
  EXPECT_EQ(spy.count(), 3);
  EXPECT_EQ(pixels_of(grab_image(chart), series), 0);
}

TEST_F(TrendChartTest, ThousandsOfRowsAreDrawn) {
  for (const bool bars : {true, false}) {
    SCOPED_TRACE(bars ? "bars" : "line");
    chart.plot(ramp(10000), times(10000), bars);
    // More than 1000 series pixels at 10000 rows shows that dense data is still drawn in both
    // modes.
    EXPECT_GT(pixels_of(grab_image(chart), qRgb(0, 0, 128)), 1000);
  }
}

// ---------------------------------------------------------------------------
// Tool tip

class ToolTipTest : public TrendChartTest {
 protected:
  // The point over the middle of a row, halfway up the plotting area.
  QPoint over_row(double row) {
    // x is the pixel of the row's key, and y is the middle of the axis rect, so the point lies
    // inside the plotting area.
    return QPoint(qRound(chart.xAxis->coordToPixel(row)), chart.axisRect()->center().y());
  }
  QString tip_shown_at(const QPoint& pos) {
    // This sends the help event Qt would send on hover. Hiding the tip after reading it means the
    // next call cannot see stale text.
    QHelpEvent help(QEvent::ToolTip, pos, chart.mapToGlobal(pos));
    QApplication::sendEvent(&chart, &help);
    const QString text = QToolTip::text();
    QToolTip::hideText();
    return text;
  }
};

TEST_F(ToolTipTest, GraphicalValueAwayFromTheRows) {
  // The widget's own tool tip is the fallback away from rows: the top-left corner, below the axis
  // rect and to the right of it, where row_at returns 0.
  EXPECT_EQ(chart.toolTip(), QStringLiteral("graphical value"));
  chart.show();
  chart.plot({3.71, 3.5}, {QStringLiteral("10:14:02"), QStringLiteral("10:14:12")}, true);
  const QRect area = chart.axisRect()->rect();
  for (const QPoint& p : {QPoint(2, 2), area.bottomLeft() + QPoint(0, 20),
                          QPoint(area.right() + 5, area.center().y())}) {
    SCOPED_TRACE(::testing::PrintToString(std::pair(p.x(), p.y())));
    EXPECT_EQ(chart.row_at(p), 0);
    EXPECT_EQ(chart.tool_tip_at(p), QStringLiteral("graphical value"));
    EXPECT_EQ(tip_shown_at(p), QStringLiteral("graphical value"));
  }
  // An empty plot has no rows, so even the centre of the plotting area shows the fallback.
  chart.plot({}, {}, false);
  EXPECT_EQ(tip_shown_at(chart.axisRect()->center()), QStringLiteral("graphical value"));
}

TEST_F(ToolTipTest, LabelAndValueOverARow) {
  chart.show();
  for (const bool bars : {true, false}) {
    SCOPED_TRACE(bars ? "bars" : "line");
    chart.plot({3.71, 3.75, 4294967295.0, -0.5},
               {QStringLiteral("10:14:02"), QStringLiteral("10:14:12"), QStringLiteral("10:14:22"),
                QString()},
               bars);
    EXPECT_EQ(chart.row_at(over_row(1)), 1);
    // The record's number, its label and its value; a row without a label
    // leaves the label out.
    EXPECT_EQ(tip_shown_at(over_row(1)), QStringLiteral("#1  10:14:02  3.71"));
    EXPECT_EQ(tip_shown_at(over_row(2)), QStringLiteral("#2  10:14:12  3.75"));
    // The value is written in full rather than in exponent form, consistent with 12 significant
    // digits.
    EXPECT_EQ(tip_shown_at(over_row(3)), QStringLiteral("#3  10:14:22  4294967295"));
    EXPECT_EQ(tip_shown_at(over_row(4)), QStringLiteral("#4  -0.5"));
    // Anywhere over the row's slot, not only over the bar or the line.
    EXPECT_EQ(chart.row_at(over_row(2.4)), 2);
    EXPECT_EQ(chart.row_at(over_row(1.6)), 2);
  }
}

// The chart is not shown here, so only tool_tip_at is checked, not the shown tip.
TEST_F(ToolTipTest, FindsTheRowAmongThousands) {
  chart.plot(ramp(10000), times(10000), true);
  const QPoint p = over_row(5000);
  // At 10000 rows one pixel spans several rows, so the expected text is built from the row that
  // row_at actually returned.
  const int row = chart.row_at(p);
  // A pixel spans about 16 rows here.
  ASSERT_NEAR(row, 5000, 16);
  EXPECT_EQ(chart.tool_tip_at(p), QStringLiteral("#%1  ").arg(row) + times(10000)[row - 1] +
                                      QStringLiteral("  ") +
                                      QString::number(ramp(10000)[row - 1], 'g', 12));
}

TEST_F(ToolTipTest, ValueWrittenAsTheWindowAsks) {
  chart.show();
  // The formatter replaces only the value part. 1.0625 with two decimals becomes "1.06", then
  // "1,06 KHz", while the number and label stay as before.
  chart.set_value_text(
      [](double v) { return QString::number(v, 'f', 2).replace('.', ',') + " KHz"; });
  chart.plot({1.0625, 2}, {QStringLiteral("10:15:26"), QStringLiteral("10:15:30")}, true);
  EXPECT_EQ(tip_shown_at(over_row(1)), QString::fromUtf8("#1  10:15:26  1,06 KHz"));
}

// ---------------------------------------------------------------------------
// The record on show and clicks

TEST_F(TrendChartTest, MarkerFollowsTheRowAndStaysInsideThePlottingArea) {
  chart.show();
  chart.plot(ramp(10000), times(10000), true);
  const QColor marker(220, 0, 0);
  // This collects the x of every pixel on the axis rect's middle row that is in the marker red; a
  // drawn marker must show as exactly one such column.
  auto marker_columns = [&] {
    const QImage image = chart.grab().toImage();
    std::vector<int> columns;
    const int y = chart.axisRect()->center().y();
    for (int x = 0; x < image.width(); ++x) {
      if (QColor(image.pixel(x, y)) == marker) columns.push_back(x);
    }
    return columns;
  };
  EXPECT_TRUE(marker_columns().empty());
  const QRect inner = chart.axisRect()->rect();
  for (const int row : {1, 5000, 10000}) {
    SCOPED_TRACE(row);
    chart.set_marker(row);
    EXPECT_EQ(chart.marker(), row);
    const std::vector<int> columns = marker_columns();
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_GE(columns[0], inner.left());
    EXPECT_LE(columns[0], inner.right());
    // The marker column lies within a pixel of the row's key, even for the first and last of 10000
    // rows.
    EXPECT_NEAR(columns[0], chart.xAxis->coordToPixel(row), 1.0);
  }
  chart.set_marker(0);
  EXPECT_TRUE(marker_columns().empty());
  // A marker beyond the rows of a new plot goes.
  chart.set_marker(900);
  chart.plot(ramp(10), times(10), false);
  EXPECT_EQ(chart.marker(), 0);
}

TEST_F(TrendChartTest, ClickOverARowNamesIt) {
  chart.show();
  chart.plot(ramp(40), times(40), true);
  // Only the left click over row 12 may emit row_clicked. The right click and the click beside the
  // rows must emit nothing.
  QSignalSpy clicked(&chart, &TrendChart::row_clicked);
  const QPoint over_12(qRound(chart.xAxis->coordToPixel(12)), chart.axisRect()->center().y());
  QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, over_12);
  QTest::mouseClick(&chart, Qt::RightButton, Qt::NoModifier, over_12);
  QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));  // beside the rows
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toInt(), 12);
}

TEST_F(TrendChartTest, CornerKeptFreeOfRowLabels) {
  chart.show();
  // 25 pixels at the chart's right end are reserved. The last tick label, upright and centred on
  // its tick, must end left of that corner for few, medium and many rows.
  chart.keep_corner_free(25);
  for (const int rows : {7, 60, 10000}) {
    SCOPED_TRACE(rows);
    chart.plot(ramp(rows), times(rows), true);
    // The last label drawn is centred on its row, at most at the axis' end.
    const QVector<double> ticks = chart.xAxis->tickVector();
    ASSERT_FALSE(ticks.empty());
    const double last = chart.xAxis->coordToPixel(ticks.back());
    const int half_label = QFontMetrics(chart.xAxis->tickLabelFont()).height() / 2;
    EXPECT_LT(last + half_label, kChartWidth - 25);
  }
}

// ---------------------------------------------------------------------------
// Bars narrower than a pixel

TEST_F(TrendChartTest, NarrowBarsDrawnByColumnLookAsWhenDrawnOneByOne) {
  chart.show();
  struct Case {
    const char* name;
    std::vector<double> values;
  };
  std::vector<Case> cases;
  for (const int rows : {700, 10000}) {
    // The cases are a sine wave with a small sawtooth added and values spanning -60 to 36, so bars
    // of both signs are tested.
    std::vector<double> wave(static_cast<std::size_t>(rows)), signs(wave.size());
    for (int i = 0; i < rows; ++i) {
      wave[static_cast<std::size_t>(i)] = std::sin(i * 0.01) * 100 + (i % 7);
      signs[static_cast<std::size_t>(i)] = (i % 97) - 60.0;
    }
    cases.push_back({"ramp", ramp(rows)});
    cases.push_back({"wave", wave});
    cases.push_back({"both signs", signs});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.values.size()));
    // With no labels given, only the bars themselves are compared.
    chart.plot(c.values, {}, true);
    auto* bars = dynamic_cast<ColumnBars*>(chart.plottable(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_TRUE(bars->draws_columns());
    const QImage by_column = chart.grab().toImage();
    // Switching column drawing off and replotting at once renders the same data bar by bar, giving
    // the reference image.
    bars->set_column_drawing(false);
    chart.replot(QCustomPlot::rpImmediateRefresh);
    const QImage one_by_one = chart.grab().toImage();
    // Every pixel drawn by column is one the bars draw; at the odd bar's end
    // a pixel may be missing.
    int missing = 0, extra = 0, filled = 0;
    const QRgb bar = QColor(0, 0, 128).rgb();
    for (int y = 0; y < one_by_one.height(); ++y) {
      for (int x = 0; x < one_by_one.width(); ++x) {
        const bool want = one_by_one.pixel(x, y) == bar;
        const bool got = by_column.pixel(x, y) == bar;
        filled += want;
        missing += want && !got;
        extra += got && !want;
      }
    }
    EXPECT_EQ(extra, 0);
    // Fewer than 1% of the reference pixels may be missing, and none may be extra.
    EXPECT_LT(missing, filled / 100);
  }
  // Bars wider than a pixel are drawn one by one.
  chart.plot(ramp(50), {}, true);
  EXPECT_FALSE(dynamic_cast<ColumnBars*>(chart.plottable(0))->draws_columns());
}

}  // namespace
}  // namespace k2::ui
