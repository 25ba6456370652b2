#include "archive/archive_feed.h"

#include <QFileInfo>

#include "archive/archive_writer.h"
#include "core/reception_time.h"
#include "core/session.h"

namespace k2::archive {

FrameBatch batch_from_store(const Session& session, const std::string& source, int first,
                            int last) {
  const RecordStore& store = session.store();
  FrameBatch batch(store.channel_count());
  const std::optional<std::int64_t> mtime = file_mtime_ms(source);
  // A file by its name alone (no home folders in a club's archive); a live
  // link by the name it gave.
  const QFileInfo file(QString::fromLocal8Bit(source.c_str()));
  const QString name = file.isFile() ? file.fileName() : QString::fromLocal8Bit(source.c_str());
  const std::size_t n = static_cast<std::size_t>(std::max(0, last - first + 1));
  batch.times.reserve(n);
  batch.values.reserve(n * static_cast<std::size_t>(store.channel_count()));
  batch.byte_ends.reserve(n);
  batch.sources.reserve(n);
  for (int r = first; r <= last; ++r) {
    batch.add(reception_time_ms(store.rx_time(r), mtime),
              std::span(store.values(r), static_cast<std::size_t>(store.channel_count())),
              store.frame_bytes(r), name);
  }
  return batch;
}

void ArchiveFeed::records_added(const Session& session, const std::string& source, int first,
                                int last) {
  writer_.submit(batch_from_store(session, source, first, last));
}

void DirectFeed::records_added(const Session& session, const std::string& source, int first,
                               int last) {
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
