#include "archive/archive_writer.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace k2::archive {

QString failure_text(const QString& error) {
  return "Archive not written: " + error;
}

ArchiveWriter::ArchiveWriter(const ArchiveLocation& where, const TelemetryProfile& profile,
                             QObject* parent)
    : QObject(parent), where_(where), profile_(profile) {
  thread_ = std::thread([this] { run(); });
}

ArchiveWriter::~ArchiveWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ArchiveWriter::submit(FrameBatch batch) {
  if (batch.size() == 0) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(batch));
  }
  wake_.notify_one();
}

void ArchiveWriter::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

ImportCounts ArchiveWriter::totals() const {
  std::lock_guard lock(mutex_);
  return totals_;
}

QString ArchiveWriter::last_failure() const {
  std::lock_guard lock(mutex_);
  return last_failure_;
}

void ArchiveWriter::run() {
#ifdef __linux__
  // The window comes first: on a busy machine the archive waits, not the load.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
  Archive archive;  // made, used and closed on this thread
  for (;;) {
    FrameBatch batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, nothing left to write
      batch = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
    }
    // Opened when first needed, and again after a failure: the disk may
    // have room again, the server may be back.
    std::optional<ImportCounts> counts;
    if (archive.is_open() || archive.open(where_, profile_)) counts = archive.import(batch);
    QString failure;
    if (!counts) {
      failure = failure_text(archive.error());
      archive.close();
    }
    {
      std::lock_guard lock(mutex_);
      if (counts) {
        totals_.imported += counts->imported;
        totals_.present += counts->present;
      } else {
        last_failure_ = failure;
      }
    }
    if (counts) {
      emit written(counts->imported, counts->present);
    } else {
      emit failed(failure);
    }
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
  }
}

}  // namespace k2::archive
