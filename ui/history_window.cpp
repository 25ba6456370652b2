// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/history_window.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "archive/archive_writer.h"
#include "core/reception_time.h"
#include "core/table_export.h"
#include "ui/latin1.h"
#include "ui/twips.h"

namespace k2::ui {

namespace {

// One pen per slot; the same index colours the graph, its value axis and its row in the figures
// table.
constexpr QColor kPens[HistoryWindow::kMaxChannels] = {QColor(0, 0, 192), QColor(192, 0, 0),
                                                       QColor(0, 128, 0), QColor(160, 96, 0)};

QString channel_title(const TelemetryProfile& profile, int i) {
  const ChannelDef& ch = profile.channels[static_cast<std::size_t>(i)];
  // The fallback uses the zero-based channel index; a unit is appended in brackets, for example
  // "Voltage [V]".
  QString text = ch.caption.empty() ? QString("Channel %1").arg(i) : latin1(ch.caption);
  if (!ch.unit.empty()) text += " [" + latin1(ch.unit) + "]";
  return text;
}

std::int64_t to_ms(double seconds) {
  // Rounds to the nearest millisecond: 12.3456 s gives 12346 ms.
  return static_cast<std::int64_t>(std::llround(seconds * 1000.0));
}

}  // namespace

HistoryWindow::HistoryWindow(const TelemetryProfile& profile, const archive::ArchiveLocation& where,
                             int first_channel, QWidget* parent)
    : QWidget(parent, Qt::Window), profile_(profile), where_(where) {
  setObjectName("History");
  setWindowTitle("History - " + latin1(profile.window_title));
  setAttribute(Qt::WA_DeleteOnClose, false);
  build();
  // If the archive fails to open, the window is still built with the reason shown, and refresh
  // leaves every graph empty because the archive is not open.
  if (!archive_.open(where_, profile_, true)) set_status(archive::failure_text(archive_.error()));
  // set_channel already refreshes over the default axis range; reset_view then sets the real range
  // and refreshes again.
  set_channel(0, first_channel);
  reset_view();
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::build() {
  auto* layout = new QVBoxLayout(this);
  auto* choose = new QHBoxLayout;
  for (int slot = 0; slot < kMaxChannels; ++slot) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString("Channel%1").arg(slot + 1));
    box->setAccessibleName(QString("Channel %1").arg(slot + 1));
    // "(none)" carries -1 as data, so findData(-1) in set_channel selects it.
    box->addItem("(none)", -1);
    for (int i = 0; i < profile_.channel_count(); ++i) box->addItem(channel_title(profile_, i), i);
    // activated is emitted only for the user's choices, not for setCurrentIndex, so set_channel
    // setting the box does not call itself again.
    connect(box, &QComboBox::activated, this,
            [this, slot, box](int index) { set_channel(slot, box->itemData(index).toInt()); });
    choosers_[static_cast<std::size_t>(slot)] = box;
    choose->addWidget(box, 1);
  }
  layout->addLayout(choose);

  plot_ = new QCustomPlot(this);
  plot_->setObjectName("HistoryPlot");
  plot_->setAccessibleName("History plot");
  plot_->setMinimumSize(640, 320);
  // The ticker reads x values as seconds since the epoch, which is why set_range and refresh
  // divide milliseconds by 1000.
  auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
  ticker->setDateTimeSpec(Qt::UTC);
  ticker->setDateTimeFormat("yyyy-MM-dd\nhh:mm:ss");
  plot_->xAxis->setTicker(ticker);
  plot_->xAxis->setLabel("UTC");
  QCPAxisRect* rect = plot_->axisRect();
  QCPAxis* extra_left = rect->addAxis(QCPAxis::atLeft);
  QCPAxis* extra_right = rect->addAxis(QCPAxis::atRight);
  // Slot 0 uses the left axis, slot 1 the right, and slots 2 and 3 the added axes on each side.
  const std::array<QCPAxis*, kMaxChannels> axes = {plot_->yAxis, plot_->yAxis2, extra_left,
                                                   extra_right};
  for (int slot = 0; slot < kMaxChannels; ++slot) {
    QCPGraph* g = plot_->addGraph(plot_->xAxis, axes[static_cast<std::size_t>(slot)]);
    g->setPen(QPen(kPens[slot], 1.5));
    g->setLineStyle(QCPGraph::lsLine);
    g->setAdaptiveSampling(false);  // the archive has reduced the data already
    axes[static_cast<std::size_t>(slot)]->setLabelColor(kPens[slot]);
    axes[static_cast<std::size_t>(slot)]->setTickLabelColor(kPens[slot]);
    axes[static_cast<std::size_t>(slot)]->setVisible(false);  // until a channel is chosen
    g->setVisible(false);
    // Graphs stay out of the legend until set_channel gives them a channel.
    g->removeFromLegend();
    graphs_[static_cast<std::size_t>(slot)] = g;
  }
  plot_->legend->setVisible(true);
  plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // Drag and wheel act on time only; each value axis is set by refresh from the data.
  rect->setRangeDrag(Qt::Horizontal);
  rect->setRangeZoom(Qt::Horizontal);
  // A plain drag pans; with Shift or the right button it draws the rectangle
  // to zoom into.
  connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) {
    const bool rectangle = (e->modifiers() & Qt::ShiftModifier) || e->button() == Qt::RightButton;
    // The mode is chosen on every press, so it applies to the drag that press begins.
    plot_->setSelectionRectMode(rectangle ? QCP::srmZoom : QCP::srmNone);
  });
  // Every change of the x range, whether by drag, zoom or set_range, only schedules a refresh.
  connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &HistoryWindow::range_changed);
  layout->addWidget(plot_, 1);

  table_ = new QTableWidget(kMaxChannels, 5, this);
  table_->setObjectName("Figures");
  table_->setAccessibleName("Figures of the range on show");
  table_->setHorizontalHeaderLabels({"Channel", "Count", "Min", "Max", "Mean"});
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The height holds the header and exactly four rows.
  table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() +
                         kMaxChannels * table_->verticalHeader()->defaultSectionSize() + 4);
  layout->addWidget(table_);

  auto* bottom = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setObjectName("HistoryStatus");
  bottom->addWidget(status_, 1);
  reset_ = new QPushButton("Reset view", this);
  reset_->setObjectName("ResetView");
  connect(reset_, &QPushButton::clicked, this, &HistoryWindow::reset_view);
  bottom->addWidget(reset_);
  export_ = new QPushButton("Export range...", this);
  export_->setObjectName("ExportRange");
  connect(export_, &QPushButton::clicked, this, &HistoryWindow::ask_and_export);
  bottom->addWidget(export_);
  layout->addLayout(bottom);
  resize(960, 640);
}

