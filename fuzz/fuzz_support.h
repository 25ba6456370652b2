// SPDX-License-Identifier: GPL-3.0-or-later
// Picks a profile from the input's first byte; the rest is the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/readers.h"
#include "core/session.h"
#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"

namespace k2::fuzz {

// A small store, so that each input is cheap and a full store is reached.
inline constexpr int kCapacity = 40;

inline const TelemetryProfile& pick_profile(std::uint8_t b) {
  switch (b & 3) {
    case 0:
      return obc::obcb_profile();
    case 1:
      return obc::obca_profile();
    case 2:
      return com_a::profile();
    default:
      return com_b::profile();
  }
}

// Runs what follows a reader in the program: the closing steps, a few record
// views and both export texts.
inline void after_read(Session& s) {
  s.closing_steps();
  s.scroll_to(s.store().count());
  (void)s.tlm_text();
  (void)s.csv_text();
}

}  // namespace k2::fuzz
