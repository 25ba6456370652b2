// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/kiss_server.h"

namespace k2 {

std::string ServerAddress::text() const {
  // A host holding ":" is taken as IPv6: "::1" with port 8001 gives "[::1]:8001", which
  // parse_server() reads back.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool valid_host(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (const char c : host) {
    // This refuses controls, the blank, DEL and every byte above 127, whether char is signed (such
    // bytes then fall below the blank) or not.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  // At most five digits keep the number below 100000, so it cannot overflow. Leading zeros pass
  // ("080" gives 80), but 0 and 65536 do not.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n < 1 || n > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

std::optional<ServerAddress> parse_server(std::string_view text) {
  std::string_view host;
  std::string_view port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    // The host inside brackets may hold colons, and "]" must be followed at once by ":". Example:
    // "[::1]:8001" gives host "::1" and port "8001".
    if (close == std::string_view::npos || text.substr(close + 1, 1) != ":") return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    // Without brackets the last colon splits the host from the port.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return std::nullopt;  // IPv6 needs brackets
  }
  const std::optional<std::uint16_t> p = parse_port(port);
  if (!valid_host(host) || !p) return std::nullopt;
  return ServerAddress{std::string(host), *p};
}

ServerChoice kiss_server(const Settings& settings) {
  ServerChoice c;
  c.address.host = std::string(kDefaultKissHost);
  // Problems are joined with "; " so that both keys can be reported.
  auto add_problem = [&c](const std::string& why) {
    c.problem = c.problem.empty() ? why : c.problem + "; " + why;
  };
  // An empty value counts as a missing key: the default stays and no problem is added.
  if (!settings.kiss_host.empty()) {
    if (valid_host(settings.kiss_host)) {
      c.address.host = settings.kiss_host;
    } else {
      add_problem("KISS_HOST \"" + settings.kiss_host + "\" is no host name; using " +
                  std::string(kDefaultKissHost));
    }
  }
  if (!settings.kiss_port.empty()) {
    if (const std::optional<std::uint16_t> p = parse_port(settings.kiss_port)) {
      c.address.port = *p;
    } else {
      add_problem("KISS_PORT \"" + settings.kiss_port + "\" is no port number; using " +
                  std::to_string(kDefaultKissPort));
    }
  }
  return c;
}

}  // namespace k2
