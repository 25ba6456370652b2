// SPDX-License-Identifier: GPL-3.0-or-later
// The shared entry point of the four decoder programs.
#pragma once

#include <QString>

#include "core/profile.h"
#include "core/settings.h"

namespace k2 {
class Session;
}

namespace k2::ui {
class MainWindow;
}

namespace k2::app {

// Adds a program's own controls to its window once it is built.
using WindowSetup = void (*)(ui::MainWindow& window, const Settings& settings);

// Runs the program for `profile`: with --csv and/or --tlm the files on the
// command line are decoded without a window and the export files written;
// otherwise the window opens and loads them.
int run(int argc, char** argv, const TelemetryProfile& profile, WindowSetup setup = nullptr);

// The folders that decide which conf.ini a program reads and where its
// screenshots go when the file names no IMAGE_PATH.
struct SettingsPlaces {
  QString program_dir;                // the folder of the executable
  bool program_dir_writable = false;  // a file can be created in it
  QString config_dir;                 // the user's configuration folder for this program
  QString pictures_dir;               // the user's Pictures folder
};

// The places of the running program: its own folder, and the folders the
// platform gives for the application name (QStandardPaths).
SettingsPlaces settings_places();

// Whether a new file can be created in `dir` (tried, not guessed from the
// permission bits, which say too little on some file systems and for root).
bool can_create_files_in(const QString& dir);

// The conf.ini to read: the one in the program's folder where there is one,
// so a portable folder works as it is; else the one in the user's
// configuration folder, which need not exist.
QString settings_file(const SettingsPlaces& places);

// IMAGE_PATH when conf.ini sets none: the program's folder where it is
// writable, else the user's Pictures folder (the program's folder when the
// platform names no Pictures folder). Native separators, one at the end.
QString default_image_path(const SettingsPlaces& places);

// The defaults, then settings_file() if it can be read.
Settings load_settings(const SettingsPlaces& places);

// After start-up: the lines of settings_file() that were passed over, named
// once in the status line and on stderr. Nothing when there were none.
void report_settings_problems(Session& session, const SettingsPlaces& places,
                              const Settings& settings);

}  // namespace k2::app
