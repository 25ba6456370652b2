// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a record by what the user types into "Go to Record...".
#pragma once

#include <string_view>

#include "core/profile.h"
#include "core/store.h"

namespace k2 {

// The record an answer names, 1 to the store's count, or 0 when it names
// none (an empty store, a text that is neither a number nor a time, or a time
// that no record carries):
//   - a record number, "#" in front allowed; beyond the ends: the first or
//     the last record;
//   - a time of day, "HH:MM" or "HH:MM:SS": the record whose time of day is
//     nearest to it, the first of equally near ones; a pass over midnight
//     counts 23:59:59 and 00:00:00 one second apart.
int find_record(const TelemetryProfile& profile, const RecordStore& store, std::string_view answer);

}  // namespace k2
