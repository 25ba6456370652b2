#include "core/exports.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/fields.h"
#include "core/numtext.h"
#include "core/session.h"

namespace k2 {

std::string output_name(std::string_view path, std::string_view extension,
                        std::string_view separators) {
  const std::size_t sep = path.find_last_of(separators);
  const std::size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
  const std::size_t dot = path.find('.', name_start + 1);
  std::string out(path.substr(0, dot == std::string_view::npos ? path.size() : dot));
  out += extension;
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

// ---------------------------------------------------------------------------
// CSV and TLM content

std::string Session::csv_text() const {
  const int n = profile_.channel_count();
  const int count = store_.count();
  std::string out;
  out.reserve(static_cast<std::size_t>(n) * 6 + 2 +
              static_cast<std::size_t>(count) * (static_cast<std::size_t>(n) * 8 + 2));
  for (int i = 0; i < n; ++i) {
    out += true_false(checked_ == i);
    out += ';';
  }
  out += "\r\n";
  for (int r = 1; r <= count; ++r) {
    const double* v = store_.values(r);
    for (int i = 0; i < n; ++i) {
      append_two_decimals(out, v[i], decimal_);
      out += ';';
    }
    out += "\r\n";
  }
  return out;
}

std::string Session::tlm_text() const {
  const std::string_view title = profile_.tlm_title;
  std::string out;
  out += title;
  out += "\r\n";
  out.append(title.size(), '=');
  out += "\r\n\r\n";
  const int n = profile_.channel_count();
  auto value_text = [&](int i) -> std::string_view {
    return i < static_cast<int>(value_texts_.size()) ? std::string_view(value_texts_[i]) : "";
  };
  auto unit = [&](int i) -> std::string_view {
    return i < n ? profile_.channels[static_cast<std::size_t>(i)].unit : "";
  };
  for (int i = 0; i < 20; i += 2) {
    out += pad_right(true_false(checked_ == i), 32);
    out += pad_right(value_text(i), 10);
    out += pad_right(unit(i), 10);
    out += " |  ";
    out += pad_right(true_false(checked_ == i + 1), 32);
    out += pad_right(value_text(i + 1), 10);
    out += pad_right(unit(i + 1), 8);
    out += "\r\n";
  }
  return out;
}

namespace {
constexpr std::string_view kNoInput = "no input file";
}

bool Session::write_csv() {
  if (current_path_.empty()) {
    set_status(std::string(kNoInput));
    return false;
  }
  const std::string name = output_name(current_path_, ".csv");
  const bool ok = write_file_replacing(name, csv_text());
  set_status(name + (ok ? " has been written" : " could not be written"));
  return ok;
}

bool Session::write_tlm() {
  if (current_path_.empty()) {
    set_status(std::string(kNoInput));
    return false;
  }
  const std::string name = output_name(current_path_, ".tlm");
  const bool ok = write_file_replacing(name, tlm_text());
  set_status(name + (ok ? " has been written" : " could not be written"));
  return ok;
}

}  // namespace k2
