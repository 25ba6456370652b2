// SPDX-License-Identifier: GPL-3.0-or-later
// The trend chart: one channel's value over every record of the store, one
// row per record on a category axis, drawn as bars or as a line.
//
// The chart only draws what it is given. The window collects the values and
// the row labels from the store and hands them over with plot(); every call
// replaces the whole content.
#pragma once

#include <qcustomplot.h>

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace k2::ui {

// Rows per axis label and per tick mark: up to 100 rows the axis spaces its
// labels on its own (0); above, rows / 50 rounded half to even, so 101..125
// rows give 2, 126..174 give 3 and 175 gives 4.
int label_step_for(int rows);

// Series pen widths, in twips (15 twips are one pixel at 96 dots per inch).
inline constexpr int kBarPenTwips = 1;    // below a pixel: a hairline
inline constexpr int kLinePenTwips = 30;  // 2 px

// A pen width in twips as pixels for the painter; 0 is Qt's cosmetic
// hairline, one device pixel wide whatever the width in twips below 15.
double twips_to_pen_px(int twips);

// Up to 100 rows: the axis chooses how many rows lie between two labels, but
// only whole steps from row 1, and each label is that row's text.
class RowTicker : public QCPAxisTicker {
 public:
  explicit RowTicker(QStringList labels);
  const QStringList& labels() const { return labels_; }

 protected:
  double getTickStep(const QCPRange& range) override;
  int getSubTickCount(double tickStep) override;
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override;

 private:
  QStringList labels_;
};

class TrendChart : public QCustomPlot {
  Q_OBJECT

 public:
  explicit TrendChart(QWidget* parent = nullptr);

  // Replaces the whole content: row i (1-based on the axis) has values[i-1]
  // and labels[i-1]. There are values.size() rows; a row without a label gets
  // an empty one. Bars (hairline outline) when `bars`, a 2 px line otherwise.
  // The chart is redrawn before the call returns and redrawn() is emitted.
  void plot(const std::vector<double>& values, const QStringList& labels, bool bars);

  int rows() const { return rows_; }
  int label_step() const { return label_step_; }  // 0 = automatic
  bool bars() const { return bars_; }

  // The row under a point of the widget, 1..rows(); 0 when the point is
  // outside the plotting area or no row lies under it.
  int row_at(const QPoint& pos) const;

  // How the tool tip writes a row's value, as the record view shows it with
  // its unit ("1.06 KHz"); unset, the number as it is.
  using ValueText = std::function<QString(double)>;
  void set_value_text(ValueText text) { value_text_ = std::move(text); }

  // What the tool tip shows at a point of the widget: over a row its number,
  // label and value ("#37  10:15:26  1.06 KHz"), elsewhere the widget's own
  // tool tip ("graphical value").
  QString tool_tip_at(const QPoint& pos) const;

  // Another control covers the chart's bottom right corner, `width` pixels
  // wide: the axis ends far enough left of it that no row label reaches
  // under it.
  void keep_corner_free(int width);

  // The marker line at a row (the record on show); 0 takes it away. Moving
  // it redraws the marker's layer only, not the rows.
  void set_marker(int row);
  int marker() const { return marker_row_; }

 signals:
  // The new content of a plot() call has been drawn.
  void redrawn();
  // A click with the left button over a row.
  void row_clicked(int row);

 protected:
  bool event(QEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void place_marker();
  void set_value_range(const std::vector<double>& values, bool bars);
  double value_of_row(int row) const;

  int rows_ = 0;
  int label_step_ = 0;
  bool bars_ = true;
  QStringList labels_;                      // every row's label, for the tool tip
  QCPAbstractPlottable* series_ = nullptr;  // the bars or the line, owned by the plot
  ValueText value_text_;
  QCPItemStraightLine* marker_ = nullptr;  // on a layer of its own, above the rows
  int marker_row_ = 0;
};

}  // namespace k2::ui
