// Where the readers get their bytes from; tests replace it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace k2 {

class FileSource {
 public:
  virtual ~FileSource() = default;
  // The file's size, or nothing when it cannot be found.
  virtual std::optional<std::uint64_t> size(const std::string& path) const;
  // The whole file of the given size, or nothing when it cannot be opened or read.
  virtual std::optional<std::string> read_all(const std::string& path, std::uint64_t size) const;
  // Hands the file to `chunk` piece by piece; false when it cannot be opened.
  virtual bool stream(const std::string& path,
                      const std::function<void(std::string_view)>& chunk) const;
};

}  // namespace k2
