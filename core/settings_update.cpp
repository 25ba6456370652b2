// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings_update.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "core/exports.h"
#include "core/settings_text.h"

namespace k2 {

namespace {

// The mark is skipped while scanning, but it stays in the output because text is copied from
// offset 0.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Offsets into the text of the line to change; end stops before the line break, so the break
// itself is copied unchanged.
struct Line {
  std::size_t begin;  // first character
  std::size_t end;    // end of the content, before CR LF / LF
};

}  // namespace

std::string with_setting(std::string_view text, std::string_view key, std::string_view value) {
  const std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // The last line that sets the key.
  std::optional<Line> target;
  // Any single line ending in CR LF makes appended lines CR LF; an LF-only text stays LF.
  bool crlf = text.size() == start;  // an empty file gets the lines the reader expects
  for (std::size_t pos = start; pos < text.size();) {
    const std::size_t nl = text.find('\n', pos);
    const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    // The end > pos check keeps an empty line from reading the character before it.
    if (end > pos && text[end - 1] == '\r') {
      --end;
      crlf = true;
    }
    const std::string_view line = text.substr(pos, end - pos);
    // Same comment and key rules as apply_settings_text, and later matches overwrite target, so
    // the line changed is the one the reader obeys.
    if (!line.empty() && line.front() != '#') {
      const std::size_t eq = line.find('=');
      if (eq != std::string_view::npos &&
          equals_ignoring_case(trim_blanks(line.substr(0, eq)), key)) {
        target = Line{pos, end};
      }
    }
    pos = next;
  }
  std::string out;
  if (target) {
    const std::string_view line = text.substr(target->begin, target->end - target->begin);
    // The old value is dropped from just after '=' and its blanks to the end of the line:
    // "Tcp_Host =  old  " set to "new" gives "Tcp_Host =  new". target always has an '='.
    std::size_t keep = line.find('=') + 1;
    while (keep < line.size() && (line[keep] == ' ' || line[keep] == '\t')) ++keep;
    out.append(text.substr(0, target->begin + keep));
    out.append(value);
    out.append(text.substr(target->end));
    return out;
  }
  out.append(text);
  const std::string_view eol = crlf ? "\r\n" : "\n";
  // A missing final break is added before the new line, so "A=1" becomes "A=1\nKEY=v\n"; text that
  // holds only the mark gets no break.
  if (!out.empty() && out.back() != '\n' && out.size() > start) out.append(eol);
  out.append(key);
  out += '=';
  out.append(value);
  out.append(eol);
  return out;
}

bool write_settings(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& keys) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string text;
  if (fs::exists(fs::path(path), ec)) {
    std::ifstream in(path, std::ios::binary);
    // An existing file that cannot be read fails here, so it is never replaced by a file holding
    // only the new keys.
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
  } else {
    const fs::path dir = fs::path(path).parent_path();
    // A failure here is not checked; it shows up when the file is written.
    if (!dir.empty()) fs::create_directories(dir, ec);
  }
  // Keys are applied in order; a key given twice ends with its later value, because the second
  // call finds the line the first call set.
  for (const auto& [key, value] : keys) text = with_setting(text, key, value);
  return write_file_replacing(path, text);
}

}  // namespace k2
