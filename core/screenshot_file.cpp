// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/screenshot_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/exports.h"
#include "core/file_names.h"

namespace k2 {

namespace {

// How many names save_screenshot_bitmap tries, counting `wanted` as the first.
constexpr int kMaxNumber = 1000;

bool contains(const std::vector<FileId>& files, const FileId& id) {
  return std::find(files.begin(), files.end(), id) != files.end();
}

enum class NewFile { Written, Exists, Failed };

// Creates `path` and writes `content` to it; an existing file of that name,
// whatever it is, is left alone.
NewFile write_new_file(const std::string& path, std::string_view content) {
  // errno is cleared so that a failed open is judged by what fopen set, not by an earlier error.
  errno = 0;
  // The "x" mode makes the open fail with EEXIST when anything already has the name, so no
  // existing file is ever opened.
  std::FILE* f = std::fopen(path.c_str(), "wbx");
  if (f == nullptr) return errno == EEXIST ? NewFile::Exists : NewFile::Failed;
  bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
  // fclose runs even after a short write, and a failed close counts as a failed write.
  ok = (std::fclose(f) == 0) && ok;
  if (ok) return NewFile::Written;
  std::error_code ec;
  // Only a file this call just created is removed, so a failed write leaves no partial bitmap
  // behind.
  std::filesystem::remove(std::filesystem::path(path), ec);
  return NewFile::Failed;
}

}  // namespace

std::string numbered_name(std::string_view bitmap, int n) {
  // Backslash separates names only where the platform separator is not '/'.
  const std::size_t sep = bitmap.find_last_of(kDirSeparator == '/' ? "/" : "/\\");
  const std::size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
  std::size_t dot = bitmap.rfind('.');
  // A dot before the name part, or at its start, is not an extension: "/x.d/pass" gives
  // "/x.d/pass-2" and ".bmp" gives ".bmp-2".
  if (dot == std::string_view::npos || dot <= name_start) dot = bitmap.size();
  std::string out(bitmap.substr(0, dot));
  out += '-';
  out += std::to_string(n);
  out += bitmap.substr(dot);
  return out;
}

std::optional<std::string> save_screenshot_bitmap(const std::string& wanted,
                                                  std::string_view content,
                                                  const std::vector<FileId>& read,
                                                  std::vector<FileId>& own) {
  namespace fs = std::filesystem;
  for (int n = 1; n <= kMaxNumber; ++n) {
    const std::string name = n == 1 ? wanted : numbered_name(wanted, n);
    const std::optional<FileId> png = file_id(png_name(name));
    if (png && contains(read, *png)) continue;  // the converter would write over an input
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as something there and
    // its name is passed over.
    const fs::file_status there = fs::symlink_status(fs::path(name), ec);
    const std::optional<FileId> old = file_id(name);
    if (fs::exists(there)) {
      const bool earlier_bitmap =
          fs::is_regular_file(there) && old && contains(own, *old) && !contains(read, *old);
      if (!earlier_bitmap) continue;
      if (!write_file_replacing(name, content)) return std::nullopt;
      // The replaced file's old identity is dropped; the identity after writing is added below.
      std::erase(own, *old);
    } else {
      const NewFile r = write_new_file(name, content);
      if (r == NewFile::Exists) continue;  // made meanwhile
      if (r == NewFile::Failed) return std::nullopt;
    }
    // If the new file's identity cannot be read, the name is still returned but not kept in `own`,
    // so a later call will not replace it.
    if (const std::optional<FileId> id = file_id(name)) own.push_back(*id);
    return name;
  }
  return std::nullopt;
}

}  // namespace k2
