// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV file and the TLM listing, and writing a file so that an existing
// one is only replaced by a complete new one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/profile.h"
#include "core/store.h"

namespace k2 {

// The CSV file: a line with the selection state of every channel, then one
// line of values ("0.00" with `decimal`) for every stored record. Each field
// ends with ";", each line with CR LF.
std::string csv_text(const TelemetryProfile& profile, const RecordStore& store, int checked,
                     char decimal);

// The TLM listing: the title underlined, then ten lines of two channels each,
// with the selection state, the record view's value text and the unit.
std::string tlm_text(const TelemetryProfile& profile, const std::vector<std::string>& value_texts,
                     int checked);

// Writes `content` to a temporary file beside `path` (a short name, which
// fits wherever `path` fits) and renames it over `path` once it is complete.
// A file replaced passes its permission bits on to the new one. On failure
// the old file stays as it was.
bool write_file_replacing(const std::string& path, std::string_view content);

}  // namespace k2
