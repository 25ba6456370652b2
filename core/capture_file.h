// SPDX-License-Identifier: GPL-3.0-or-later
// The capture file of a live session: every frame received, in the format the
// KISS capture reader reads, written as it arrives.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace k2 {

// Where a live session's frames are written, already in the capture file's
// format.
class FrameRecorder {
 public:
  virtual ~FrameRecorder() = default;
  // Appends FEND, `raw`, FEND.
  virtual void append_frame(std::string_view raw) = 0;
  // Appends a whole frame that is already framed and escaped.
  virtual void append_framed(std::string_view frame) = 0;
  // What was appended so far should go to lasting storage.
  virtual void sync() {}
};

// A thread of the file's own writes every frame to the system as soon as it
// is appended and then asks the system to put it on the disk, so that neither
// a slow disk nor a sync ever holds up the caller (the window). A frame is
// lost only if the program ends in the moment between its arrival and its
// write.
class CaptureFile : public FrameRecorder {
 public:
  CaptureFile() = default;
  ~CaptureFile() override { close(); }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // Creates a new file `name` in `folder` (made if missing); where that name
  // is taken, "-2", "-3", ... is put before the extension. An existing file
  // is never written to. False when no file could be created.
  bool create(const std::string& folder, const std::string& name);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  void append_frame(std::string_view raw) override;
  void append_framed(std::string_view frame) override;
  // Frames are put on the disk after every write anyway; nothing to do.
  void sync() override {}
  // Returns once everything appended so far has been handed to the system.
  void wait_written();
  // False once a write has failed (a full disk); later writes are not tried.
  bool good() const { return good_.load(); }
  // Writes what is left, puts everything on the disk and closes the file.
  void close();

 private:
  void append(std::string_view bytes);
  void write_loop();
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string path_;
  std::atomic<bool> good_{true};
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable wake_;     // bytes to write, or closing
  std::condition_variable written_;  // the queue has been written
  std::string queue_;                // appended, not yet written
  bool writing_ = false;             // the writer holds bytes taken from the queue
  bool closing_ = false;
};

}  // namespace k2
