// SPDX-License-Identifier: GPL-3.0-or-later
// Test texts as Qt strings.
#pragma once

#include <QString>
#include <ostream>
#include <string>

namespace k2::testing {

inline QString q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace k2::testing

// GoogleTest shows a QString that differs as its text.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
