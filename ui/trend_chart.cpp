// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/trend_chart.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ui/column_bars.h"
#include "ui/twips.h"

namespace k2::ui {

namespace {

const QColor kSeriesColour(0, 0, 128);
const QColor kMarkerColour(220, 0, 0);
const char* const kMarkerLayer = "marker";
constexpr double kBarWidth = 0.8;          // in rows
constexpr double kValueMargin = 0.05;      // of the value span, above and below
constexpr int kRowTickCount = 10;          // wished-for labels up to 100 rows
constexpr double kRowLabelRotation = -90;  // read from bottom to top
constexpr int kRowLabelPixelSize = 10;     // 60+ labels side by side in 673 px

// The series' points: row i + 1 has values[i].
template <class Point, class Series>
void set_points(Series* series, const std::vector<double>& values, int rows) {
  QVector<Point> data(rows);
  for (int i = 0; i < rows; ++i) {
    data[i].key = i + 1;
    data[i].value = values[static_cast<std::size_t>(i)];
  }
  series->data()->set(data, true);
}

QString label_of(const QStringList& labels, int row) {
  return row >= 1 && row <= labels.size() ? labels.at(row - 1) : QString();
}

}  // namespace

int label_step_for(int rows) {
  if (rows <= 100) return 0;
  const int whole = rows / 50;
  const int rest = rows % 50;
  if (rest > 25) return whole + 1;
  if (rest == 25) return whole % 2 == 0 ? whole : whole + 1;
  return whole;
}

double twips_to_pen_px(int twips) {
  return twips < kTwipsPerPixel ? 0.0 : static_cast<double>(twips) / kTwipsPerPixel;
}

// ---------------------------------------------------------------------------

RowTicker::RowTicker(QStringList labels) : labels_(std::move(labels)) {
  setTickCount(kRowTickCount);
  setTickOrigin(1);  // ticks on row 1, 1 + step, ...
}

double RowTicker::getTickStep(const QCPRange& range) {
  // The readable step may be 0.5 or 2.5 rows; rows come whole.
  return std::max(1.0, std::ceil(QCPAxisTicker::getTickStep(range)));
}

int RowTicker::getSubTickCount(double /*tickStep*/) {
  return 0;
}

QString RowTicker::getTickLabel(double tick, const QLocale& /*locale*/, QChar /*formatChar*/,
                                int /*precision*/) {
  const double row = std::round(tick);
  if (row != tick || row < 1 || row > labels_.size()) return QString();
  return labels_.at(static_cast<int>(row) - 1);
}

// ---------------------------------------------------------------------------

TrendChart::TrendChart(QWidget* parent) : QCustomPlot(parent) {
  setToolTip(QStringLiteral("graphical value"));
  setBackground(Qt::white);
  setAutoAddPlottableToLegend(false);
  legend->setVisible(false);
  setInteractions(QCP::iNone);
  // The line is drawn as one polyline; joins matter little at 2 px and a
  // 10000-point line takes a few milliseconds instead of a hundred and more.
  setPlottingHint(QCP::phFastPolylines, true);

  xAxis->setSubTicks(false);
  xAxis->setTickLabelRotation(kRowLabelRotation);
  QFont row_font = xAxis->tickLabelFont();
  row_font.setPixelSize(kRowLabelPixelSize);
  xAxis->setTickLabelFont(row_font);

  // The marker moves with every record the user steps to; on a buffered
  // layer of its own it is redrawn without the thousands of rows under it.
  addLayer(kMarkerLayer, layer("axes"), limAbove);
  layer(kMarkerLayer)->setMode(QCPLayer::lmBuffered);
  marker_ = new QCPItemStraightLine(this);
  marker_->setLayer(kMarkerLayer);
  marker_->setPen(QPen(kMarkerColour, 1));
  marker_->setClipToAxisRect(true);
  marker_->setSelectable(false);
  marker_->setAntialiased(false);
  marker_->setVisible(false);

  plot({}, {}, true);
}

void TrendChart::keep_corner_free(int width) {
  // A row label is drawn upright, centred on its row: half its height
  // reaches right of the row's position, which may be the axis' end.
  const int half_label = QFontMetrics(xAxis->tickLabelFont()).height() / 2 + 2;
  axisRect()->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
  axisRect()->setMargins(QMargins(0, 0, width + half_label, 0));
  replot(rpImmediateRefresh);
}

void TrendChart::set_marker(int row) {
  marker_row_ = row >= 1 && row <= rows_ ? row : 0;
  place_marker();
  layer(kMarkerLayer)->replot();
}

void TrendChart::place_marker() {
  marker_->setVisible(marker_row_ != 0);
  if (marker_row_ == 0) return;
  // On a whole pixel inside the plotting area: the last of 10000 rows lies
  // less than a pixel from its edge, where the line would be cut off.
  const QRect inner = axisRect()->rect();
  const double x =
      std::clamp(std::floor(xAxis->coordToPixel(marker_row_)), static_cast<double>(inner.left()),
                 static_cast<double>(inner.right()));
  const double key = xAxis->pixelToCoord(x);
  marker_->point1->setCoords(key, 0);
  marker_->point2->setCoords(key, 1);
}

void TrendChart::mouseReleaseEvent(QMouseEvent* e) {
  QCustomPlot::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton) return;
  const int row = row_at(e->position().toPoint());
  if (row != 0) emit row_clicked(row);
}

