// SPDX-License-Identifier: GPL-3.0-or-later
// The history window on the offscreen platform, over an SQLite archive in a
// temporary folder.
#include "ui/history_window.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "tests/archive/archive_fixture.h"
#include "tests/support/csv_reader.h"

namespace k2 {
namespace {

using archive::ChannelStats;
using testing::make_frames;
using testing::obcb;
using testing::PassPlan;

// Six passes of 400 frames 2 s apart, so each pass spans 798 s. Passes start 6,000,000 ms apart,
// which leaves long pauses between them.
constexpr PassPlan kPlan{.passes = 6, .per_pass = 400, .step_ms = 2000, .pass_gap_ms = 6'000'000};

// The archive is built once per suite and shared by all tests; each test gets a fresh window on
// channel 5.
struct History : ::testing::Test {
  static void SetUpTestSuite() {
    // Pointers rather than members, because SetUpTestSuite is static; TearDownTestSuite frees
    // both.
    dir = new testing::TempDir;
    batch = new archive::FrameBatch(make_frames(kPlan, obcb().channel_count()));
    archive::Archive a;
    ASSERT_TRUE(a.open(where(), obcb())) << a.error().toStdString();
    ASSERT_TRUE(a.import(*batch));
  }
  static void TearDownTestSuite() {
    delete batch;
    delete dir;
  }
  static archive::ArchiveLocation where() {
    archive::ArchiveLocation loc;
    loc.kind = archive::ArchiveLocation::Kind::SQLite;
    loc.path = QString::fromStdString(dir->file("archive.sqlite"));
    return loc;
  }
  // Times of the first and last frame in ms, the values the axis range is checked against.
  static std::int64_t t0() { return *batch->times.front(); }
  static std::int64_t t1() { return *batch->times.back(); }
  // Reference figures from a scan of the whole batch over the half-open range: from is included,
  // to is excluded.
  static ChannelStats brute(int channel, std::int64_t from, std::int64_t to) {
    ChannelStats s;
    for (std::size_t i = 0; i < batch->size(); ++i) {
      if (*batch->times[i] >= from && *batch->times[i] < to) {
        s.add(batch->values_of(i)[static_cast<std::size_t>(channel)]);
      }
    }
    return s;
  }

  void SetUp() override {
    // The last argument is the channel for slot 0, which channel(0) == 5 confirms below.
    window = std::make_unique<ui::HistoryWindow>(obcb(), where(), 5);
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Resetting after the window has its final size makes the first view cover the whole archive
    // at the plot's real width.
    window->reset_view();
  }
  QVector<QCPGraphData> drawn(int slot) const {
    QVector<QCPGraphData> out;
    const auto data = window->plot()->graph(slot)->data();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) out.push_back(*it);
    return out;
  }
  static int gaps(const QVector<QCPGraphData>& d) {
    return static_cast<int>(std::count_if(
        d.begin(), d.end(), [](const QCPGraphData& p) { return std::isnan(p.value); }));
  }

  static inline testing::TempDir* dir = nullptr;
  static inline archive::FrameBatch* batch = nullptr;
  std::unique_ptr<ui::HistoryWindow> window;
};

TEST_F(History, TheTimeAxisShowsTheWholeArchiveInUtc) {
  EXPECT_LE(window->range_from(), t0());
  EXPECT_GT(window->range_to(), t1());
  // The margin before the first frame must be under a twentieth of the whole span.
  EXPECT_LT(t0() - window->range_from(), (t1() - t0()) / 20);
  auto ticker = window->plot()->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
  ASSERT_TRUE(ticker);
  EXPECT_EQ(ticker->dateTimeSpec(), Qt::UTC);
  EXPECT_EQ(window->channel(0), 5);
  // -1 marks an empty slot.
  EXPECT_EQ(window->channel(1), -1);
  EXPECT_TRUE(window->plot()->graph(0)->visible());
  EXPECT_FALSE(window->plot()->yAxis2->visible());
}

TEST_F(History, FiguresOfTheRangeOnShow) {
  window->set_channel(1, 40);
  // From 300 s into the first pass to 123 s into the third pass.
  const std::int64_t from = t0() + 300'000, to = t0() + kPlan.pass_gap_ms * 2 + 123'000;
  window->set_range(from, to);
  const struct { int slot, channel; } shown[] = {{0, 5}, {1, 40}};
  for (const auto& s : shown) {
    // Compared against the window's own range, which may differ from the from and to requested.
    const ChannelStats want = brute(s.channel, window->range_from(), window->range_to());
    const ChannelStats& got = window->figures(s.slot);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.min, want.min);
    EXPECT_EQ(got.max, want.max);
    EXPECT_NEAR(got.mean(), want.mean(), 1e-9 * (std::abs(want.mean()) + 1));
    QTableWidget* t = window->figures_table();
    EXPECT_EQ(t->item(s.slot, 1)->text(), QString::number(want.count));
    // The minimum is compared after rounding to 8 significant digits, the precision the table is
    // checked against.
    EXPECT_EQ(t->item(s.slot, 2)->text().toDouble(), QString::number(want.min, 'g', 8).toDouble());
  }
  // Slot 2 holds no channel, so its row stays blank.
  EXPECT_EQ(window->figures_table()->item(2, 0)->text(), "");
}

