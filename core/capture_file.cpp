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
void sync_to_disk(int fd) {
#ifdef _WIN32
  _commit(fd);
#else
  fdatasync(fd);
#endif
}
}  // namespace

bool CaptureFile::create(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  close();
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  fs::create_directories(dir, ec);
  const fs::path base(name);
  const std::string stem = base.stem().string();
  const std::string ext = base.extension().string();
  for (int n = 1; n <= 1000; ++n) {
    const std::string candidate = n == 1 ? name : stem + "-" + std::to_string(n) + ext;
    const std::string p = (dir / candidate).string();
    std::FILE* f = std::fopen(p.c_str(), "wbx");  // exclusive: never an existing file
    if (f) {
      file_.reset(f);
      path_ = p;
      good_ = true;
      closing_ = false;
      sync_asked_ = false;
      syncer_ = std::thread([this] { sync_loop(); });
      return true;
    }
    if (!fs::exists(fs::path(p), ec)) return false;  // not taken, just not writable
  }
  return false;
}

void CaptureFile::write(std::string_view bytes) {
  if (!file_ || !good_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) good_ = false;
}

void CaptureFile::append_frame(std::string_view raw) {
  write("\xC0");
  write(raw);
  write("\xC0");
  if (file_ && good_ && std::fflush(file_.get()) != 0) good_ = false;
}

void CaptureFile::append_framed(std::string_view frame) {
  write(frame);
  if (file_ && good_ && std::fflush(file_.get()) != 0) good_ = false;
}

void CaptureFile::sync() {
  if (!file_ || !good_) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    sync_asked_ = true;
  }
  wake_.notify_one();
}

void CaptureFile::sync_loop() {
  const int fd = fileno(file_.get());
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return sync_asked_ || closing_; });
    if (!sync_asked_ && closing_) return;
    sync_asked_ = false;
    lock.unlock();
    sync_to_disk(fd);
    lock.lock();
  }
}

void CaptureFile::close() {
  if (syncer_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      sync_asked_ = true;
      closing_ = true;
    }
    wake_.notify_one();
    syncer_.join();
  }
  if (file_ && std::fclose(file_.release()) != 0) good_ = false;
}

}  // namespace k2
