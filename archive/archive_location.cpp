// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/archive_location.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace k2::archive {

QString ArchiveLocation::display() const {
  switch (kind) {
    case Kind::None:
      return QString();
    case Kind::SQLite:
      return QDir::toNativeSeparators(path);
    case Kind::PostgreSQL: {
      QString s = "postgresql://";
      if (!user.isEmpty()) s += user + "@";
      s += host;
      if (port > 0) s += ":" + QString::number(port);
      return s + "/" + database;
    }
  }
  return QString();
}

ArchiveLocation parse_archive_url(const QString& text) {
  ArchiveLocation loc;
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "postgresql" && scheme != "postgres")) {
    loc.error = "ARCHIVE_URL is no postgresql:// address";
    return loc;
  }
  loc.kind = ArchiveLocation::Kind::PostgreSQL;
  loc.host = url.host();
  loc.port = url.port(-1);
  loc.user = url.userName(QUrl::FullyDecoded);
  loc.password = url.password(QUrl::FullyDecoded);
  loc.database = url.path(QUrl::FullyDecoded);
  if (loc.database.startsWith('/')) loc.database.remove(0, 1);
  // Options such as sslmode=require go to the driver; only plain words, so
  // that no option can carry another one into the connection string.
  const QUrlQuery query(url);
  QStringList options;
  const auto plain = [](const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s) {
      if (!c.isLetterOrNumber() && c != '_' && c != '-' && c != '.' && c != '/') return false;
    }
    return true;
  };
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    if (plain(key) && plain(value)) options << key + "=" + value;
  }
  loc.options = options.join(';');
  if (loc.database.isEmpty()) loc.database = loc.user;
  return loc;
}

QString default_archive_path() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/archive.sqlite";
}

ArchiveLocation archive_location(const Settings& settings) {
  ArchiveLocation loc;
  if (!settings.archive) return loc;
  if (!settings.archive_url.empty()) {
    return parse_archive_url(QString::fromLocal8Bit(settings.archive_url.c_str()));
  }
  loc.kind = ArchiveLocation::Kind::SQLite;
  loc.path = settings.archive_path.empty() ? default_archive_path()
                                           : QString::fromLocal8Bit(settings.archive_path.c_str());
  return loc;
}

QString mask_password(QString text, const ArchiveLocation& where) {
  if (!where.password.isEmpty()) text.replace(where.password, "***");
  return text;
}

}  // namespace k2::archive
