// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record_sources.h"

#include <algorithm>

#include "core/reception_time.h"
#include "core/session.h"

namespace k2 {

void RecordSources::records_added(const Session&, const std::string& source, int first, int last) {
  // A report starting at record 1 (or below) begins a new load, so the ranges of the previous one
  // are dropped.
  if (first <= 1) ranges_.clear();
  // A live link reports a few frames at a time: one range per source run.
  if (!ranges_.empty() && ranges_.back().source == source && ranges_.back().last + 1 == first) {
    ranges_.back().last = last;
    return;
  }
  ranges_.push_back({first, last, source, file_mtime_ms(source)});
}

const RecordSources::Range* RecordSources::range_of(int n) const {
  // upper_bound needs ranges_ ordered by first; it finds the first range starting after n, and the
  // range before it is the only one that can hold n.
  const auto it = std::upper_bound(ranges_.begin(), ranges_.end(), n,
                                   [](int v, const Range& r) { return v < r.first; });
  if (it == ranges_.begin()) return nullptr;
  const Range& r = *(it - 1);
  // With ranges 1..10 and 11..20, n = 15 gives the second one; n = 25 starts after it but lies
  // past its last, so nothing.
  return n <= r.last ? &r : nullptr;
}

const std::string* RecordSources::source(int n) const {
  const Range* r = range_of(n);
  return r ? &r->source : nullptr;
}

std::optional<std::int64_t> RecordSources::source_mtime_ms(int n) const {
  const Range* r = range_of(n);
  return r ? r->mtime_ms : std::nullopt;
}

std::optional<std::int64_t> RecordSources::time_ms(const RecordStore& store, int n) const {
  return reception_time_ms(store.rx_time(n), source_mtime_ms(n));
}

}  // namespace k2
