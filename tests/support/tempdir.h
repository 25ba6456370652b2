// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder that is removed with its content.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace k2::testing {

// Owns a fresh folder under the system temp path, named from two random_device draws so that
// parallel tests are unlikely to meet. Copying is deleted so that only one object ever removes the
// folder.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("k2test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    // The throwing overload: if the folder cannot be made, construction fails with a
    // filesystem_error.
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // failure is dropped.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Binary mode keeps the line ends of `content` as given, and an existing file of that name is
  // replaced. Returns the full path.
  std::string write(const std::string& name, const std::string& content) const {
    const std::string p = file(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole file as raw bytes; a file that cannot be opened reads as an empty string.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace k2::testing
