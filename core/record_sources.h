// SPDX-License-Identifier: GPL-3.0-or-later
// Which input each record of the current load came from, and so its
// reception time as a point in time (see reception_time.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record_listener.h"

namespace k2 {

class RecordStore;

class RecordSources : public RecordListener {
 public:
  // Records from 1 on start a new load and forget the ranges of the last one.
  void records_added(const Session& session, const std::string& source, int first,
                     int last) override;

  // The source of record n, or nullptr when no range holds it.
  const std::string* source(int n) const;
  // The modification time of record n's source file, when it is a file.
  std::optional<std::int64_t> source_mtime_ms(int n) const;
  // Record n's reception time, UTC ms, or nothing when unknown.
  std::optional<std::int64_t> time_ms(const RecordStore& store, int n) const;

 private:
  struct Range {
    int first;
    int last;
    std::string source;
    std::optional<std::int64_t> mtime_ms;
  };
  const Range* range_of(int n) const;
  std::vector<Range> ranges_;
};

}  // namespace k2
