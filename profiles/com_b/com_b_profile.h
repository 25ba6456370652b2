// SPDX-License-Identifier: GPL-3.0-or-later
// The COM B transceiver (FSK radio) housekeeping frame: 31 channels.
#pragma once

#include "core/profile.h"

namespace k2::com_b {

const TelemetryProfile& profile();

}  // namespace k2::com_b
