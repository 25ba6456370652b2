// SPDX-License-Identifier: GPL-3.0-or-later
// Archives under test: an SQLite file in a temporary folder, or a database
// on the test's own PostgreSQL server; and generated frames to put in them.
#pragma once

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>
#include <random>
#include <string>

#include "archive/archive.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/archive/pg_server.h"
#include "tests/support/tempdir.h"

namespace k2::testing {

enum class Backend { SQLite, PostgreSQL };

inline std::string backend_name(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// A frame kind's frames: passes of `per_pass` frames `step_ms` apart, one
// pass every `pass_gap_ms`. Channel c of frame i is a smooth curve plus
// noise; the bytes carry the frame's number, so every frame is unique.
struct PassPlan {
  std::int64_t start_ms = 1474452842000;  // 2016-09-21T10:14:02Z
  int passes = 3;
  int per_pass = 100;
  std::int64_t step_ms = 4000;
  std::int64_t pass_gap_ms = 95 * 60'000;
  std::uint32_t seed = 1;
};

inline archive::FrameBatch make_frames(const PassPlan& plan, int channels,
                                       const QString& source = "pass.txt") {
  archive::FrameBatch batch(channels);
  std::mt19937 rng(plan.seed);
  std::vector<double> values(static_cast<std::size_t>(channels));
  int n = 0;
  for (int p = 0; p < plan.passes; ++p) {
    for (int i = 0; i < plan.per_pass; ++i, ++n) {
      const std::int64_t t = plan.start_ms + p * plan.pass_gap_ms + i * plan.step_ms;
      for (int c = 0; c < channels; ++c) {
        values[static_cast<std::size_t>(c)] =
            std::sin(n * 0.05 + c) * (c + 1) + static_cast<double>(rng() % 1000) / 997.0;
      }
      std::vector<std::uint8_t> bytes(12);
      for (int b = 0; b < 4; ++b) bytes[static_cast<std::size_t>(b)] = std::uint8_t(n >> (8 * b));
      bytes[4] = 0x86;
      bytes[5] = 0xA2;
      bytes[6] = std::uint8_t(plan.seed);
      batch.add(t, values, bytes, source);
    }
  }
  return batch;
}

// Empties a server's database of every archive table.
inline void drop_archive_tables(const archive::ArchiveLocation& loc) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "k2_drop");
    db.setHostName(loc.host);
    db.setPort(loc.port);
    db.setUserName(loc.user);
    db.setDatabaseName(loc.database);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    q.exec("SET client_min_messages = WARNING");
    for (const char* t : {"frames", "frames_v1", "channel_summary", "channels", "archive_schema"}) {
      q.exec(QString("DROP TABLE IF EXISTS ") + t);
    }
  }
  QSqlDatabase::removeDatabase("k2_drop");
}

// Parametrized over both databases. The PostgreSQL variant is skipped only
// when the server is not installed; each test starts with empty tables.
class ArchiveFixture : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::PostgreSQL) {
      if (!PgServer::bin_dir()) GTEST_SKIP() << "PostgreSQL server binaries are not installed";
      std::string why;
      server_ = shared_pg_server(&why);
      ASSERT_NE(server_, nullptr) << why;
      drop_tables();
    }
  }

  archive::ArchiveLocation location() const {
    if (GetParam() == Backend::PostgreSQL) return server_->location();
    archive::ArchiveLocation loc;
    loc.kind = archive::ArchiveLocation::Kind::SQLite;
    loc.path = QString::fromStdString(dir.file("archive.sqlite"));
    return loc;
  }

  // A plain connection to the same database, for what the tests do by hand.
  QSqlDatabase raw_connection(const QString& name) const {
    const archive::ArchiveLocation loc = location();
    QSqlDatabase db = QSqlDatabase::addDatabase(
        loc.kind == archive::ArchiveLocation::Kind::SQLite ? "QSQLITE" : "QPSQL", name);
    if (loc.kind == archive::ArchiveLocation::Kind::SQLite) {
      db.setDatabaseName(loc.path);
    } else {
      db.setHostName(loc.host);
      db.setPort(loc.port);
      db.setUserName(loc.user);
      db.setDatabaseName(loc.database);
    }
    EXPECT_TRUE(db.open());
    return db;
  }
  QString blob_type() const { return GetParam() == Backend::SQLite ? "BLOB" : "BYTEA"; }

  void drop_tables() const { drop_archive_tables(server_->location()); }

  TempDir dir;
  PgServer* server_ = nullptr;
};

inline const TelemetryProfile& obcb() {
  return obc::obcb_profile();
}
inline const TelemetryProfile& comb() {
  return com_b::profile();
}

}  // namespace k2::testing
