// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_names.h"

#include <algorithm>

namespace k2 {

std::string output_name(std::string_view path, std::string_view extension, char separator) {
  const char separators[] = {separator, '/'};
  const std::size_t sep = path.find_last_of(std::string_view(separators, 2));
  const std::size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
  // The search starts past the name's first character, so a hidden file's leading dot stays:
  // "dir/a.b.txt" gives "dir/a.csv", and "dir/.cfg" gives "dir/.cfg.csv".
  const std::size_t dot = path.find('.', name_start + 1);
  std::string out(path.substr(0, dot == std::string_view::npos ? path.size() : dot));
  out += extension;
  return out;
}

std::string screenshot_name(std::string_view current_path, std::string_view image_path,
                            char separator) {
  if (current_path.empty()) return {};
  // Here only `separator` marks where the name starts, not "/".
  const std::size_t sep = current_path.rfind(separator);
  std::string name(current_path.substr(sep == std::string_view::npos ? 0 : sep + 1));
  bool replaced = false;
  // Each search resumes past the replacement, and "bmp" holds no "txt": "run.txt" gives "run.bmp",
  // and "log" gives "log.bmp".
  for (std::size_t at = name.find("txt"); at != std::string::npos; at = name.find("txt", at + 3)) {
    name.replace(at, 3, "bmp");
    replaced = true;
  }
  if (!replaced) name += ".bmp";
  std::string out = std::string(image_path) + name;
  // The removal runs over IMAGE_PATH too.
  if (separator != '/') std::erase(out, '/');
  return out;
}

std::string png_name(std::string_view bitmap_path, char separator) {
  const char separators[] = {separator, '/'};
  const std::size_t sep = bitmap_path.find_last_of(std::string_view(separators, 2));
  const std::size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
  const std::size_t dot = bitmap_path.rfind('.');
  // A dot before the name's start lies in a folder name: "img.d/shot" gives "img.d/shot.png",
  // while "a/x.bmp" gives "a/x.png".
  std::string out(bitmap_path.substr(
      0, dot == std::string_view::npos || dot < name_start ? bitmap_path.size() : dot));
  return out + ".png";
}

}  // namespace k2
