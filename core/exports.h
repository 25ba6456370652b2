// Output file names and writing files so that an existing file is only
// replaced by a complete new one.
#pragma once

#include <string>
#include <string_view>

namespace k2 {

// The directory separators of the platform's paths.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// The export name for an input path: the path cut before the first "." of its
// file name (a leading dot of a hidden file's name does not count), followed
// by `extension` (".csv", ".tlm"). A file name without a dot gets the
// extension appended.
std::string output_name(std::string_view path, std::string_view extension,
                        std::string_view separators = kPathSeparators);

// Writes `content` to a temporary file beside `path` and renames it over
// `path` once it is complete. On failure the old file stays as it was.
bool write_file_replacing(const std::string& path, std::string_view content);

}  // namespace k2
