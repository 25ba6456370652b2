// SPDX-License-Identifier: GPL-3.0-or-later
// The COM A transceiver (software-defined radio) housekeeping frame: 47 channels.
#pragma once

#include "core/profile.h"

namespace k2::com_a {

const TelemetryProfile& profile();

}  // namespace k2::com_a
