// SPDX-License-Identifier: GPL-3.0-or-later
// The record store: the decoded records of the files read, in slots that
// are reused from one open command to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/frame_buffer.h"

namespace k2 {

// A short text kept inline in a record slot, so that storing a record never
// allocates. Longer texts are cut at the capacity. All-zero bytes are the
// empty text, so slots can come from zeroed memory.
class ShortText {
 public:
  static constexpr std::size_t kCapacity = 39;
  void assign(std::string_view s) {
    len_ = static_cast<std::uint8_t>(s.size() < kCapacity ? s.size() : kCapacity);
    for (std::size_t i = 0; i < len_; ++i) buf_[i] = s[i];
  }
  std::string_view view() const { return {buf_, len_}; }
  bool empty() const { return len_ == 0; }

 private:
  char buf_[kCapacity];
  std::uint8_t len_;
};

// 10000 record slots numbered 1 to 10000. Slots are never cleared: setting
// `count` back to 0 keeps their contents, and a value that a decode does not
// write keeps what the slot held before.
class RecordStore {
 public:
  static constexpr int kCapacity = 10000;

  // `capacity` slots (the programs use kCapacity; the fuzzers a small store).
  explicit RecordStore(int channel_count, int capacity = kCapacity);

  int count() const { return count_; }
  int capacity() const { return capacity_; }
  int channel_count() const { return channels_; }

  // Slot n, 1 <= n <= capacity().
  std::string_view rx_time(int n) const { return texts_[2 * index(n)].view(); }
  std::string_view obc_time(int n) const { return texts_[2 * index(n) + 1].view(); }
  const double* values(int n) const { return &values_[index(n) * channels_]; }
  double value(int n, int channel) const { return values(n)[channel]; }

  // Sets count to 0; the slots keep their contents.
  void reset() { count_ = 0; }

  // Adds a slot at count + 1 and returns its number, or 0 when the store is full.
  int append();
  double* mutable_values(int n) { return &values_[index(n) * channels_]; }
  void set_rx_time(int n, std::string_view t) { texts_[2 * index(n)].assign(t); }
  void set_obc_time(int n, std::string_view t) { texts_[2 * index(n) + 1].assign(t); }

  // The raw bytes of the frame in slot n, as its reader found them (at most
  // FrameBuffer::kSize); empty in a slot that never held a frame.
  std::span<const std::uint8_t> frame_bytes(int n) const {
    return {&frame_bytes_[index(n) * FrameBuffer::kSize], frame_lengths_[index(n)]};
  }
  void set_frame_bytes(int n, std::span<const std::uint8_t> bytes);

 private:
  static std::size_t index(int n) { return static_cast<std::size_t>(n - 1); }
  int channels_;
  int capacity_;
  int count_ = 0;
  struct Free {
    void operator()(void* p) const;
  };
  // Zeroed on allocation; large blocks come as untouched pages, so an unused
  // store costs no start-up time.
  std::unique_ptr<double[], Free> values_;
  std::unique_ptr<ShortText[], Free> texts_;              // rx_time, obc_time of each slot
  std::unique_ptr<std::uint8_t[], Free> frame_bytes_;     // kSize bytes a slot
  std::unique_ptr<std::uint16_t[], Free> frame_lengths_;  // bytes used of each slot
};

}  // namespace k2