QCPAxis* HistoryWindow::value_axis(int slot) const {
  return graphs_[static_cast<std::size_t>(slot)]->valueAxis();
}

void HistoryWindow::set_channel(int slot, int channel) {
  if (slot < 0 || slot >= kMaxChannels) return;
  // A channel beyond the profile is treated as none.
  if (channel >= profile_.channel_count()) channel = -1;
  channels_[static_cast<std::size_t>(slot)] = channel;
  QComboBox* box = choosers_[static_cast<std::size_t>(slot)];
  box->setCurrentIndex(box->findData(channel));
  QCPGraph* g = graphs_[static_cast<std::size_t>(slot)];
  g->setName(channel >= 0 ? channel_title(profile_, channel) : QString());
  g->setVisible(channel >= 0);
  if (channel >= 0) {
    g->addToLegend();
  } else {
    g->removeFromLegend();
  }
  value_axis(slot)->setVisible(channel >= 0);
  // The axis label equals the graph's name, which is empty for none.
  value_axis(slot)->setLabel(g->name());
  refresh();
}

std::int64_t HistoryWindow::range_from() const {
  return to_ms(plot_->xAxis->range().lower);
}

std::int64_t HistoryWindow::range_to() const {
  return to_ms(plot_->xAxis->range().upper);
}

void HistoryWindow::set_range(std::int64_t from_ms, std::int64_t to_ms) {
  // An empty or reversed range becomes one second from `from_ms`: (5000, 5000) gives (5000, 6000).
  if (to_ms <= from_ms) to_ms = from_ms + 1000;
  // setRange emits rangeChanged, which schedules a refresh. The direct refresh below clears the
  // pending flag, so the queued call then does nothing.
  plot_->xAxis->setRange(static_cast<double>(from_ms) / 1000.0,
                         static_cast<double>(to_ms) / 1000.0);
  refresh();
}

void HistoryWindow::reset_view() {
  const auto span = archive_.is_open() ? archive_.time_span() : std::nullopt;
  if (!span) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Without a span, the last 24 hours up to now are shown.
    set_range(now - 86'400'000, now);
    if (archive_.is_open()) set_status("The archive holds no frame of this program yet");
    return;
  }
  // Pads both ends by 2 % of the span, at least one minute. Ten hours (36,000,000 ms) gives
  // 720,000 ms; ten minutes gives 12,000, raised to 60,000.
  const std::int64_t pad = std::max<std::int64_t>((span->second - span->first) / 50, 60'000);
  set_range(span->first - pad, span->second + pad);
}

void HistoryWindow::range_changed(const QCPRange&) {
  schedule_refresh();
}

void HistoryWindow::schedule_refresh() {
  // Range changes within one pass of the event loop are gathered into a single refresh.
  if (refresh_pending_) return;
  refresh_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    // A direct refresh in the meantime has cleared the flag, and then this call does nothing.
    if (refresh_pending_) refresh();
  });
}

