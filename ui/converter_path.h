// SPDX-License-Identifier: GPL-3.0-or-later
// Where the screenshot converter is started from. It is a private helper of
// the programs: a portable folder keeps it beside them, an installation in
// its helper folder (libexec), off everyone's PATH.
#pragma once

#include <QString>
#include <QStringList>

namespace k2::ui {

// The folders looked in before PATH, first match wins: the program's own
// folder; the helper folder of the installation the program is part of,
// found from the program's folder, so an installation under any prefix finds
// its own; the helper folder the build was configured for. No duplicates.
QStringList converter_folders(const QString& program_dir);

// The first executable converter file in `folders`, else the converter on
// PATH, else empty.
QString find_converter(const QStringList& folders);

}  // namespace k2::ui
