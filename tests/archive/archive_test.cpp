// SPDX-License-Identifier: GPL-3.0-or-later
// The archive against a real SQLite file and a real PostgreSQL server.
#include "archive/archive.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "core/reception_time.h"
#include "tests/archive/archive_fixture.h"

namespace k2 {
namespace {

using archive::Archive;
using archive::ChannelStats;
using archive::FrameBatch;
using testing::Backend;
using testing::make_frames;
using testing::obcb;
using testing::PassPlan;

struct Stored {
  std::int64_t t;
  std::vector<double> values;
  std::vector<std::uint8_t> bytes;
  QString source;
};

std::vector<Stored> read_all(Archive& a, std::int64_t from = archive::kNoTime + 1,
                             std::int64_t to = INT64_MAX) {
  std::vector<Stored> out;
  EXPECT_TRUE(a.frames(from, to,
                       [&](std::int64_t t, std::span<const double> v,
                           std::span<const std::uint8_t> b, const QString& s) {
                         out.push_back({t, {v.begin(), v.end()}, {b.begin(), b.end()}, s});
                       }))
      << a.error().toStdString();
  return out;
}

// What the archive should say about a channel, counted frame by frame.
ChannelStats brute_stats(const FrameBatch& batch, int channel, std::int64_t from, std::int64_t to) {
  ChannelStats s;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (batch.times[i] && *batch.times[i] >= from && *batch.times[i] < to) {
      s.add(batch.values_of(i)[static_cast<std::size_t>(channel)]);
    }
  }
  return s;
}

class ArchiveTest : public testing::ArchiveFixture {};

TEST_P(ArchiveTest, ImportKeepsTimeValuesBytesAndSourceOfEveryFrame) {
  Archive a;
  ASSERT_TRUE(a.open(location(), obcb())) << a.error().toStdString();
  FrameBatch batch = make_frames({.passes = 2, .per_pass = 20}, obcb().channel_count());
  // A frame whose time is unknown is kept, outside every time range.
  const std::vector<double> v(static_cast<std::size_t>(obcb().channel_count()), 7.5);
  const std::vector<std::uint8_t> b = {1, 2, 3, 4, 0x86, 0xA2};
  batch.add(std::nullopt, v, b, "notime.txt");

  const auto counts = a.import(batch);
  ASSERT_TRUE(counts) << a.error().toStdString();
  EXPECT_EQ(counts->imported, 41);
  EXPECT_EQ(counts->present, 0);
  EXPECT_EQ(a.frame_count(), 41);

  const std::vector<Stored> got = read_all(a);
  ASSERT_EQ(got.size(), 40u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].t, *batch.times[i]);
    EXPECT_EQ(got[i].values,
              std::vector<double>(batch.values_of(i).begin(), batch.values_of(i).end()));
    EXPECT_EQ(got[i].bytes,
              std::vector<std::uint8_t>(batch.bytes_of(i).begin(), batch.bytes_of(i).end()));
    EXPECT_EQ(got[i].source, "pass.txt");
  }
  const auto span = a.time_span();
  ASSERT_TRUE(span);
  EXPECT_EQ(span->first, *batch.times.front());
  EXPECT_EQ(span->second, *batch.times[39]);
}

TEST_P(ArchiveTest, SameBytesAtTheSameTimeAreKeptOnce) {
  Archive a;
  ASSERT_TRUE(a.open(location(), obcb())) << a.error().toStdString();
  const int n = obcb().channel_count();
  const FrameBatch batch = make_frames({.passes = 1, .per_pass = 30}, n);
  ASSERT_TRUE(a.import(batch));
  const auto again = a.import(batch);
  ASSERT_TRUE(again) << a.error().toStdString();
  EXPECT_EQ(again->imported, 0);
  EXPECT_EQ(again->present, 30);

  // Same bytes at another time, other bytes at the same time, and the same
  // unknown-time frame twice in one batch.
  FrameBatch more(n);
  const std::vector<double> v(static_cast<std::size_t>(n), 1.0);
  const auto b0 = batch.bytes_of(0);
  more.add(*batch.times[0] + 1, v, b0, "x.txt");
  const std::vector<std::uint8_t> other = {9, 9, 9, 9, 0x86, 0xA2};
  more.add(*batch.times[0], v, other, "x.txt");
  more.add(std::nullopt, v, other, "x.txt");
  more.add(std::nullopt, v, other, "y.txt");
  const auto counts = a.import(more);
  ASSERT_TRUE(counts) << a.error().toStdString();
  EXPECT_EQ(counts->imported, 3);
  EXPECT_EQ(counts->present, 1);
  EXPECT_EQ(a.frame_count(), 33);
  // The summary counts every frame once.
  const auto s = a.stats(0, *batch.times[0], *batch.times[29] + 2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->count, 32);
}

