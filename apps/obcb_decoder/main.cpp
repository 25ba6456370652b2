// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/common/program.h"
#include "profiles/obc/obc_profiles.h"

// Runs the shared program with the OBC-B profile and no window hook.
int main(int argc, char** argv) {
  return k2::app::run(argc, argv, k2::obc::obcb_profile());
}
