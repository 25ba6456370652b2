#include "core/exports.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/fields.h"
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

bool write_file_replacing(const std::string& path, std::string_view content) {
  namespace fs = std::filesystem;
  std::random_device rd;
  std::string tmp;
  std::FILE* f = nullptr;
  for (int attempt = 0; attempt < 16 && f == nullptr; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".~%08x.tmp", static_cast<unsigned>(rd()));
    tmp = path + suffix;
    f = std::fopen(tmp.c_str(), "wbx");  // exclusive: never reuse a file that exists
  }
  if (f == nullptr) return false;
  bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  std::error_code ec;
  if (ok) {
    fs::rename(fs::path(tmp), fs::path(path), ec);
    ok = !ec;
  }
  if (!ok) fs::remove(fs::path(tmp), ec);
  return ok;
}

}  // namespace k2
