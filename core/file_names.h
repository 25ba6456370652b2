// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the files the programs write, made from the input file's path:
// the CSV and TLM exports and the screenshot bitmap with its PNG.
#pragma once

#include <string>
#include <string_view>

namespace k2 {

// The directory separator of the platform's paths. Where it is not "/"
// (Windows), "/" separates directories in export names too.
#ifdef _WIN32
inline constexpr char kDirSeparator = '\\';
#else
inline constexpr char kDirSeparator = '/';
#endif

// The export name for an input path: the path cut before the first "." of its
// file name (a leading dot of a hidden file's name does not count), followed
// by `extension` (".csv", ".tlm"). A file name without a dot gets the
// extension appended. The file name follows the last `separator` or "/".
std::string output_name(std::string_view path, std::string_view extension,
                        char separator = kDirSeparator);

// The bitmap's path for a screenshot: IMAGE_PATH followed by the input file's
// name, in which every lower-case "txt" becomes "bmp"; a name without "txt"
// gets ".bmp" appended, so the input file is never written over. The name is
// what follows the last `separator`; where the separator is not "/"
// (Windows) every "/" is removed. Empty when there is no input file.
std::string screenshot_name(std::string_view current_path, std::string_view image_path,
                            char separator = kDirSeparator);

// The PNG the converter writes beside a bitmap: the file name's last
// extension replaced by "png" (a name without one gets ".png" appended).
std::string png_name(std::string_view bitmap_path, char separator = kDirSeparator);

}  // namespace k2
