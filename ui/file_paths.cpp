// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_paths.h"

#include <QByteArray>
#include <QFile>

#include "core/path_text.h"

namespace k2::ui {

std::string local_file_bytes(const QUrl& url) {
#ifdef Q_OS_WIN
  // On Windows the path goes through the local file text and QFile's file-name encoding.
  return QFile::encodeName(url.toLocalFile()).toStdString();
#else
  // toLocalFile() would decode the percent-encoded bytes as UTF-8 text.
  QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (!url.host().isEmpty()) path.prepend("//" + url.host(QUrl::FullyEncoded).toLatin1());
  return path.toStdString();
#endif
}

QString readable_path(std::string_view bytes) {
  const std::string text = readable_utf8(bytes);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace k2::ui
