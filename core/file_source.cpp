// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_source.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#ifdef _WIN32
FilePtr open_regular(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return nullptr;
  return FilePtr(std::fopen(path.c_str(), "rb"));
}
#else
// Opening without waiting lets a FIFO be told from a file before anything is
// read from it; what was opened is checked, not what the name named before.
FilePtr open_regular(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return FilePtr(f);
}
#endif

// fread() that goes on after an interrupted call.
std::size_t read_some(std::FILE* f, char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    got += std::fread(buf + got, 1, n - got, f);
    if (got == n || !std::ferror(f) || errno != EINTR) break;
    std::clearerr(f);
  }
  return got;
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
  if (read_some(f.get(), text.data(), text.size()) != text.size()) return std::nullopt;
  // Past the size the file should end; a read that fails there (a file of
  // the kernel's that gives its size as 0) is a failure too.
  char probe;
  read_some(f.get(), &probe, 1);
  if (std::ferror(f.get())) return std::nullopt;
  return text;
}

bool read_stream(std::FILE* f, const std::function<void(std::string_view)>& chunk) {
  constexpr std::size_t kPiece = 1 << 18;
  std::unique_ptr<char[]> buf(new char[kPiece]);
  for (;;) {
    const std::size_t n = read_some(f, buf.get(), kPiece);
    if (n > 0) chunk(std::string_view(buf.get(), n));
    if (n < kPiece) return !std::ferror(f);  // the end, or a failure: not the same
  }
}

bool FileSource::stream(const std::string& path,
                        const std::function<void(std::string_view)>& chunk) const {
  FilePtr f = open_regular(path);
  return f && read_stream(f.get(), chunk);
}

}  // namespace k2
