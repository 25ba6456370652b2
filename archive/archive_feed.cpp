// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/archive_feed.h"

#include <QFileInfo>
#include <cstring>

#include "archive/archive_writer.h"
#include "core/reception_time.h"
#include "core/session.h"

namespace k2::archive {

FrameBatch batch_from_store(const Session& session, const std::string& source, int first,
                            int last) {
  FrameBatch batch(session.store().channel_count());
  fill_batch(batch, session, source, first, last);
  return batch;
}

void fill_batch(FrameBatch& batch, const Session& session, const std::string& source, int first,
                int last) {
  const RecordStore& store = session.store();
  batch.clear();
  batch.channels = store.channel_count();
  const std::optional<std::int64_t> mtime = file_mtime_ms(source);
  // A file by its name alone (no home folders in a club's archive); a live
  // link by the name it gave.
  const QFileInfo file(QString::fromLocal8Bit(source.c_str()));
  const QString name = file.isFile() ? file.fileName() : QString::fromLocal8Bit(source.c_str());
  // Records are numbered from 1 here. An empty or reversed range returns only after the batch has
  // been cleared and given the store's channel count, so the caller gets an empty batch rather
  // than stale frames.
  if (first < 1 || last < first) return;
  // In bulk: the values of consecutive slots lie one after another.
  const std::size_t n = static_cast<std::size_t>(last - first + 1);
  const std::size_t channels = static_cast<std::size_t>(store.channel_count());
  // One copy of n * channels doubles from slot first. For example, first 3, last 5 and 4 channels
  // copy 12 values.
  batch.values.assign(store.values(first), store.values(first) + n * channels);
  batch.times.resize(n);
  batch.byte_ends.resize(n);
  std::size_t total = 0;
  // The first pass only sizes the byte buffer: byte_ends are running totals, so sizes 10, 0 and 7
  // give ends 10, 10 and 17. The second loop then fills the buffer in one allocation.
  for (std::size_t i = 0; i < n; ++i) {
    const int r = first + static_cast<int>(i);
    batch.times[i] = reception_time_ms(store.rx_time(r), mtime);
    total += store.frame_bytes(r).size();
    batch.byte_ends[i] = total;
  }
  batch.bytes.resize(total);
  std::uint8_t* out = batch.bytes.data();
  for (int r = first; r <= last; ++r) {
    const auto b = store.frame_bytes(r);
    // The empty check keeps memcpy from being handed the data pointer of an empty span; out still
    // advances by zero.
    if (!b.empty()) std::memcpy(out, b.data(), b.size());
    out += b.size();
  }
  batch.sources.assign(n, name);
}

void ArchiveFeed::records_added(const Session& session, const std::string& source, int first,
                                int last) {
  writer_.submit_records(session, source, first, last);
}

void ArchiveFeed::store_reset(const Session&) {
  // This runs before the store is emptied, so records still queued on the writer are copied while
  // they exist.
  writer_.copy_pending();
}

void DirectFeed::records_added(const Session& session, const std::string& source, int first,
                               int last) {
  // After one failed import, later ranges are skipped rather than retried. Each range is still
  // imported in its own transaction.
  if (failed_) return;
  const auto counts = archive_.import(batch_from_store(session, source, first, last));
  if (!counts) {
    failed_ = true;
    return;
  }
  counts_.imported += counts->imported;
  counts_.present += counts->present;
}

}  // namespace k2::archive
