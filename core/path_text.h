// SPDX-License-Identifier: GPL-3.0-or-later
// File names as text a person can read. A name is whatever bytes the file
// system holds, UTF-8 or not (an old Latin-1 "é" is the byte 0xE9).
#pragma once

#include <string>
#include <string_view>

namespace k2 {

// `bytes` as UTF-8 text: what is valid UTF-8 stays as it is; every other byte
// stands for the Latin-1 character of its value.
std::string readable_utf8(std::string_view bytes);

}  // namespace k2
