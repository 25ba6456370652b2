// SPDX-License-Identifier: GPL-3.0-or-later
// Writes batches of frames into the archive on a thread of its own, with a
// connection of its own, so that loading never waits for the database. A
// failure (disk full, read-only folder, a locked or damaged database, a
// server that cannot be reached) comes back as a status text; the batch is
// dropped and the next one tries again.
#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "archive/archive.h"

namespace k2 {
class Session;
}

namespace k2::archive {

// The status-line text for an archive failure.
QString failure_text(const QString& error);

class ArchiveWriter : public QObject {
  Q_OBJECT

 public:
  ArchiveWriter(const ArchiveLocation& where, const TelemetryProfile& profile,
                QObject* parent = nullptr);
  // Writes what is still queued, then stops.
  ~ArchiveWriter() override;

  const ArchiveLocation& location() const { return where_; }
  // Queues a batch and returns at once.
  void submit(FrameBatch batch);
  // Queues records first..last of the session's store without copying them:
  // the writer copies them on its own thread. Until copy_pending() has
  // returned, the session must not overwrite them (nor be destroyed).
  void submit_records(const Session& session, const std::string& source, int first, int last);
  // Copies, on the calling thread, every queued range of records the writer
  // has not copied yet (waiting for one it is copying); the database is
  // never waited for.
  void copy_pending();
  // Waits until every queued batch is written (or has failed).
  void wait_idle();
  // Sums over every batch written so far; the last failure's text.
  ImportCounts totals() const;
  QString last_failure() const;

 signals:
  // Emitted on the writer's thread; receivers in other threads get it queued.
  void failed(const QString& status_text);
  void written(qint64 imported, qint64 present);

 private:
  void run();

  ArchiveLocation where_;
  const TelemetryProfile& profile_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  struct Job {
    FrameBatch batch;
    const Session* session = nullptr;  // records still in the session's store
    std::string source;
    int first = 0, last = 0;
    enum class State { InStore, Copying, Copied } state = State::Copied;
  };
  std::deque<Job> queue_;
  std::condition_variable copied_;
  std::vector<FrameBatch> spare_;  // written batches, emptied, for reuse
  bool busy_ = false;
  bool stop_ = false;
  ImportCounts totals_;
  QString last_failure_;
  std::thread thread_;
};

}  // namespace k2::archive
