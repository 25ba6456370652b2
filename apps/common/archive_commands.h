// SPDX-License-Identifier: GPL-3.0-or-later
// The headless archive commands of the decoder programs:
//   --archive FILE...          load the files into the archive, print the counts
//   --table OUT FILE...        the plot-ready table of the files' records
//   --table OUT --from T --to T  the table of an archive time range (ISO 8601 UTC)
// --archive-path names the archive (a file, or a postgresql:// URL) instead
// of the one conf.ini or the data folder gives.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <vector>

#include "core/profile.h"
#include "core/session.h"

namespace k2::app {

// The options, to add to the program's parser.
QList<QCommandLineOption> archive_options();

// True when the command line asks for an archive command.
bool archive_requested(const QCommandLineParser& parser);

// Runs the archive commands without a window (a QCoreApplication exists).
// Returns the exit code: 0 done, 1 failed, 2 usage error.
int run_archive_commands(const QCommandLineParser& parser, const TelemetryProfile& profile,
                         const std::vector<BatchEntry>& entries, char decimal);

}  // namespace k2::app
