// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exports.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/fields.h"
#include "core/file_names.h"
#include "core/numtext.h"

namespace k2 {

std::string csv_text(const TelemetryProfile& profile, const RecordStore& store, int checked,
                     char decimal) {
  const int n = profile.channel_count();
  const int count = store.count();
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * 6 + 2 +
              static_cast<std::size_t>(count) * (static_cast<std::size_t>(n) * 8 + 2));
  for (int i = 0; i < n; ++i) {
    out += true_false(checked == i);
    out += ';';
  }
  out += "\r\n";
  for (int r = 1; r <= count; ++r) {
    const double* v = store.values(r);
    for (int i = 0; i < n; ++i) {
      append_two_decimals(out, v[i], decimal);
      out += ';';
    }
    out += "\r\n";
  }
  return out;
}

std::string tlm_text(const TelemetryProfile& profile, const std::vector<std::string>& value_texts,
                     int checked) {
  const std::string_view title = profile.tlm_title;
  std::string out;
  out += title;
  out += "\r\n";
  out.append(title.size(), '=');
  out += "\r\n\r\n";
  const int n = profile.channel_count();
  auto value_text = [&](int i) -> std::string_view {
    return i < static_cast<int>(value_texts.size()) ? std::string_view(value_texts[i]) : "";
  };
  auto unit = [&](int i) -> std::string_view {
    return i < n ? profile.channels[static_cast<std::size_t>(i)].unit : "";
  };
  for (int i = 0; i < 20; i += 2) {
    out += pad_right(true_false(checked == i), 32);
    out += pad_right(value_text(i), 10);
    out += pad_right(unit(i), 10);
    out += " |  ";
    out += pad_right(true_false(checked == i + 1), 32);
    out += pad_right(value_text(i + 1), 10);
    out += pad_right(unit(i + 1), 8);
    out += "\r\n";
  }
  return out;
}

namespace {
// The folder part of `path`, with its separator: "" for a bare name.
std::string folder_of(const std::string& path) {
  const std::size_t sep = path.find_last_of(kDirSeparator == '/' ? "/" : "/\\");
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}
}  // namespace

bool write_file_replacing(const std::string& path, std::string_view content) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The bits the user gave the file being replaced, which the new one keeps.
  const fs::file_status old = fs::status(fs::path(path), ec);
  const bool replacing = !ec && fs::is_regular_file(old);
  // A short name beside the file: it fits wherever the file's own name fits.
  const std::string folder = folder_of(path);
  std::random_device rd;
  std::string tmp;
  std::FILE* f = nullptr;
  for (int attempt = 0; attempt < 16 && f == nullptr; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, ".~%08x", static_cast<unsigned>(rd()));
    tmp = folder + name;
    f = std::fopen(tmp.c_str(), "wbx");  // exclusive: never reuse a file that exists
  }
  if (f == nullptr) return false;
  bool ok = true;
  if (replacing) {
    // Before any content is written, so a private file's data never lie open.
    fs::permissions(fs::path(tmp), old.permissions() & fs::perms::mask, ec);
    ok = !ec;
  }
  ok = ok &&
       (content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size());
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (ok) {
    fs::rename(fs::path(tmp), fs::path(path), ec);
    ok = !ec;
  }
  if (!ok) fs::remove(fs::path(tmp), ec);
  return ok;
}

}  // namespace k2
