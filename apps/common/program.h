// The shared entry point of the four decoder programs.
#pragma once

#include "core/profile.h"
#include "core/settings.h"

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

}  // namespace k2::app