TEST_P(ArchiveTest, FramesStayAfterTheProgramEnds) {
  const int n = obcb().channel_count();
  const FrameBatch first = make_frames({.passes = 2, .per_pass = 50, .seed = 1}, n);
  const FrameBatch second =
      make_frames({.start_ms = 1474552842000, .passes = 2, .per_pass = 50, .seed = 2}, n);
  {
    Archive a;
    ASSERT_TRUE(a.open(location(), obcb())) << a.error().toStdString();
    ASSERT_TRUE(a.import(first));
  }
  Archive b;
  ASSERT_TRUE(b.open(location(), obcb())) << b.error().toStdString();
  EXPECT_EQ(b.schema_version_found(), archive::kSchemaVersion);
  EXPECT_EQ(b.frame_count(), 100);
  const auto counts = b.import(second);
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->imported, 100);
  // The summary of both sessions adds up.
  const std::int64_t from = *first.times.front(), to = *second.times.back() + 1;
  for (int c : {0, 17, n - 1}) {
    const auto s = b.stats(c, from, to);
    ASSERT_TRUE(s);
    ChannelStats want = brute_stats(first, c, from, to);
    want.merge(brute_stats(second, c, from, to));
    EXPECT_EQ(s->count, want.count);
    EXPECT_EQ(s->min, want.min);
    EXPECT_EQ(s->max, want.max);
    EXPECT_NEAR(s->sum, want.sum, 1e-9 * std::abs(want.sum) + 1e-9);
  }
}

TEST_P(ArchiveTest, ProgramsKeepTheirOwnFramesInOneArchive) {
  Archive a, b;
  ASSERT_TRUE(a.open(location(), obcb())) << a.error().toStdString();
  ASSERT_TRUE(b.open(location(), testing::comb())) << b.error().toStdString();
  const FrameBatch fa = make_frames({.passes = 1, .per_pass = 10}, obcb().channel_count());
  FrameBatch fb(testing::comb().channel_count());
  // The same bytes at the same time, received by the other program.
  for (std::size_t i = 0; i < 4; ++i) {
    const std::vector<double> v(static_cast<std::size_t>(fb.channels), double(i));
    fb.add(fa.times[i], v, fa.bytes_of(i), "comb.kss");
  }
  EXPECT_EQ(a.import(fa)->imported, 10);
  EXPECT_EQ(b.import(fb)->imported, 4);
  EXPECT_EQ(a.frame_count(), 10);
  EXPECT_EQ(b.frame_count(), 4);
  const auto got = read_all(b);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3].values.size(), static_cast<std::size_t>(fb.channels));
  EXPECT_EQ(got[3].values[0], 3.0);
}

