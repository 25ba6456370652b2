// SPDX-License-Identifier: GPL-3.0-or-later
// Writing settings back into conf.ini without touching the user's other lines.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace k2 {

// The settings file's text with `key` set to `value`. The line that decides
// the key when the file is read (its last one; keys compare without regard
// to case) keeps its key as written and takes the new value; every other
// line, comments and line ends included, stays as it is. A key the text does
// not set is added as a line "KEY=value" at the end, with the line end the
// text uses (CR LF in an empty text).
std::string with_setting(std::string_view text, std::string_view key, std::string_view value);

// Sets the keys in the settings file at `path` (made when missing) and
// replaces the file only once the new one is complete. False when it cannot
// be read or written.
bool write_settings(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& keys);

}  // namespace k2
