// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a screenshot bitmap so that it replaces nothing it must not: no
// file the program read, and no other file but an earlier screenshot bitmap
// of this program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_id.h"

namespace k2 {

// The name `bitmap` with "-n" before its extension: "/x/pass.bmp" and 2 give
// "/x/pass-2.bmp".
std::string numbered_name(std::string_view bitmap, int n);

// Writes `content` (a whole BMP file) under the name `wanted` or, where that
// is taken, under the first free numbered_name(wanted, 2, 3, ...). A name is
// taken when anything but a regular file of `own` is there (a FIFO, a device
// and a dangling link too), or when the file there or the PNG the converter
// would write beside it is one of `read`. A file of `own` is replaced whole;
// any other is made new, never opened when it exists. Returns the name
// written, and keeps its file in `own`; nothing when it cannot be written.
std::optional<std::string> save_screenshot_bitmap(const std::string& wanted,
                                                  std::string_view content,
                                                  const std::vector<FileId>& read,
                                                  std::vector<FileId>& own);

}  // namespace k2
