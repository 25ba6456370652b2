// SPDX-License-Identifier: GPL-3.0-or-later
// The text rules of conf.ini lines that reading and rewriting the file share:
// blanks around keys and values, keys compared without regard to case.
#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

namespace k2 {

// `s` without the blanks and tabs at either end.
inline std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether two keys (or values) are the same but for the case of ASCII letters.
inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace k2