void HistoryWindow::refresh() {
  refresh_pending_ = false;
  const std::int64_t from = range_from(), to = range_to();
  // At least 1, so the division below stays finite before the plot has been laid out.
  columns_ = std::max(1, plot_->axisRect()->width());
  // Seconds per column: 3,600,000 ms over 600 columns gives 6 s.
  const double per_column_s = static_cast<double>(to - from) / 1000.0 / columns_;
  points_drawn_ = 0;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (int slot = 0; slot < kMaxChannels; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    const int ch = channels_[s];
    QCPGraph* g = graphs_[s];
    // Figures are reset first, so unused or failing slots report a count of 0.
    figures_[s] = {};
    if (ch < 0 || !archive_.is_open()) {
      g->data()->clear();
      continue;
    }
    const auto series = archive_.plot(ch, from, to, columns_);
    const auto stats = archive_.stats(ch, from, to);
    if (!series || !stats) {
      g->data()->clear();
      set_status(archive::failure_text(archive_.error()));
      continue;
    }
    figures_[s] = *stats;
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(series->columns.size() * 3));
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const archive::PlotColumn& c : series->columns) {
      // Each column is placed at its centre: with 6 s columns, column 0 lies at from + 3 s.
      const double x = static_cast<double>(from) / 1000.0 + (c.column + 0.5) * per_column_s;
      // A NaN point half a column earlier breaks the line at a pause. It is never placed before
      // the first point.
      if (c.gap_before && !data.isEmpty()) data.push_back({x - 0.5 * per_column_s, kNaN});
      data.push_back({x, c.min});
      // Minimum and maximum at the same x draw a vertical stroke spanning the column, so there are
      // at most three points per column, as reserved above.
      if (c.max != c.min) data.push_back({x, c.max});
      lo = std::min(lo, c.min);
      hi = std::max(hi, c.max);
    }
    points_drawn_ += data.size();
    // The data are handed over marked as already sorted.
    g->data()->set(data, true);
    // `lo <= hi` holds only when some column was read; otherwise the value axis keeps its previous
    // range.
    if (lo <= hi) {
      // Pads 5 % of the spread. A flat line pads 5 % of its value, at least 1: 200 gives 190..210,
      // and 0 gives -1..1.
      const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(hi) * 0.05);
      value_axis(slot)->setRange(lo - pad, hi + pad);
    }
  }
  // The figures of the range on show.
  for (int slot = 0; slot < kMaxChannels; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    const int ch = channels_[s];
    const archive::ChannelStats& f = figures_[s];
    // A row is blank for none, and shows count 0 with empty figures when the range holds no frame.
    const QStringList cells =
        ch < 0         ? QStringList{"", "", "", "", ""}
        : f.count == 0 ? QStringList{channel_title(profile_, ch), "0", "", "", ""}
                       : QStringList{channel_title(profile_, ch), QString::number(f.count),
                                     value_text(f.min), value_text(f.max), value_text(f.mean())};
    for (int col = 0; col < 5; ++col) {
      auto* item = table_->item(slot, col);
      // Items are created on the first refresh that reaches each cell.
      if (!item) {
        item = new QTableWidgetItem;
        table_->setItem(slot, col, item);
      }
      item->setText(cells[col]);
      item->setForeground(kPens[slot]);
    }
  }
  // Repaints at once rather than queueing the repaint.
  plot_->replot(QCustomPlot::rpImmediateRefresh);
}

QString HistoryWindow::value_text(double v) const {
  // Eight significant digits: 3.14159265 gives "3.1415927".
  return QString::number(v, 'g', 8);
}

void HistoryWindow::set_status(const QString& text) {
  status_->setText(text);
}

QString HistoryWindow::status_text() const {
  return status_->text();
}

bool HistoryWindow::export_range(const QString& path) {
  // Without an open archive nothing is written and the status is left as it is.
  if (!archive_.is_open()) return false;
  TableWriter writer(profile_);
  // The path is handed to the writer in the local 8-bit encoding.
  bool ok = writer.open(path.toLocal8Bit().toStdString());
  if (ok) {
    long long n = 0;
    // Each frame in the range on show becomes a row numbered from 1; only its time and values are
    // used.
    ok = archive_.frames(
        range_from(), range_to(),
        [&](std::int64_t t, std::span<const double> values, std::span<const std::uint8_t>,
            const QString&) { writer.row(++n, t, values); });
  }
  // close() runs even when opening or reading failed, and the result is true only if every step
  // succeeded.
  ok = writer.close() && ok;
  // The frame count reported is the number of rows the writer recorded.
  set_status(QDir::toNativeSeparators(path) +
             (ok ? QString(" has been written (%1 frames)").arg(writer.rows())
                 : QString(" could not be written")));
  return ok;
}

void HistoryWindow::ask_and_export() {
  // The suggested name uses the first ten characters of each end's iso_utc text.
  const QString stamp = QString::fromStdString(iso_utc(range_from()).substr(0, 10)) + "_" +
                        QString::fromStdString(iso_utc(range_to()).substr(0, 10));
  const QString suggested =
      QDir::homePath() + "/" + latin1(profile_.program_name) + "_" + stamp + ".csv";
  // A set `ask_path_` replaces the file dialog; an empty answer cancels the export.
  const QString path = ask_path_
                           ? ask_path_(this, suggested)
                           : QFileDialog::getSaveFileName(this, "Export range", suggested,
                                                          "Table Files (*.csv);;All Files (*)");
  if (!path.isEmpty()) export_range(path);
}

}  // namespace k2::ui
