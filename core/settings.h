// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file conf.ini: its keys and how its lines are read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace k2 {

// A line of the settings file that was passed over.
struct SettingsProblem {
  enum Kind : std::uint8_t {
    UnknownKey,  // a key the program does not know
    NoEquals,    // neither a comment nor "key = value"
  };
  int line = 0;  // counted from 1
  Kind kind = UnknownKey;
  std::string key;  // the unknown key as written
  bool operator==(const SettingsProblem&) const = default;
};

struct Settings {
  std::string image_path;  // prefix of every screenshot file name
  bool screenshot = true;  // the "S" button is shown
  std::string tcp_host;    // as written; empty when the file names none
  std::string tcp_port;
  // The lines passed over, the first kProblemsKept of them, and how many in all.
  static constexpr std::size_t kProblemsKept = 5;
  std::vector<SettingsProblem> problems;
  int problem_lines = 0;
  // The archive of every decoded frame.
  bool archive = true;       // ARCHIVE = OFF (or NO, FALSE, 0) switches it off
  std::string archive_path;  // ARCHIVE_PATH: the database file; empty: the user's data folder
  std::string archive_url;   // ARCHIVE_URL: a postgresql:// server instead of a file
  // The KISS server of the live session and the folder of its capture files,
  // as written; empty when the file names none.
  std::string kiss_host;
  std::string kiss_port;
  std::string capture_path;
};

// Applies the lines of a settings file to `s`: a UTF-8 byte-order mark at the
// start is skipped; a line that is empty or starts with "#" is a comment; any
// other is split at its first "=" into key and value, blanks around both
// removed. Keys and the SCREENSHOT value compare without regard to case; the
// other values keep the case they were written in. The last line of a key
// wins. A line without "=" and a key the program does not know are passed
// over and noted in `s.problems`. Lines may end in CR LF or LF.
void apply_settings_text(Settings& s, std::string_view text);

// The report of the lines passed over, for the status line:
// "<path>: line 2: unknown key X; line 4: no \"=\"", with "; N more" where
// more lines were passed over than named. Empty when there were none.
std::string settings_problems_text(std::string_view path, const Settings& s);

// The defaults, then the file at `path` if it can be read (no message when
// it cannot).
Settings read_settings(const std::string& path, std::string default_image_path);

}  // namespace k2
