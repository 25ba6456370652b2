// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings put the archive, and a server password that is never
// shown.
#include "archive/archive_location.h"

#include <gtest/gtest.h>

#include "archive/archive.h"
#include "archive/archive_writer.h"
#include "tests/archive/archive_fixture.h"

namespace k2 {
namespace {

using archive::ArchiveLocation;

TEST(ArchiveLocation, TheSettingsChooseTheArchive) {
  struct Case {
    bool on;
    const char* path;
    const char* url;
    ArchiveLocation::Kind kind;
    const char* shown;  // nullptr: the default file
  };
  const Case cases[] = {
      {true, "", "", ArchiveLocation::Kind::SQLite, nullptr},
      {true, "/data/my archive.sqlite", "", ArchiveLocation::Kind::SQLite,
       "/data/my archive.sqlite"},
      {true, "/data/a.sqlite", "postgresql://ham@club.example:5433/k2",
       ArchiveLocation::Kind::PostgreSQL, "postgresql://ham@club.example:5433/k2"},
      {true, "", "postgres://ham@club/k2?sslmode=require", ArchiveLocation::Kind::PostgreSQL,
       "postgresql://ham@club/k2"},
      {true, "", "mysql://ham@club/k2", ArchiveLocation::Kind::None, ""},
      {true, "", "club/k2", ArchiveLocation::Kind::None, ""},
      {false, "/data/a.sqlite", "postgresql://ham@club/k2", ArchiveLocation::Kind::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.url);
    Settings s;
    s.archive = c.on;
    s.archive_path = c.path;
    s.archive_url = c.url;
    const ArchiveLocation loc = archive::archive_location(s);
    EXPECT_EQ(loc.kind, c.kind);
    if (c.shown) {
      EXPECT_EQ(loc.display().toStdString(), c.shown);
    } else {
      EXPECT_TRUE(loc.path.endsWith("/archive.sqlite")) << loc.path.toStdString();
    }
    if (c.on && c.kind == ArchiveLocation::Kind::None) {
      EXPECT_FALSE(loc.error.isEmpty());
    }
  }
  const ArchiveLocation opts =
      archive::parse_archive_url("postgresql://ham@club/k2?sslmode=require&x=a%20b;password=y");
  EXPECT_EQ(opts.options, "sslmode=require");  // only plain words reach the driver
}

// The password of a URL is used, but no status text, error or display shows it.
TEST(ArchiveLocation, ThePasswordIsNeverShown) {
  const ArchiveLocation loc =
      archive::parse_archive_url("postgresql://ham:s3cr%40t@127.0.0.1:1/k2");
  EXPECT_EQ(loc.password, "s3cr@t");
  EXPECT_EQ(loc.user, "ham");
  EXPECT_EQ(loc.database, "k2");
  EXPECT_EQ(loc.display(), "postgresql://ham@127.0.0.1:1/k2");
  EXPECT_EQ(archive::mask_password("auth failed for s3cr@t", loc), "auth failed for ***");

  archive::Archive a;  // nothing listens on port 1
  EXPECT_FALSE(a.open(loc, testing::obcb()));
  EXPECT_FALSE(a.error().isEmpty());
  EXPECT_EQ(a.error().indexOf("s3cr"), -1) << a.error().toStdString();
  EXPECT_NE(a.error().indexOf("postgresql://ham@127.0.0.1:1/k2"), -1) << a.error().toStdString();

  archive::ArchiveWriter writer(loc, testing::obcb());
  writer.submit(
      testing::make_frames({.passes = 1, .per_pass = 2}, testing::obcb().channel_count()));
  writer.wait_idle();
  EXPECT_TRUE(writer.last_failure().startsWith("Archive not written: "));
  EXPECT_EQ(writer.last_failure().indexOf("s3cr"), -1);
}

}  // namespace
}  // namespace k2
