// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/settings_text.h"

namespace k2 {

namespace {

// Every passed-over line counts in problem_lines, but only the first kProblemsKept are kept in
// full, so the report can name a few and count the rest. For example, 7 bad lines keep 5 entries
// and set problem_lines to 7.
void note_problem(Settings& s, int line, SettingsProblem::Kind kind, std::string_view key) {
  ++s.problem_lines;
  if (s.problems.size() < Settings::kProblemsKept) {
    s.problems.push_back({line, kind, std::string(key)});
  }
}

}  // namespace

void apply_settings_text(Settings& s, std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // The mark is removed before any line is split; otherwise the first key would start with three
  // extra bytes and be reported as unknown.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // With no newline left, the rest is the last line and the loop ends; a final "\n" empties the
    // text, so no extra empty line is counted.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // Comment and blank lines are counted too, so the reported number is the line as the user sees
    // it in the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only a '#' in the very first column makes a comment, because blanks are trimmed later; " #x"
    // has no '=' and is reported as NoEquals.
    if (line.empty() || line.front() == '#') continue;
    // The split is at the first '=', so a value may contain '=' itself: "ARCHIVE_URL = a=b" gives
    // the value "a=b".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      note_problem(s, number, SettingsProblem::NoEquals, {});
      continue;
    }
    const std::string_view key = trim_blanks(line.substr(0, eq));
    const std::string_view value = trim_blanks(line.substr(eq + 1));
    if (equals_ignoring_case(key, "IMAGE_PATH")) {
      s.image_path = std::string(value);
    } else if (equals_ignoring_case(key, "SCREENSHOT")) {
      // Any value but YES switches it off, so "ON", "1" or an empty value all give false.
      s.screenshot = equals_ignoring_case(value, "YES");
    } else if (equals_ignoring_case(key, "TCP_HOST")) {
      s.tcp_host = std::string(value);
    } else if (equals_ignoring_case(key, "TCP_PORT")) {
      s.tcp_port = std::string(value);
    } else if (equals_ignoring_case(key, "ARCHIVE")) {
      // Here the rule is reversed: anything but the four off words keeps it on, so "00" or an
      // empty value leaves the archive on.
      s.archive = !(equals_ignoring_case(value, "OFF") || equals_ignoring_case(value, "NO") ||
                    equals_ignoring_case(value, "FALSE") || value == "0");
    } else if (equals_ignoring_case(key, "ARCHIVE_PATH")) {
      s.archive_path = std::string(value);
    } else if (equals_ignoring_case(key, "ARCHIVE_URL")) {
      s.archive_url = std::string(value);
    } else if (equals_ignoring_case(key, "KISS_HOST")) {
      s.kiss_host = std::string(value);
    } else if (equals_ignoring_case(key, "KISS_PORT")) {
      s.kiss_port = std::string(value);
    } else if (equals_ignoring_case(key, "CAPTURE_PATH")) {
      s.capture_path = std::string(value);
    } else {
      // An empty key ("=x") also lands here, with an empty key as written.
      note_problem(s, number, SettingsProblem::UnknownKey, key);
    }
  }
}

std::string settings_problems_text(std::string_view path, const Settings& s) {
  if (s.problem_lines == 0) return {};
  std::string out(path);
  out += ": ";
  for (std::size_t i = 0; i < s.problems.size(); ++i) {
    const SettingsProblem& p = s.problems[i];
    if (i > 0) out += "; ";
    out += "line " + std::to_string(p.line) + ": ";
    // NoEquals entries carry no key, so only their kind is written.
    out += p.kind == SettingsProblem::UnknownKey ? "unknown key " + p.key : "no \"=\"";
  }
  // For example, with problem_lines 7 and 5 kept, this appends "; 2 more".
  const int more = s.problem_lines - static_cast<int>(s.problems.size());
  if (more > 0) out += "; " + std::to_string(more) + " more";
  return out;
}

Settings read_settings(const std::string& path, std::string default_image_path) {
  Settings s;
  // The default is set first, so a file's IMAGE_PATH overrides it and a missing file still returns
  // it.
  s.image_path = std::move(default_image_path);
  std::error_code ec;
  // A missing path, a folder or a failed check all return the defaults without throwing, because
  // the error_code overload is used.
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return s;
  // Binary mode keeps CR bytes, so apply_settings_text strips them the same way on every platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) return s;
  try {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    apply_settings_text(s, text);
  } catch (const std::exception&) {
    // An unreadable file leaves the defaults.
  }
  return s;
}

}  // namespace k2
