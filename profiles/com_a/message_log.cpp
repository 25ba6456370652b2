// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/com_a/message_log.h"

#include <algorithm>

namespace k2::com_a {

void MessageLog::add(std::uint64_t arrival_ms, const std::uint8_t* bytes) {
  Message m;
  m.arrival_ms = arrival_ms;
  std::copy(bytes, bytes + kMessageSize, m.bytes.begin());
  if (ring_.size() < limit_) {
    // Grows to the limit in steps, never beyond it.
    if (ring_.size() == ring_.capacity()) ring_.reserve(std::min(limit_, ring_.size() * 2 + 64));
    ring_.push_back(m);
    return;
  }
  ring_[first_] = m;
  first_ = (first_ + 1) % limit_;
  ++dropped_;
}

}  // namespace k2::com_a