// Points handed to the plot stay within a few per pixel column, whatever the
// number of frames; zoomed in, every frame is a point of its own.
TEST_F(History, LevelOfDetailIsBoundedByTheWidth) {
  const int columns = window->columns();
  EXPECT_EQ(columns, window->plot()->axisRect()->width());
  EXPECT_GT(columns, 500);
  // At most three points per pixel column reach the plot, however many frames lie in range.
  EXPECT_LE(window->points_drawn(), 3LL * columns);
  EXPECT_EQ(drawn(0).size(), window->points_drawn());

  // 200,000 ms at 2 s per frame holds frames 0 to 99; frame 100 falls on the excluded end.
  window->set_range(t0(), t0() + 200'000);  // 100 frames
  const auto d = drawn(0);
  EXPECT_EQ(d.size(), 100);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(d[i].value, batch->values_of(static_cast<std::size_t>(i))[5]);
  }
}

TEST_F(History, PausesBetweenPassesAreGapsInTheLine) {
  // Over the whole archive, six passes leave five pauses.
  EXPECT_EQ(gaps(drawn(0)), kPlan.passes - 1);
  // From 100 s into the first pass to 100 s into the second crosses one pause. The first 400 s lie
  // within a single 798 s pass.
  window->set_range(t0() + 100'000, t0() + kPlan.pass_gap_ms + 100'000);
  EXPECT_EQ(gaps(drawn(0)), 1);
  window->set_range(t0(), t0() + 400'000);
  EXPECT_EQ(gaps(drawn(0)), 0);
}

TEST_F(History, WheelZoomsDragPansShiftDragZoomsIntoARectangle) {
  QCustomPlot* plot = window->plot();
  const QRect area = plot->axisRect()->rect();
  const std::int64_t width0 = window->range_to() - window->range_from();

  // The wheel, over the middle: a narrower range around the same time.
  const QPointF mid = area.center();
  const double mid_key = plot->xAxis->pixelToCoord(mid.x());
  // An angle delta of 120 is one notch forward.
  QWheelEvent wheel(mid, plot->mapToGlobal(mid), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(plot, &wheel);
  QCoreApplication::processEvents();
  const std::int64_t width1 = window->range_to() - window->range_from();
  EXPECT_LT(width1, width0);
  // The axis counts seconds, as the * 1000 conversions below show, so the time under the cursor
  // must stay within one second.
  EXPECT_NEAR(plot->xAxis->pixelToCoord(mid.x()), mid_key, 1.0);

  // A plain drag moves the range by the distance dragged.
  const std::int64_t from1 = window->range_from();
  const QPoint a = area.center(), b = a + QPoint(100, 0);
  QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(plot, b);
  QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, b);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->range_to() - window->range_from(), width1);
  // A drag of 100 px to the right moves the range earlier by 100 px worth of time; the tolerance
  // is 2% of the span.
  EXPECT_NEAR(static_cast<double>(from1 - window->range_from()),
              100.0 * static_cast<double>(width1) / area.width(), width1 / 50.0);

  // With Shift the drag draws the rectangle to zoom into.
  const QPoint l = area.topLeft() + QPoint(200, 50), r = area.topLeft() + QPoint(400, 150);
  const double want_from = plot->xAxis->pixelToCoord(l.x()) * 1000.0;
  const double want_to = plot->xAxis->pixelToCoord(r.x()) * 1000.0;
  const double pixel_ms = (want_to - want_from) / (r.x() - l.x());
  QTest::mousePress(plot, Qt::LeftButton, Qt::ShiftModifier, l);
  // Built by hand, so that the move carries the held left button together with Shift.
  QMouseEvent move(QEvent::MouseMove, r, plot->mapToGlobal(r), Qt::NoButton, Qt::LeftButton,
                   Qt::ShiftModifier);
  QCoreApplication::sendEvent(plot, &move);
  QTest::mouseRelease(plot, Qt::LeftButton, Qt::ShiftModifier, r);
  QCoreApplication::processEvents();
  // Each edge may be off by up to two pixels' worth of time.
  EXPECT_NEAR(static_cast<double>(window->range_from()), want_from, 2 * pixel_ms);
  EXPECT_NEAR(static_cast<double>(window->range_to()), want_to, 2 * pixel_ms);
  // The figures followed the range.
  EXPECT_EQ(window->figures(0).count, brute(5, window->range_from(), window->range_to()).count);

  window->findChild<QPushButton*>("ResetView")->click();
  // Reset restores the span of the first view.
  EXPECT_EQ(window->range_to() - window->range_from(), width0);
}

TEST_F(History, ExportRangeWritesTheFramesOnShow) {
  // From 500 s into the first pass to 50 s into the second.
  const std::int64_t from = t0() + 500'000, to = t0() + kPlan.pass_gap_ms + 50'000;
  window->set_range(from, to);
  const std::string out = dir->file("range.csv");
  QString asked;
  window->set_ask_path([&](QWidget*, const QString& suggested) {
    asked = suggested;
    return QString::fromStdString(out);
  });
  window->findChild<QPushButton*>("ExportRange")->click();
  EXPECT_TRUE(asked.endsWith(".csv"));
  EXPECT_TRUE(window->status_text().contains("has been written"));
  const auto rows = testing::read_csv(testing::read_file(out));
  ASSERT_TRUE(rows);
  const ChannelStats want = brute(0, window->range_from(), window->range_to());
  // One row per frame in range plus a header; channel 0 serves only to count those frames.
  ASSERT_EQ(static_cast<long long>(rows->size()), want.count + 1);
  EXPECT_EQ((*rows)[0][0], "Record");
  EXPECT_EQ((*rows)[1][0], "1");
  // Each row holds the record number and the time, then one column per channel.
  EXPECT_EQ((*rows)[1].size(), 2u + static_cast<std::size_t>(obcb().channel_count()));
}

}  // namespace
}  // namespace k2
