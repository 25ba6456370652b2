// SPDX-License-Identifier: GPL-3.0-or-later
// The program state of one decoder and the operations on it: loading input
// files, the closing steps after each file, the record view, the channel
// selection and the exports. Qt-free: the window mirrors this state through a
// ViewSink, the headless mode reads it directly.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_id.h"
#include "core/file_source.h"
#include "core/frame_buffer.h"
#include "core/profile.h"
#include "core/readers.h"
#include "core/record_listener.h"
#include "core/store.h"

namespace k2 {

// Told about every change of the view state, so that a window can follow it.
class ViewSink {
 public:
  virtual ~ViewSink() = default;
  virtual void status_changed() {}
  virtual void counter_changed() {}
  virtual void scroll_range_changed() {}  // range or position
  virtual void value_texts_changed() {}   // value boxes, time fields, kind label
  virtual void selection_changed() {}     // highlight, checked button, frame caption
  virtual void chart_changed(int /*channel*/) {}
  // Before each file of a batch: let the window repaint and handle input.
  // False ends the batch there (the program is being closed).
  virtual bool process_events() { return true; }
};

struct BatchEntry {
  std::string path;
  InputKind kind;
};

// How many bytes of a unit a record keeps: the unit's length as its reader
// found it (a text unit's pdu_length, a KISS frame's data without the type
// byte), raised to the last byte the profile's decode reads, so that decoding
// the kept bytes again gives the record's values; 0 to FrameBuffer::kSize.
int frame_bytes_length(const TelemetryProfile& profile, int unit_length);

// The report after a load that found the store full.
// The status text of a command that needs a loaded file when there is none.
inline constexpr std::string_view kNoInputFileText = "no input file";

std::string frames_not_stored_text(long long frames, int capacity);

// The report after a load that found no record: "<file>: no <frame kind>
// frames found".
std::string no_frames_text(std::string_view path, std::string_view record_kind);

struct BatchResult {
  bool completed = true;    // false: ended at a file that could not be read, or stopped
  bool stopped = false;     // the window asked to stop (the program is closing)
  std::string failed_path;  // the file the batch ended at
  std::vector<std::string> blank_files;  // files passed over as blank text
  long long frames_not_stored = 0;       // frames of the own kind that found the store full
};

class Session {
 public:
  explicit Session(const TelemetryProfile& profile, int capacity = RecordStore::kCapacity);

  const TelemetryProfile& profile() const { return profile_; }
  void set_sink(ViewSink* sink) { sink_ = sink ? sink : &null_sink_; }
  void set_file_source(const FileSource* fs) { files_ = fs ? fs : &default_files_; }
  const FileSource& file_source() const { return *files_; }
  // The decimal separator of the user's locale.
  void set_decimal(char c) { decimal_ = c; }
  char decimal() const { return decimal_; }

  // --- the model --------------------------------------------------------
  FrameBuffer& buffer() { return buffer_; }
  const FrameBuffer& buffer() const { return buffer_; }
  RecordStore& store() { return store_; }
  const RecordStore& store() const { return store_; }
  const std::string& current_path() const { return current_path_; }
  int selected_channel() const { return selected_channel_; }
  const std::string& frame_dump() const { return frame_dump_; }
  const std::string& line_count_text() const { return line_count_; }
  long long frames_not_stored() const { return frames_not_stored_; }
  // Units of input since the program started that were not of the profile's kind.
  long long other_kind_units() const { return other_kind_units_; }
  void count_other_kind() { ++other_kind_units_; }

  // A unit of input is complete in the buffer: store it if it is of the own kind.
  void take_unit();
  // Stores the unit in the buffer as the next record (the reader checked its
  // kind). The record keeps the unit's first `unit_length` bytes, or more
  // where the decode reads beyond them (see frame_bytes_length); without an
  // argument the unit's length is pdu_length.
  void store_frame();
  void store_frame(int unit_length);
  // Sets count to 0 (the slots keep their contents); the listener hears of it
  // first, while the records are still there. The view follows: no record on
  // show, an empty chart, "#1 / 0".
  void reset();
  void append_frame_dump(int first, int last);
  void set_line_count_text(std::string text) { line_count_ = std::move(text); }

