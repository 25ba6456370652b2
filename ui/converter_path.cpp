// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/converter_path.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace k2::ui {
namespace {

#ifdef Q_OS_WIN
// The executable's file name differs by platform.
const QString kConverterFile = QStringLiteral("nconvert.exe");
#else
const QString kConverterFile = QStringLiteral("nconvert");
#endif

}  // namespace

// The program's own folder is searched first, then the optional build-configured folders (one
// relative to the program, one absolute). removeDuplicates keeps the first occurrence, so the
// order holds.
QStringList converter_folders(const QString& program_dir) {
  QStringList folders{QDir::cleanPath(program_dir)};
#ifdef K2_HELPER_DIR_FROM_PROGRAM
  folders << QDir::cleanPath(program_dir + QLatin1Char('/') +
                             QStringLiteral(K2_HELPER_DIR_FROM_PROGRAM));
#endif
#ifdef K2_HELPER_DIR
  folders << QDir::cleanPath(QStringLiteral(K2_HELPER_DIR));
#endif
  folders.removeDuplicates();
  return folders;
}

// The first folder holding an executable file wins. With none, the system PATH is searched by
// name.
QString find_converter(const QStringList& folders) {
  for (const QString& dir : folders) {
    const QFileInfo file(QDir(dir).filePath(kConverterFile));
    if (file.isFile() && file.isExecutable()) return file.filePath();
  }
  return QStandardPaths::findExecutable(QStringLiteral("nconvert"));
}

}  // namespace k2::ui
