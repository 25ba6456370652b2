#include "core/file_source.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

namespace k2 {

std::optional<std::uint64_t> FileSource::size(const std::string& path) const {
  std::error_code ec;
  const auto n = std::filesystem::file_size(std::filesystem::path(path), ec);
  if (ec) return std::nullopt;
  return static_cast<std::uint64_t>(n);
}

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr open_regular(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(path), ec)) return nullptr;
  return FilePtr(std::fopen(path.c_str(), "rb"));
}
}  // namespace

std::optional<std::string> FileSource::read_all(const std::string& path, std::uint64_t size) const {
  FilePtr f = open_regular(path);
  if (!f) return std::nullopt;
  std::string text;
  try {
    text.resize(static_cast<std::size_t>(size));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (size > 0 && std::fread(text.data(), 1, text.size(), f.get()) != text.size()) {
    return std::nullopt;
  }
  return text;
}

bool FileSource::stream(const std::string& path,
                        const std::function<void(std::string_view)>& chunk) const {
  FilePtr f = open_regular(path);
  if (!f) return false;
  std::unique_ptr<char[]> buf(new char[1 << 18]);
  for (;;) {
    const std::size_t n = std::fread(buf.get(), 1, 1 << 18, f.get());
    if (n > 0) chunk(std::string_view(buf.get(), n));
    if (n < (1u << 18)) break;  // end of file or a read error: what was read counts
  }
  return true;
}

}  // namespace k2
