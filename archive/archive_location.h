// SPDX-License-Identifier: GPL-3.0-or-later
// Where a program's archive lives: an SQLite file, or a PostgreSQL database
// shared by a club (postgresql://user[:password]@host[:port]/database).
#pragma once

#include <QString>

#include "core/settings.h"

namespace k2::archive {

struct ArchiveLocation {
  enum class Kind { None, SQLite, PostgreSQL };
  Kind kind = Kind::None;
  QString path;  // SQLite: the database file
  // PostgreSQL
  QString host;
  int port = -1;  // -1: the server's default
  QString user;
  QString password;  // never shown: display() leaves it out
  QString database;
  QString options;     // connection options from the URL's query (key=value;...)
  int busy_ms = 5000;  // SQLite: how long to wait for a lock held by another program
  QString error;       // why the location is unusable (kind None with a text)

  bool usable() const { return kind != Kind::None; }
  // The location for status texts: the file, or the URL without password.
  QString display() const;
};

// A postgresql:// (or postgres://) URL; kind None with `error` set when it
// cannot be used. Percent-escapes in user, password and database are decoded.
ArchiveLocation parse_archive_url(const QString& url);

// The file an archive of `program` keeps when conf.ini names none: in the
// user's data folder (QStandardPaths::AppDataLocation), "archive.sqlite".
QString default_archive_path();

// The location the settings choose: none when ARCHIVE is off, the server of
// ARCHIVE_URL, the file of ARCHIVE_PATH, else the default file.
ArchiveLocation archive_location(const Settings& settings);

// Replaces every occurrence of the password in `text` (an error message of
// the database) by "***".
QString mask_password(QString text, const ArchiveLocation& where);

}  // namespace k2::archive
