// The shared entry point of the four decoder programs.
#pragma once

#include "core/profile.h"

namespace k2::app {

// Runs the program for `profile`: with --csv and/or --tlm the files on the
// command line are decoded without a window and the export files written.
int run(int argc, char** argv, const TelemetryProfile& profile);

}  // namespace k2::app
