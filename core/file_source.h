// SPDX-License-Identifier: GPL-3.0-or-later
// Where the readers get their bytes from; tests replace it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace k2 {

// Every read takes regular files only: a FIFO, a device or a folder counts as
// a file that cannot be opened, at once, since reading it could wait for ever
// or never end.
class FileSource {
 public:
  virtual ~FileSource() = default;
  // The file's size, or nothing when it cannot be found.
  virtual std::optional<std::uint64_t> size(const std::string& path) const;
  // The whole file of the given size, or nothing when it cannot be opened or read.
  virtual std::optional<std::string> read_all(const std::string& path, std::uint64_t size) const;
  // Hands the file to `chunk` piece by piece; false when it cannot be opened
  // or reading it fails (after the pieces read before the failure).
  virtual bool stream(const std::string& path,
                      const std::function<void(std::string_view)>& chunk) const;
};

// Hands what `f` holds to `chunk` piece by piece up to its end; false when
// reading fails before the end.
bool read_stream(std::FILE* f, const std::function<void(std::string_view)>& chunk);

}  // namespace k2
