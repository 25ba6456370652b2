// SPDX-License-Identifier: GPL-3.0-or-later
// The live link's state numbers, their texts and the status lamp's colours,
// shared with the KISS live link; the COM A link's server.
#pragma once

#include <cstdint>
#include <string_view>

#include "live/link_state.h"

namespace k2::com_a {

using live::link_state_look;
using live::LinkState;
using live::LinkStateLook;
using enum live::LinkState;

inline constexpr std::uint16_t kDefaultPort = 60061;
inline constexpr std::string_view kDefaultHost = "127.0.0.1";

}  // namespace k2::com_a
