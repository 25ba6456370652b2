// SPDX-License-Identifier: GPL-3.0-or-later
// The state numbers of a live link, their texts and the status lamp's colours.
#pragma once

#include <optional>
#include <string_view>

#include "core/profile.h"

namespace k2::live {

struct LinkStateLook {
  std::string_view text;
  Rgb lamp;
};

enum LinkState : int {
  kClosed = 0,
  kOpen = 1,
  kListening = 2,
  kConnectionPending = 3,
  kResolvingHost = 4,
  kHostResolved = 5,
  kConnecting = 6,
  kConnected = 7,
  kPeerClosing = 8,
  kError = 9,
};

// The text and lamp colour of a state number; nothing outside 0 to 9.
inline std::optional<LinkStateLook> link_state_look(int state) {
  constexpr Rgb kGrey{192, 192, 192}, kYellow{255, 255, 0}, kGreen{0, 255, 0}, kRed{255, 0, 0};
  constexpr LinkStateLook kTable[] = {
      {"Closed", kGrey},
      {"Open", kYellow},
      {"Listening", kYellow},
      {"Connection pending", kYellow},
      {"Resolving host", kYellow},
      {"Host resolved", kYellow},
      {"Connecting", kYellow},
      {"Connected", kGreen},
      {"Peer is closing the connection", kYellow},
      {"Error", kRed},
  };
  if (state < 0 || state > 9) return std::nullopt;
  return kTable[state];
}

}  // namespace k2::live
