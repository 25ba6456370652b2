// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace k2 {

// The arrays come from calloc, so they are released with free rather than delete.
void RecordStore::Free::operator()(void* p) const {
  std::free(p);
}

// Zeroed calloc memory is then a valid array of empty ShortText, with no constructor run.
static_assert(std::is_trivially_default_constructible_v<ShortText> &&
              std::is_trivially_copyable_v<ShortText>);

// The capacity and the channel count are raised to at least 1 for the allocation, so calloc is
// never asked for zero bytes; texts hold two entries per slot.
RecordStore::RecordStore(int channel_count, int capacity)
    : channels_(channel_count),
      capacity_(capacity > 0 ? capacity : 1),
      values_(static_cast<double*>(
          std::calloc(static_cast<std::size_t>(capacity_) *
                          static_cast<std::size_t>(channel_count > 0 ? channel_count : 1),
                      sizeof(double)))),
      texts_(static_cast<ShortText*>(
          std::calloc(2 * static_cast<std::size_t>(capacity_), sizeof(ShortText)))),
      frame_bytes_(static_cast<std::uint8_t*>(
          std::calloc(static_cast<std::size_t>(capacity_), FrameBuffer::kSize))),
      frame_lengths_(static_cast<std::uint16_t*>(
          std::calloc(static_cast<std::size_t>(capacity_), sizeof(std::uint16_t)))) {
  // Members already built release their blocks when this throws.
  if (!values_ || !texts_ || !frame_bytes_ || !frame_lengths_) throw std::bad_alloc();
}

void RecordStore::set_frame_bytes(int n, std::span<const std::uint8_t> bytes) {
  // The length is stored even when it is 0, so a shorter frame hides the slot's older bytes.
  const std::size_t len = std::min<std::size_t>(bytes.size(), FrameBuffer::kSize);
  if (len > 0) std::memcpy(&frame_bytes_[index(n) * FrameBuffer::kSize], bytes.data(), len);
  frame_lengths_[index(n)] = static_cast<std::uint16_t>(len);
}

int RecordStore::append() {
  // 0 is never a slot number, because slots start at 1.
  if (count_ >= capacity_) return 0;
  return ++count_;
}

}  // namespace k2
