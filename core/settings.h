// The settings file conf.ini: its keys and how its lines are read.
#pragma once

#include <string>
#include <string_view>

namespace k2 {

struct Settings {
  std::string image_path;  // prefix of every screenshot file name
  bool screenshot = true;  // the "S" button is shown
  std::string tcp_host;    // as written; empty when the file names none
  std::string tcp_port;
};

// Applies the lines of a settings file to `s`: a line that is empty or starts
// with "#" is a comment; any other is split at its first "=" into key and
// value, blanks around both removed; a line without "=" is skipped. Keys and
// the SCREENSHOT value compare without regard to case; the other values keep
// the case they were written in. Unknown keys are ignored; the last line of a
// key wins. Lines may end in CR LF or LF.
void apply_settings_text(Settings& s, std::string_view text);

// The defaults, then the file at `path` if it can be read (no message when
// it cannot).
Settings read_settings(const std::string& path, std::string default_image_path);

}  // namespace k2
