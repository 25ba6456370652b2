// SPDX-License-Identifier: GPL-3.0-or-later
// Hands the records of every file a session reads to the archive.
#pragma once

#include <string>

#include "archive/archive.h"
#include "core/record_listener.h"

namespace k2::archive {

class ArchiveWriter;

// Records first..last of the session's store as a batch: each with its
// reception time (the date rule of reception_time.h, the file's modification
// time for times of day), values, bytes and the source's file name.
FrameBatch batch_from_store(const Session& session, const std::string& source, int first, int last);
// The same into `batch` (emptied first; its memory is used again).
void fill_batch(FrameBatch& batch, const Session& session, const std::string& source, int first,
                int last);

// Queues each file's records on a background writer, which copies them from
// the store on its own thread; before the store is emptied for the next load
// whatever it has not copied yet is copied on the loading thread.
class ArchiveFeed : public RecordListener {
 public:
  explicit ArchiveFeed(ArchiveWriter& writer) : writer_(writer) {}
  void records_added(const Session& session, const std::string& source, int first,
                     int last) override;
  void store_reset(const Session& session) override;

 private:
  ArchiveWriter& writer_;
};

// Imports each file's records at once, in the caller's thread (the headless
// program), and adds up the counts; a failure ends the importing.
class DirectFeed : public RecordListener {
 public:
  explicit DirectFeed(Archive& archive) : archive_(archive) {}
  void records_added(const Session& session, const std::string& source, int first,
                     int last) override;
  const ImportCounts& counts() const { return counts_; }
  bool failed() const { return failed_; }

 private:
  Archive& archive_;
  ImportCounts counts_;
  bool failed_ = false;
};

}  // namespace k2::archive
