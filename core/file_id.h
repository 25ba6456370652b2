// SPDX-License-Identifier: GPL-3.0-or-later
// Which file a path names, so that two names of one file (a hard or a
// symbolic link, "./a" and "a") are known to be the same file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace k2 {

struct FileId {
  std::uint64_t device = 0;
  std::uint64_t index = 0;  // the file's number on its device
  bool operator==(const FileId&) const = default;
};

// The file `path` names, links followed; nothing when there is none.
std::optional<FileId> file_id(const std::string& path);

// Whether `path` names one of `files`.
bool names_one_of(const std::string& path, const std::vector<FileId>& files);

}  // namespace k2
