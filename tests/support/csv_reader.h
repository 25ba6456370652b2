// SPDX-License-Identifier: GPL-3.0-or-later
// A strict RFC 4180 reader for checking written tables: fields separated by
// commas, records ended by CR LF, quoted fields with doubled quotes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace k2::testing {

using CsvRows = std::vector<std::vector<std::string>>;

// The records of `text`, or nothing when it breaks the format (a bare LF or
// CR, a quote inside an unquoted field, text after a closing quote, an
// unclosed quote, a last record without CR LF).
inline std::optional<CsvRows> read_csv(const std::string& text) {
  CsvRows rows;
  std::vector<std::string> row;
  std::string field;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    field.clear();
    if (text[i] == '"') {
      ++i;
      for (;;) {
        if (i >= n) return std::nullopt;
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
        if (text[i] == '"') return std::nullopt;
        field += text[i++];
      }
    }
    row.push_back(field);
    if (i < n && text[i] == ',') {
      ++i;
      if (i == n) return std::nullopt;
      continue;
    }
    if (i + 1 < n + 1 && i + 1 <= n && text.compare(i, 2, "\r\n") == 0) {
      i += 2;
      rows.push_back(std::move(row));
      row.clear();
      continue;
    }
    return std::nullopt;
  }
  if (!row.empty()) return std::nullopt;
  return rows;
}

}  // namespace k2::testing
