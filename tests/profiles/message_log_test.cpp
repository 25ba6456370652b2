// SPDX-License-Identifier: GPL-3.0-or-later
// The COM A link's message list: bounded, oldest first out, its memory flat.
#include "profiles/com_a/message_log.h"

#include <gtest/gtest.h>

namespace k2::com_a {
namespace {

TEST(MessageLog, KeepsTheMostRecentUpToTheLimitAndCountsTheDropped) {
  MessageLog log;
  std::array<std::uint8_t, MessageLog::kMessageSize> bytes{};
  const long long flood = 250'000;
  for (long long n = 0; n < flood; ++n) {
    bytes[0] = static_cast<std::uint8_t>(n);
    bytes[1] = static_cast<std::uint8_t>(n >> 8);
    bytes[2] = static_cast<std::uint8_t>(n >> 16);
    log.add(static_cast<std::uint64_t>(n), bytes.data());
  }
  ASSERT_EQ(log.size(), MessageLog::kLimit);
  EXPECT_EQ(log.memory_bytes(), MessageLog::kLimit * sizeof(MessageLog::Message));
  EXPECT_EQ(log.dropped(), flood - 100'000);
  EXPECT_EQ(log.received(), flood);
  // Oldest first: the first kept is message 150000, the last 249999.
  EXPECT_EQ(log.at(0).arrival_ms, 150'000u);
  EXPECT_EQ(log.at(log.size() - 1).arrival_ms, 249'999u);
  const MessageLog::Message& m = log.at(1);
  EXPECT_EQ(m.bytes[0] | (m.bytes[1] << 8) | (m.bytes[2] << 16), 150'001);
}

TEST(MessageLog, MemoryStaysWithinTheLimit) {
  // The storage never grows past the limit's, however many messages come.
  MessageLog log(1000);
  std::array<std::uint8_t, MessageLog::kMessageSize> bytes{};
  for (int n = 0; n < 50'000; ++n) log.add(static_cast<std::uint64_t>(n), bytes.data());
  EXPECT_EQ(log.size(), 1000u);
  EXPECT_LE(log.memory_bytes(), 1000 * sizeof(MessageLog::Message));
}

}  // namespace
}  // namespace k2::com_a
