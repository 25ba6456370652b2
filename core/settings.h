// The settings file conf.ini beside the program, and the screenshot's name.
#pragma once

#include <string>
#include <string_view>

#include "core/exports.h"

namespace k2 {

struct Settings {
  std::string image_path;  // prefix of every screenshot file name
  bool screenshot = true;  // the "S" button is shown
  std::string tcp_host;    // as written; empty when the file names none
  std::string tcp_port;
  // The KISS server of the live session and the folder of its capture files,
  // as written; empty when the file names none.
  std::string kiss_host;
  std::string kiss_port;
  std::string capture_path;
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

// The bitmap's path for a screenshot: IMAGE_PATH followed by the input file's
// name, in which every lower-case "txt" becomes "bmp"; a name without "txt"
// gets ".bmp" appended, so the input file is never written over. The name is
// what follows the last `separator`; where the separator is not "/"
// (Windows) every "/" is removed. Empty when there is no input file.
#ifdef _WIN32
inline constexpr char kDirSeparator = '\\';
#else
inline constexpr char kDirSeparator = '/';
#endif
std::string screenshot_name(std::string_view current_path, std::string_view image_path,
                            char separator = kDirSeparator);

// The PNG the converter writes beside a bitmap: the same name, extension "png".
std::string png_name(std::string_view bitmap_path);

}  // namespace k2
