// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_id.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace k2 {

#ifdef _WIN32
// Access 0 asks only for the file's information, and FILE_FLAG_BACKUP_SEMANTICS lets a folder be
// opened too. The volume serial and the 64-bit index, joined from its two halves, name the file.
std::optional<FileId> file_id(const std::string& path) {
  const HANDLE h =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL ok = GetFileInformationByHandle(h, &info);
  // The handle is closed before the result is checked, so a failed query leaves no handle open.
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
#else
std::optional<FileId> file_id(const std::string& path) {
  struct stat st;
  // stat() follows symbolic links, so a link gives its target's device and inode.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
#endif

bool names_one_of(const std::string& path, const std::vector<FileId>& files) {
  const std::optional<FileId> id = file_id(path);
  return id && std::find(files.begin(), files.end(), *id) != files.end();
}

}  // namespace k2
