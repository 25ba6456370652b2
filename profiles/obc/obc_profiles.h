// SPDX-License-Identifier: GPL-3.0-or-later
// The on-board computer's realtime housekeeping frame: 62 channels, decoded by
// the B side's and the A side's programs alike.
#pragma once

#include "core/profile.h"

namespace k2::obc {

const TelemetryProfile& obcb_profile();
const TelemetryProfile& obca_profile();

}  // namespace k2::obc
