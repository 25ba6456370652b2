// SPDX-License-Identifier: GPL-3.0-or-later
// The 89-byte messages the COM A live link has received, with their arrival
// times: at most the most recent `limit` (100000 in the program), the oldest
// going first, and a count of those dropped. Its memory never grows past the
// limit's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace k2::com_a {

class MessageLog {
 public:
  static constexpr std::size_t kMessageSize = 89;
  static constexpr std::size_t kLimit = 100000;

  struct Message {
    std::uint64_t arrival_ms;  // milliseconds since 1970-01-01 00:00 UTC
    std::array<std::uint8_t, kMessageSize> bytes;
  };

  explicit MessageLog(std::size_t limit = kLimit) : limit_(limit > 0 ? limit : 1) {}

  void add(std::uint64_t arrival_ms, const std::uint8_t* bytes);
  // Messages kept; at(0) is the oldest of them.
  std::size_t size() const { return ring_.size(); }
  const Message& at(std::size_t i) const { return ring_[(first_ + i) % ring_.size()]; }
  // Messages dropped to keep the limit, and all ever received.
  long long dropped() const { return dropped_; }
  long long received() const { return dropped_ + static_cast<long long>(ring_.size()); }
  std::size_t limit() const { return limit_; }
  // The storage taken by the messages.
  std::size_t memory_bytes() const { return ring_.capacity() * sizeof(Message); }

 private:
  std::size_t limit_;
  std::vector<Message> ring_;
  std::size_t first_ = 0;  // index of the oldest once the ring is full
  long long dropped_ = 0;
};

}  // namespace k2::com_a
