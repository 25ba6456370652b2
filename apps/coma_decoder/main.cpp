// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/common/program.h"
#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_a/link_panel.h"
#include "ui/main_window.h"

namespace {
// Gives the window a live-link panel built from the settings; run() calls this hook once the
// window is built and its settings applied.
void add_live_link(k2::ui::MainWindow& window, const k2::Settings& settings) {
  new k2::com_a::LinkPanel(window, settings);  // owned by the window
}
}  // namespace

// Runs the shared program with the com_a profile and the panel hook above.
int main(int argc, char** argv) {
  return k2::app::run(argc, argv, k2::com_a::profile(), add_live_link);
}
