#include "core/settings.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace k2 {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void apply_settings_text(Settings& s, std::string_view text) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, eq));
    const std::string_view value = trim(line.substr(eq + 1));
    if (equals_ignoring_case(key, "IMAGE_PATH")) {
      s.image_path = std::string(value);
    } else if (equals_ignoring_case(key, "SCREENSHOT")) {
      s.screenshot = equals_ignoring_case(value, "YES");
    } else if (equals_ignoring_case(key, "TCP_HOST")) {
      s.tcp_host = std::string(value);
    } else if (equals_ignoring_case(key, "TCP_PORT")) {
      s.tcp_port = std::string(value);
    } else if (equals_ignoring_case(key, "KISS_HOST")) {
      s.kiss_host = std::string(value);
    } else if (equals_ignoring_case(key, "KISS_PORT")) {
      s.kiss_port = std::string(value);
    } else if (equals_ignoring_case(key, "CAPTURE_PATH")) {
      s.capture_path = std::string(value);
    }
  }
}

Settings read_settings(const std::string& path, std::string default_image_path) {
  Settings s;
  s.image_path = std::move(default_image_path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) return s;
  std::ifstream in(path, std::ios::binary);
  if (!in) return s;
  try {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    apply_settings_text(s, text);
  } catch (const std::exception&) {
    // An unreadable file leaves the defaults.
  }
  return s;
}

std::string screenshot_name(std::string_view current_path, std::string_view image_path,
                            char separator) {
  if (current_path.empty()) return {};
  const std::size_t sep = current_path.rfind(separator);
  std::string name(current_path.substr(sep == std::string_view::npos ? 0 : sep + 1));
  bool replaced = false;
  for (std::size_t at = name.find("txt"); at != std::string::npos; at = name.find("txt", at + 3)) {
    name.replace(at, 3, "bmp");
    replaced = true;
  }
  if (!replaced) name += ".bmp";
  std::string out = std::string(image_path) + name;
  if (separator != '/') std::erase(out, '/');
  return out;
}

std::string png_name(std::string_view bitmap_path) {
  std::string out(bitmap_path);
  if (out.size() >= 4 && out.compare(out.size() - 4, 4, ".bmp") == 0) out.resize(out.size() - 4);
  return out + ".png";
}

}  // namespace k2
