// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the core and the profiles are single-byte; bytes 128-255 are Latin-1.
#pragma once

#include <QString>
#include <string_view>

namespace k2::ui {

inline QString latin1(std::string_view s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace k2::ui