// Whole summary buckets, pieces at both ends, ranges inside one bucket,
// ranges beyond the data: the figures equal those counted frame by frame.
TEST_P(ArchiveTest, FiguresOfAnyRangeAreExact) {
  Archive a;
  ASSERT_TRUE(a.open(location(), obcb())) << a.error().toStdString();
  const PassPlan plan{.passes = 12, .per_pass = 150, .step_ms = 2000, .pass_gap_ms = 7'000'000};
  const FrameBatch batch = make_frames(plan, obcb().channel_count());
  ASSERT_TRUE(a.import(batch)) << a.error().toStdString();
  const std::int64_t t0 = *batch.times.front(), t1 = *batch.times.back();
  struct Range {
    std::int64_t from, to;
  };
  std::vector<Range> ranges = {
      {t0, t1 + 1},
      {t0 - 86'400'000LL * 400, t1 + 86'400'000LL * 400},
      {t0 + 1, t1},
      {t0 + 123'456, t0 + 123'457 + 60'000},                   // inside a pass, a minute
      {t0 + 61'000, t0 + 61'000 + 3 * 240'000 + 17},           // a few finest buckets and pieces
      {t0 + plan.pass_gap_ms / 3, t0 + plan.pass_gap_ms / 2},  // a pause: nothing
      {archive::level_width_ms(4) * (t0 / archive::level_width_ms(4) + 1), t1},  // aligned
      {t1, t1 + 1},
      {t1 + 1, t1 + 100},
  };
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20; ++i) {
    const std::int64_t x = t0 + static_cast<std::int64_t>(rng() % std::uint64_t(t1 - t0));
    const std::int64_t y = t0 + static_cast<std::int64_t>(rng() % std::uint64_t(t1 - t0));
    ranges.push_back({std::min(x, y), std::max(x, y) + 1});
  }
  for (const Range& r : ranges) {
    for (int c : {0, 30, 61}) {
      SCOPED_TRACE(std::to_string(r.from - t0) + ".." + std::to_string(r.to - t0) + " channel " +
                   std::to_string(c));
      const auto got = a.stats(c, r.from, r.to);
      ASSERT_TRUE(got) << a.error().toStdString();
      const ChannelStats want = brute_stats(batch, c, r.from, r.to);
      EXPECT_EQ(got->count, want.count);
      if (want.count == 0) continue;
      EXPECT_EQ(got->min, want.min);
      EXPECT_EQ(got->max, want.max);
      EXPECT_NEAR(got->mean(), want.mean(), 1e-9 * (std::abs(want.mean()) + 1));
    }
  }
}

// The plot reads a bounded number of rows whatever the range, keeps the
// extremes, and marks the pauses between passes.
TEST_P(ArchiveTest, PlotIsBoundedByTheWidthAndShowsPassesAsGaps) {
  Archive a;
  ASSERT_TRUE(a.open(location(), obcb())) << a.error().toStdString();
  const PassPlan plan{.passes = 20, .per_pass = 300, .step_ms = 1000, .pass_gap_ms = 6'000'000};
  const FrameBatch batch = make_frames(plan, obcb().channel_count());
  ASSERT_TRUE(a.import(batch)) << a.error().toStdString();
  const std::int64_t t0 = *batch.times.front(), t1 = *batch.times.back() + 1;
  const int channel = 5;
  const ChannelStats all = brute_stats(batch, channel, t0, t1);

  struct Case {
    const char* name;
    std::int64_t from, to;
    int columns;
    bool raw;  // the frames themselves are read
    int gaps;  // pauses marked
  };
  const Case cases[] = {
      {"all passes, narrow", t0, t1, 100, false, -1},
      {"all passes, summary", t0, t1, 200, false, 19},
      {"all passes, frames", t0, t1, 2000, true, 19},
      {"one pass", t0, t0 + 300'000, 400, true, 0},
      {"two passes", t0 + 200'000, t0 + plan.pass_gap_ms + 100'000, 2000, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = a.plot(channel, c.from, c.to, c.columns);
    ASSERT_TRUE(p) << a.error().toStdString();
    EXPECT_EQ(p->level < 0, c.raw);
    EXPECT_LE(static_cast<int>(p->columns.size()), c.columns);
    // Rows read: bounded by the width.
    EXPECT_LE(p->items, (c.raw ? Archive::kRawPerColumn : 4LL) * c.columns + 8);
    for (std::size_t i = 1; i < p->columns.size(); ++i) {
      EXPECT_LT(p->columns[i - 1].column, p->columns[i].column);
    }
    const long long gaps = std::count_if(p->columns.begin(), p->columns.end(),
                                         [](const archive::PlotColumn& k) { return k.gap_before; });
    if (c.gaps >= 0) {
      EXPECT_EQ(gaps, c.gaps);
    }
  }
  // Over everything the drawn envelope reaches the true extremes.
  const auto p = a.plot(channel, t0, t1, 300);
  ASSERT_TRUE(p);
  double lo = INFINITY, hi = -INFINITY;
  for (const auto& c : p->columns) lo = std::min(lo, c.min), hi = std::max(hi, c.max);
  EXPECT_EQ(lo, all.min);
  EXPECT_EQ(hi, all.max);
  // Zoomed in to single frames each column holds exactly its frames.
  const auto z = a.plot(channel, t0, t0 + 50'000, 100);
  ASSERT_TRUE(z);
  ASSERT_EQ(z->columns.size(), 50u);
  for (std::size_t i = 0; i < 50; ++i) {
    EXPECT_EQ(z->columns[i].column, static_cast<int>(2 * i));
    EXPECT_EQ(z->columns[i].min, batch.values_of(i)[channel]);
  }
}

TEST_P(ArchiveTest, MigratesAHandMadeVersion1Archive) {
  const int n = obcb().channel_count();
  {
    QSqlDatabase db = raw_connection("k2_v1");
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec("CREATE TABLE archive_schema (id INTEGER PRIMARY KEY, "
               "version INTEGER NOT NULL)"));
    ASSERT_TRUE(q.exec("INSERT INTO archive_schema (id, version) VALUES (1, 1)"));
    ASSERT_TRUE(q.exec(QString("CREATE TABLE frames (program TEXT NOT NULL, rx_time TEXT, "
                               "bytes %1 NOT NULL, channel_values %1 NOT NULL, "
                               "source TEXT NOT NULL, UNIQUE (program, rx_time, bytes))")
                           .arg(blob_type())))
        << q.lastError().text().toStdString();
    q.prepare("INSERT INTO frames VALUES (?, ?, ?, ?, ?)");
    const char* times[] = {"2016-09-21 10:14:02", "2016-09-21 10:14:06", nullptr,
                           "2016-09-22 23:59:59"};
    for (int i = 0; i < 4; ++i) {
      std::vector<double> v(static_cast<std::size_t>(n), 0.0);
      v[3] = 10.0 * i;
      q.bindValue(0, i == 3 ? "comb_decoder" : "obcb_decoder");
      q.bindValue(1, times[i] ? QVariant(QString(times[i])) : QVariant());
      q.bindValue(2, QByteArray(1, char('a' + i)) + QByteArray("xyz\x86\xA2", 5));
      q.bindValue(3, QByteArray(reinterpret_cast<const char*>(v.data()),
                                static_cast<qsizetype>(v.size() * 8)));
      q.bindValue(4, "old.txt");
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase("k2_v1");

  Archive a;
  ASSERT_TRUE(a.open(location(), obcb())) << a.error().toStdString();
  EXPECT_EQ(a.schema_version_found(), 1);
  EXPECT_EQ(a.frame_count(), 3);
  const auto got = read_all(a);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].t, *parse_iso_utc("2016-09-21T10:14:02Z"));
  EXPECT_EQ(got[1].values[3], 10.0);
  EXPECT_EQ(got[1].source, "old.txt");
  const auto s = a.stats(3, got[0].t, got[1].t + 1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->count, 2);
  EXPECT_EQ(s->max, 10.0);
  // The other program's frame came along.
  Archive b;
  ASSERT_TRUE(b.open(location(), testing::comb())) << b.error().toStdString();
  EXPECT_EQ(b.schema_version_found(), archive::kSchemaVersion);
  EXPECT_EQ(b.frame_count(), 1);
  {
    QSqlDatabase db = raw_connection("k2_v2");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT version FROM archive_schema"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), archive::kSchemaVersion);
    EXPECT_FALSE(q.next());
    EXPECT_FALSE(q.exec("SELECT COUNT(*) FROM frames_v1"));  // gone
  }
  QSqlDatabase::removeDatabase("k2_v2");
}

TEST_P(ArchiveTest, ArchiveOfANewerProgramIsLeftAlone) {
  {
    Archive a;
    ASSERT_TRUE(a.open(location(), obcb())) << a.error().toStdString();
  }
  {
    QSqlDatabase db = raw_connection("k2_v9");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("UPDATE archive_schema SET version = 9"));
  }
  QSqlDatabase::removeDatabase("k2_v9");
  Archive a;
  EXPECT_FALSE(a.open(location(), obcb()));
  EXPECT_NE(a.error().indexOf("newer program"), -1) << a.error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, ArchiveTest,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         testing::backend_name);

}  // namespace
}  // namespace k2
