// SPDX-License-Identifier: GPL-3.0-or-later
// The address of the KISS TCP server a live session connects to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace k2 {

inline constexpr std::string_view kDefaultKissHost = "127.0.0.1";
inline constexpr std::uint16_t kDefaultKissPort = 8001;

struct ServerAddress {
  std::string host;
  std::uint16_t port = kDefaultKissPort;
  // "host:port", an IPv6 address in brackets.
  std::string text() const;
};

// A host name or address: printable ASCII without blanks, at most 253 characters.
bool valid_host(std::string_view host);
// A port number 1 to 65535 written in decimal digits.
std::optional<std::uint16_t> parse_port(std::string_view text);
// "HOST:PORT", an IPv6 address as "[ADDRESS]:PORT"; nothing when a part is bad.
std::optional<ServerAddress> parse_server(std::string_view text);

// The server that KISS_HOST and KISS_PORT name; a missing key gives the
// default, a bad value too, and `problem` then says so.
struct ServerChoice {
  ServerAddress address;
  std::string problem;
};
ServerChoice kiss_server(const Settings& settings);

}  // namespace k2
