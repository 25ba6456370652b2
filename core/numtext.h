// SPDX-License-Identifier: GPL-3.0-or-later
// The number texts of the record view, the TLM listing and the CSV file.
#pragma once

#include <string>
#include <string_view>

#include "core/profile.h"

namespace k2 {

// Appends the value rounded half to even, in full, never "-0".
void append_integer(std::string& out, double v);

// Appends the pattern "0.00": the value's exact binary value rounded to two
// decimals, exact ties away from zero, a leading "-" whenever v < 0, no
// grouping, `decimal` as the separator.
void append_two_decimals(std::string& out, double v, char decimal);

std::string integer_text(double v);
std::string two_decimals_text(double v, char decimal);

// The text a value box shows for a value of the given display kind.
std::string display_text(Display kind, double v, char decimal);

// "True" / "False", also the selection state in the exports.
inline std::string_view true_false(bool b) {
  return b ? "True" : "False";
}

}  // namespace k2
