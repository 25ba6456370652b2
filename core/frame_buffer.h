// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of the data unit a reader is filling, with its length and the
// reception time that goes with it. Never cleared between units.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace k2 {

struct FrameBuffer {
  static constexpr int kSize = 513;  // offsets 0 to 512
  std::array<std::uint8_t, kSize> bytes{};
  std::int16_t pdu_length = 0;
  std::string pending_rx_time;
};

}  // namespace k2
