// Test texts as Qt strings.
#pragma once

#include <QString>
#include <string>

namespace k2::testing {

inline QString q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace k2::testing
