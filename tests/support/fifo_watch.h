// SPDX-License-Identifier: GPL-3.0-or-later
// Watches a FIFO that the code under test must not open and wait on: once
// it has been waited on for a while, the other end is opened (and what comes
// is read away), so the waiting side goes on and the test ends instead of
// hanging. blocked() tells whether that was needed.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace k2::testing {

class FifoWatch {
 public:
  enum Side {
    ReaderWaits,  // the code might open it for reading: a writer is supplied
    WriterWaits,  // the code might open it for writing: a reader is supplied
  };

  FifoWatch(std::string path, Side side)
      : path_(std::move(path)), side_(side), thread_([this] { watch(); }) {}
  ~FifoWatch() { finish(); }
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  bool blocked() {
    finish();
    return blocked_;
  }

 private:
  void watch() {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    auto waited = [&] { return std::chrono::steady_clock::now() - start; };
    while (!done_ && waited() < 300ms) std::this_thread::sleep_for(10ms);
    if (side_ == ReaderWaits) {
      // Opening without waiting succeeds only while someone holds it for reading.
      while (!done_ && waited() < 5s) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          blocked_ = true;
          ::close(fd);  // the reader sees the end of the file
          return;
        }
        std::this_thread::sleep_for(10ms);
      }
      return;
    }
    if (done_) return;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    char buf[65536];
    while (waited() < 20s) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0 || (n < 0 && errno == EAGAIN)) {
        blocked_ = true;  // a writer is there
      } else if (n == 0 && (blocked_ || done_)) {
        break;  // the writer has closed, or there never was one
      }
      if (n <= 0) std::this_thread::sleep_for(10ms);
    }
    ::close(fd);
  }
  void finish() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::string path_;
  Side side_;
  std::atomic<bool> done_ = false;
  std::atomic<bool> blocked_ = false;
  std::thread thread_;
};

}  // namespace k2::testing