void TrendChart::plot(const std::vector<double>& values, const QStringList& labels, bool bars) {
  clearPlottables();
  series_ = nullptr;
  rows_ = static_cast<int>(std::min<std::size_t>(values.size(), std::numeric_limits<int>::max()));
  bars_ = bars;
  label_step_ = label_step_for(rows_);
  labels_ = labels;

  if (bars) {
    auto* series = new ColumnBars(xAxis, yAxis);
    series->setWidthType(QCPBars::wtPlotCoords);
    series->setWidth(kBarWidth);
    series->setPen(QPen(kSeriesColour, twips_to_pen_px(kBarPenTwips)));
    series->setBrush(kSeriesColour);
    // Thousands of bars narrower than a pixel: smoothing their edges costs
    // twice the drawing time and shows nothing.
    series->setAntialiased(false);
    series->setAntialiasedFill(false);
    set_points<QCPBarsData>(series, values, rows_);
    series_ = series;
  } else {
    QCPGraph* series = addGraph(xAxis, yAxis);
    series->setLineStyle(QCPGraph::lsLine);
    series->setPen(QPen(kSeriesColour, twips_to_pen_px(kLinePenTwips)));
    set_points<QCPGraphData>(series, values, rows_);
    series_ = series;
  }

  if (label_step_ == 0) {
    xAxis->setTicker(QSharedPointer<RowTicker>::create(labels));
  } else {
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    ticker->setSubTickCount(0);
    QMap<double, QString>& ticks = ticker->ticks();
    for (int row = 1; row <= rows_; row += label_step_) {
      ticks.insert(row, label_of(labels, row));
    }
    xAxis->setTicker(ticker);
  }
  xAxis->setRange(0.5, std::max(rows_, 1) + 0.5);
  set_value_range(values, bars);
  if (marker_row_ > rows_) marker_row_ = 0;
  place_marker();

  replot(rpImmediateRefresh);
  emit redrawn();
}

void TrendChart::set_value_range(const std::vector<double>& values, bool bars) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (bars) {  // bars grow from 0, which stays in sight
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
  }
  if (low > high) {  // no finite value at all
    yAxis->setRange(0, 1);
    return;
  }
  const double span = high - low;
  const double pad = span > 0 ? span * kValueMargin : std::max(std::abs(high) * 0.1, 1.0);
  double lower = low - pad;
  double upper = high + pad;
  if (bars && low == 0) lower = 0;  // no gap under bars standing on the axis
  if (bars && high == 0 && low < 0) upper = 0;
  yAxis->setRange(lower, upper);
}

double TrendChart::value_of_row(int row) const {
  if (row < 1 || row > rows_) return 0;
  if (auto* b = qobject_cast<QCPBars*>(series_)) return b->data()->at(row - 1)->value;
  if (auto* g = qobject_cast<QCPGraph*>(series_)) return g->data()->at(row - 1)->value;
  return 0;
}

int TrendChart::row_at(const QPoint& pos) const {
  if (rows_ == 0 || !axisRect()->rect().contains(pos)) return 0;
  const double key = xAxis->pixelToCoord(pos.x());
  if (!(key >= 0.5 && key < rows_ + 0.5)) return 0;
  return std::clamp(static_cast<int>(std::lround(key)), 1, rows_);
}

QString TrendChart::tool_tip_at(const QPoint& pos) const {
  const int row = row_at(pos);
  if (row == 0) return toolTip();
  const double v = value_of_row(row);
  QStringList parts{QStringLiteral("#%1").arg(row)};
  const QString label = label_of(labels_, row);
  if (!label.isEmpty()) parts << label;
  parts << (value_text_ ? value_text_(v) : QString::number(v, 'g', 12));
  return parts.join(QStringLiteral("  "));
}

bool TrendChart::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const int row = row_at(help->pos());
    if (row != 0) {
      // The tip stays while the mouse is over this row's slot.
      const int left = static_cast<int>(std::floor(xAxis->coordToPixel(row - 0.5)));
      const int right = static_cast<int>(std::ceil(xAxis->coordToPixel(row + 0.5)));
      const QRect inner = axisRect()->rect();
      const QRect slot(left, inner.top(), std::max(1, right - left), inner.height());
      QToolTip::showText(help->globalPos(), tool_tip_at(help->pos()), this, slot);
      return true;
    }
  }
  return QCustomPlot::event(e);
}

}  // namespace k2::ui
