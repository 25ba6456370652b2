// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/archive_writer.h"

#include <algorithm>

#include "archive/archive_feed.h"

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
    Job job;
    job.batch = std::move(batch);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ArchiveWriter::submit_records(const Session& session, const std::string& source, int first,
                                   int last) {
  if (last < first) return;
  {
    std::lock_guard lock(mutex_);
    Job job;
    job.session = &session;
    job.source = source;
    job.first = first;
    job.last = last;
    job.state = Job::State::InStore;
    if (!spare_.empty()) {
      job.batch = std::move(spare_.back());
      spare_.pop_back();
    }
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ArchiveWriter::copy_pending() {
  std::unique_lock lock(mutex_);
  copied_.wait(lock, [this] {
    return std::none_of(queue_.begin(), queue_.end(),
                        [](const Job& j) { return j.state == Job::State::Copying; });
  });
  for (Job& j : queue_) {
    if (j.state != Job::State::InStore) continue;
    fill_batch(j.batch, *j.session, j.source, j.first, j.last);
    j.state = Job::State::Copied;
  }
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
      busy_ = true;
      Job& job = queue_.front();  // stays where it is: only the front is taken
      if (job.state == Job::State::InStore) {
        // The loading thread goes on meanwhile; it overwrites no record
        // before copy_pending(), which waits for this copy.
        job.state = Job::State::Copying;
        lock.unlock();
        fill_batch(job.batch, *job.session, job.source, job.first, job.last);
        lock.lock();
        job.state = Job::State::Copied;
        copied_.notify_all();
      }
      batch = std::move(job.batch);
      queue_.pop_front();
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
    batch.clear();  // keeps its memory for the next load
    {
      std::lock_guard lock(mutex_);
      if (spare_.size() < 2) spare_.push_back(std::move(batch));
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
  }
}

}  // namespace k2::archive
