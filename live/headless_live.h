// SPDX-License-Identifier: GPL-3.0-or-later
// A live session without a window, for unattended stations: connects,
// writes the capture file, prints a line for every record decoded, reconnects
// as the window does, and on SIGINT or SIGTERM or after the duration writes
// the CSV and TLM files named after the capture file.
#pragma once

#include <optional>
#include <string>

#include "core/kiss_server.h"
#include "core/session.h"
#include "live/kiss_client.h"

namespace k2::live {

struct HeadlessLiveOptions {
  ServerAddress server;
  std::optional<double> duration_s;  // nothing: until a signal
  bool csv = false;
  bool tlm = false;
  std::optional<int> record;  // the record on show for the TLM file
  std::string capture_folder;
  int reconnect_ms = KissClient::kReconnectMs;
};

// Runs the session in the application's event loop (a QCoreApplication must
// exist). Returns the exit code: 0, or 1 when an output could not be written.
int run_headless_live(Session& session, const HeadlessLiveOptions& options);

}  // namespace k2::live