  // --- loading ----------------------------------------------------------
  // Preparation of an open command: count 0, the record view and the chart
  // emptied; the scroll position stays for the closing steps.
  void begin_open();
  // One file with the reader of `kind`, then the closing steps.
  LoadOutcome load_file(const std::string& path, InputKind kind);
  // A batch: each entry in turn becomes current_path, is shown in the status
  // line and read; a file that cannot be read ends the batch.
  BatchResult load_batch(const std::vector<BatchEntry>& entries);
  // The steps that follow every file a reader has read. Within a batch the
  // counter and the scroll range follow every file; the chart and the record
  // view follow at most once per view interval and once at the batch's end.
  void closing_steps();
  // How often a batch brings the chart and the record view up to date.
  void set_view_interval(std::chrono::milliseconds interval) { view_interval_ = interval; }
  // Whether `path` names a file of the last batch (by any of its names).
  bool is_batch_input(const std::string& path) const;
  // Every file taken up by a batch since the program started.
  const std::vector<FileId>& files_read() const { return files_read_; }

  // --- record listener --------------------------------------------------
  // Told about the records of every file read (and, by live links, of
  // frames as they come); nullptr: nobody.
  void set_record_listener(RecordListener* listener) { listener_ = listener; }
  // Tells the listener that records `first` to count came from `source`.
  void report_records(const std::string& source, int first);

  // --- live session -----------------------------------------------------
  // Starts a live session as an open command starts a load: value boxes
  // emptied, count 0; `path` (the capture file) becomes current_path and is
  // shown in the status line; the closing steps prepare the view.
  void begin_live(const std::string& path);
  // Records came in from a live stream: the counter and the scroll range
  // follow; the view moves on to the newest record when it showed the newest
  // one before, else stays; the chart is redrawn when `redraw_chart`.
  void follow_live(bool redraw_chart);

  // --- the view ---------------------------------------------------------
  int scroll_position() const { return scroll_pos_; }
  int scroll_maximum() const { return scroll_max_; }
  // The scroll bar moved to `pos` (kept within its range).
  void scroll_to(int pos);
  void show_record(int n);
  void select_channel(int i);

  const std::string& status_text() const { return status_; }
  void set_status(std::string text);
  const std::string& counter_text() const { return counter_; }
  const std::vector<std::string>& value_texts() const { return value_texts_; }
  const std::string& rx_time_text() const { return rx_text_; }
  const std::string& obc_time_text() const { return obc_text_; }
  const std::string& kind_label_text() const { return kind_text_; }
  const std::string& frame_caption() const { return frame_caption_; }
  // The channel whose option button is on, or -1.
  int checked_channel() const { return checked_; }
  // False until the first channel selection (all value boxes light grey).
  bool selection_made() const { return selection_made_; }

  // --- exports ----------------------------------------------------------
  // Write the CSV or TLM file named after current_path; the status line
  // reports the result, which is also returned (true when written).
  bool write_csv();
  bool write_tlm();
  std::string csv_text() const;
  std::string tlm_text() const;

 private:
  void set_counter();
  // Count 0, the listener told first.
  void reset_store();
  // Closing steps 3 and 4: the initial channel selected, the record shown.
  void update_view();
  // Notes the file of a batch entry as it is taken up.
  void note_input(const std::string& path);
  // Writes `text` to the file named after current_path with `extension`.
  bool write_export(std::string_view extension, std::string_view text);

  const TelemetryProfile& profile_;
  ViewSink null_sink_;
  ViewSink* sink_ = &null_sink_;
  FileSource default_files_;
  const FileSource* files_ = &default_files_;
  char decimal_ = '.';

  FrameBuffer buffer_;
  RecordStore store_;
  std::string current_path_;
  int selected_channel_ = 0;
  std::string frame_dump_;
  std::string line_count_;
  long long frames_not_stored_ = 0;
  std::vector<std::string> batch_paths_;
  std::vector<FileId> batch_files_;
  std::vector<FileId> files_read_;
  long long other_kind_units_ = 0;
  RecordListener* listener_ = nullptr;
  int decode_extent_ = 0;  // bytes the decode reads, from offset 0

  bool batch_running_ = false;
  bool view_pending_ = false;  // a file of the batch has not reached the chart and view yet
  std::chrono::milliseconds view_interval_{250};
  std::chrono::steady_clock::time_point view_updated_;

  int scroll_pos_ = 1;
  int scroll_max_ = 1;
  std::string status_;
  std::string counter_;
  std::vector<std::string> value_texts_;
  std::string rx_text_;
  std::string obc_text_;
  std::string kind_text_;
  std::string frame_caption_;
  int checked_ = -1;
  bool selection_made_ = false;
};

}  // namespace k2
