// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/common/program.h"
#include "profiles/com_b/com_b_profile.h"

// Runs the shared program with the com_b profile and no window hook.
int main(int argc, char** argv) {
  return k2::app::run(argc, argv, k2::com_b::profile());
}
