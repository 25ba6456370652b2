// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/capture_file.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace k2 {

namespace {
// Asks the system to put the file's written data on the disk: fdatasync on POSIX, _commit on
// Windows.
void sync_to_disk(std::FILE* f) {
#ifdef _WIN32
  _commit(_fileno(f));
#else
  fdatasync(fileno(f));
#endif
}
}  // namespace

bool CaptureFile::create(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  // Closes any file already open first, so its writer thread is joined and its bytes written
  // before file_, queue_ and writer_ are reused.
  close();
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  fs::create_directories(dir, ec);
  const fs::path base(name);
  const std::string stem = base.stem().string();
  const std::string ext = base.extension().string();
  for (int n = 1; n <= 1000; ++n) {
    // The first try is `name` as given; later tries put "-n" before the extension, e.g. "pass.kss"
    // becomes "pass-2.kss", "pass-3.kss", up to "pass-1000.kss".
    const std::string candidate = n == 1 ? name : stem + "-" + std::to_string(n) + ext;
    const std::string p = (dir / candidate).string();
    std::FILE* f = std::fopen(p.c_str(), "wbx");  // exclusive: never an existing file
    if (f) {
      file_.reset(f);
      path_ = p;
      good_ = true;
      closing_ = false;
      queue_.clear();
      // The thread starts only after file_, good_, closing_ and queue_ are set, since write_loop
      // reads them.
      writer_ = std::thread([this] { write_loop(); });
      return true;
    }
    // The open failed for a name that does not exist, so another name would fail the same way.
    if (!fs::exists(fs::path(p), ec)) return false;  // not taken, just not writable
  }
  return false;
}

void CaptureFile::append(std::string_view bytes) {
  if (!file_ || !good_) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.append(bytes);
  }
  wake_.notify_one();
}

void CaptureFile::append_frame(std::string_view raw) {
  std::string framed;
  framed.reserve(raw.size() + 2);
  framed += '\xC0';
  framed += raw;
  framed += '\xC0';
  append(framed);
}

void CaptureFile::append_framed(std::string_view frame) {
  append(frame);
}

void CaptureFile::write_loop() {
  std::string batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !queue_.empty() || closing_; });
    if (queue_.empty()) break;  // closing, all written
    // Swapping takes the whole queue at once; writing_ tells wait_written that these bytes are
    // still on their way even though the queue is empty.
    batch.swap(queue_);
    writing_ = true;
    lock.unlock();
    std::FILE* f = file_.get();
    // Once good_ is false, batches are still taken from the queue but dropped unwritten.
    if (good_ &&
        (std::fwrite(batch.data(), 1, batch.size(), f) != batch.size() || std::fflush(f) != 0)) {
      good_ = false;
    }
    batch.clear();
    lock.lock();
    writing_ = false;
    written_.notify_all();
    // The disk sync runs only when the queue is empty, so a burst of appends costs one sync.
    if (!queue_.empty()) continue;  // more came meanwhile: write it first
    lock.unlock();
    if (good_) sync_to_disk(f);
    lock.lock();
  }
  lock.unlock();
  if (good_) sync_to_disk(file_.get());
}

void CaptureFile::wait_written() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Also returns when no writer thread runs, so it never waits on a file that was never opened.
  written_.wait(lock, [this] { return (queue_.empty() && !writing_) || !writer_.joinable(); });
}

void CaptureFile::close() {
  if (writer_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    wake_.notify_one();
    writer_.join();
  }
  // release() hands the pointer to fclose here, so the Closer never closes it a second time.
  if (file_ && std::fclose(file_.release()) != 0) good_ = false;
}

}  // namespace k2
