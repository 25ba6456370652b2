// The capture file of a live session: every frame received, in the format the
// KISS capture reader reads, written as it arrives.
#pragma once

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

// Every frame is handed to the system as it is written, so the program ending
// loses nothing written; a thread of the file's own then asks the system to
// put it on the disk, without making the writer wait for the disk.
class CaptureFile : public FrameRecorder {
 public:
  CaptureFile() = default;
  ~CaptureFile() { close(); }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // Creates a new file `name` in `folder` (made if missing); where that name
  // is taken, "-2", "-3", ... is put before the extension. An existing file
  // is never written to. False when no file could be created.
  bool create(const std::string& folder, const std::string& name);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // Both hand the bytes to the system at once, so that the program ending
  // loses nothing written.
  void append_frame(std::string_view raw) override;
  void append_framed(std::string_view frame) override;
  // Asks for what was written to be put on the disk; returns at once. Asks
  // made while the disk is busy are answered together.
  void sync() override;
  // False once a write has failed (a full disk); later writes are not tried.
  bool good() const { return good_; }
  // Puts everything on the disk and closes the file.
  void close();

 private:
  void write(std::string_view bytes);
  void sync_loop();
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string path_;
  bool good_ = true;
  std::thread syncer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool sync_asked_ = false;
  bool closing_ = false;
};

}  // namespace k2
