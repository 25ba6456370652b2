// SPDX-License-Identifier: GPL-3.0-or-later
// Lets a live stream's recorder see every frame the streaming KISS reader
// cuts, as it came.
#pragma once

#include <cstdint>
#include <string_view>

namespace k2 {

enum class KissFrameKind : std::uint8_t {
  Timestamp,             // a timestamp frame that set the reception time
  TimestampWithoutTime,  // a 9-byte timestamp frame whose count makes no time: passed over
  Data,                  // any other frame
};

class KissTap {
 public:
  // The bytes of a frame kept for the tap: more than any frame needs for the
  // same decoding (its pdu_length is counted up to 32767 unescaped bytes).
  static constexpr std::size_t kRawLimit = 1u << 16;

  virtual ~KissTap() = default;
  // `raw` holds the frame's bytes between its two FENDs as they came (the
  // first kRawLimit of them). Timestamp frames are reported after they have
  // set the time; a data frame after its bytes are in the frame buffer but
  // before it is tested and stored, so the tap may still give it its
  // reception time.
  virtual void frame_cut(std::string_view raw, KissFrameKind kind) = 0;
};

}  // namespace k2
