#include "core/store.h"

#include <cstdlib>
#include <new>
#include <type_traits>

namespace k2 {

void RecordStore::Free::operator()(void* p) const {
  std::free(p);
}

static_assert(std::is_trivially_default_constructible_v<ShortText> &&
              std::is_trivially_copyable_v<ShortText>);

RecordStore::RecordStore(int channel_count, int capacity)
    : channels_(channel_count),
      capacity_(capacity > 0 ? capacity : 1),
      values_(static_cast<double*>(
          std::calloc(static_cast<std::size_t>(capacity_) *
                          static_cast<std::size_t>(channel_count > 0 ? channel_count : 1),
                      sizeof(double)))),
      texts_(static_cast<ShortText*>(
          std::calloc(2 * static_cast<std::size_t>(capacity_), sizeof(ShortText)))) {
  if (!values_ || !texts_) throw std::bad_alloc();
}

int RecordStore::append() {
  if (count_ >= capacity_) return 0;
  return ++count_;
}

}  // namespace k2
