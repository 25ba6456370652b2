// SPDX-License-Identifier: GPL-3.0-or-later
// The decoding of one frame by walking the profile's channel table.
#pragma once

#include "core/frame_buffer.h"
#include "core/profile.h"
#include "core/store.h"

namespace k2 {

// True when the buffer's bytes 4 and 5 carry the profile's signature.
bool is_own_kind(const TelemetryProfile& profile, const FrameBuffer& fb);

// Fills record slot n from the buffer: the OBC time where the profile has one,
// then every channel in index order. A channel whose scaling gives no value
// keeps what the slot held.
void decode(const TelemetryProfile& profile, const FrameBuffer& fb, RecordStore& store, int n);

}  // namespace k2
