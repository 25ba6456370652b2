// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/decode.h"
#include "core/exports.h"
#include "core/file_names.h"
#include "core/numtext.h"

namespace k2 {

namespace {
// The frame dump is never shown; it keeps the most recent lines only, so a
// long or hostile input cannot make it grow without bound.
constexpr std::size_t kFrameDumpLimit = 8u << 20;
}  // namespace

// For example, 3 and 100 give "3 frames not stored: the store holds 100 records".
std::string frames_not_stored_text(long long frames, int capacity) {
  return std::to_string(frames) + " frames not stored: the store holds " +
         std::to_string(capacity) + " records";
}

std::string no_frames_text(std::string_view path, std::string_view record_kind) {
  std::string text(path);
  text += ": no ";
  text += record_kind;
  text += " frames found";
  return text;
}

// profile_ is a reference, so the profile must outlive the Session; decode_extent_ is the byte
// extent the decode reads on its own, with a unit length of 0.
Session::Session(const TelemetryProfile& profile, int capacity)
    : profile_(profile),
      store_(profile.channel_count(), capacity),
      decode_extent_(frame_bytes_length(profile, 0)),
      value_texts_(static_cast<std::size_t>(profile.channel_count())) {}

int frame_bytes_length(const TelemetryProfile& profile, int unit_length) {
  // The extent only grows: a unit of 10 bytes with a 4-byte channel at offset 12 gives 16.
  int extent = unit_length;
  for (const ChannelDef& ch : profile.channels) {
    static constexpr int kWidth[] = {0, 1, 2, 2, 4, 4};  // by Extract
    // A width of 0 adds nothing to the extent.
    const int width = kWidth[static_cast<int>(ch.extract)];
    if (width > 0) extent = std::max(extent, ch.offset + width);
  }
  if (profile.shows_obc_time) extent = std::max(extent, profile.obc_time_offset + 6);
  return std::clamp(extent, 0, FrameBuffer::kSize);
}

void Session::store_frame() {
  store_frame(buffer_.pdu_length);
}

void Session::store_frame(int unit_length) {
  const int n = store_.append();
  // append gives 0 when the store is full; the frame is only counted.
  if (n == 0) {
    ++frames_not_stored_;
    return;
  }
  store_.set_rx_time(n, buffer_.pending_rx_time);
  // Equal to frame_bytes_length(profile_, unit_length), since decode_extent_ already holds the
  // profile's part of it.
  const int length = std::clamp(std::max(unit_length, decode_extent_), 0, FrameBuffer::kSize);
  store_.set_frame_bytes(n, std::span(buffer_.bytes.data(), static_cast<std::size_t>(length)));
  decode(profile_, buffer_, store_, n);
}

void Session::report_records(const std::string& source, int first) {
  // A load that stored nothing has first = count + 1 and reports nothing.
  if (listener_ && first >= 1 && first <= store_.count()) {
    listener_->records_added(*this, source, first, store_.count());
  }
}

void Session::take_unit() {
  if (is_own_kind(profile_, buffer_)) {
    store_frame();
  } else {
    count_other_kind();
  }
}

namespace {
// "HH " for every byte value, padded to four characters for whole-word copies.
constexpr std::array<std::array<char, 4>, 256> kHexBlank = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 4>, 256> t{};
  for (int b = 0; b < 256; ++b)
    t[static_cast<std::size_t>(b)] = {kDigits[b >> 4], kDigits[b & 15], ' ', ' '};
  return t;
}();
}  // namespace

void Session::append_frame_dump(int first, int last) {
  // The index is clamped to the buffer, so no byte beyond FrameBuffer::kSize is read.
  last = std::min(last, FrameBuffer::kSize - 1);
  // Past the limit, the older half is dropped up to the next line end, so no line is kept cut in
  // two; without any line end the whole dump goes.
  if (frame_dump_.size() > kFrameDumpLimit) {
    std::size_t cut = frame_dump_.find('\n', frame_dump_.size() / 2);
    cut = cut == std::string::npos ? frame_dump_.size() : cut + 1;
    frame_dump_.erase(0, cut);
  }
  first = std::max(first, 0);
  // Two bytes add 3 * 2 + 2 = 8 characters; an empty range adds only the line end.
  const std::size_t n = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
  const std::size_t at = frame_dump_.size();
  frame_dump_.resize(at + 3 * n + 2);
  char* p = frame_dump_.data() + at;
  // Each byte writes four characters and moves on by three; the line end
  // written last covers the spare one.
  for (int i = first; i <= last; ++i, p += 3) {
    std::memcpy(p, kHexBlank[buffer_.bytes[static_cast<std::size_t>(i)]].data(), 4);
  }
  p[0] = '\r';
  p[1] = '\n';
}

void Session::set_status(std::string text) {
  status_ = std::move(text);
  // sink_ is never null, since set_sink puts null_sink_ in place of nullptr.
  sink_->status_changed();
}

void Session::set_counter() {
  // Gives texts such as "#3 / 120".
  counter_.assign(1, '#');
  counter_ += std::to_string(scroll_pos_);
  counter_ += " / ";
  counter_ += std::to_string(store_.count());
  sink_->counter_changed();
}

void Session::begin_open() {
  // The position stays until the closing steps bring it within the new count.
  reset_store();
  show_record(scroll_pos_);
  sink_->chart_changed(selected_channel_);
}

void Session::reset_store() {
  // The listener is told before the count goes to 0, while it can still read the records.
  if (listener_) listener_->store_reset(*this);
  store_.reset();
}

void Session::reset() {
  reset_store();
  scroll_max_ = 1;
  scroll_pos_ = 1;
  sink_->scroll_range_changed();
  set_counter();
  show_record(scroll_pos_);
  sink_->chart_changed(selected_channel_);
}

LoadOutcome Session::load_file(const std::string& path, InputKind kind) {
  // Taken before reading, so only the records this file adds are reported.
  const int first = store_.count() + 1;
  const LoadOutcome outcome =
      kind == InputKind::Kiss ? read_kiss_capture(*this, path) : read_debug_print(*this, path);
  if (outcome != LoadOutcome::Failed) report_records(path, first);
  return outcome;
}

void Session::note_input(const std::string& path) {
  const std::optional<FileId> id = file_id(path);
  if (!id) return;
  // batch_files_ gets every entry, files_read_ each file once; a name that resolves to no file is
  // not noted.
  batch_files_.push_back(*id);
  if (std::find(files_read_.begin(), files_read_.end(), *id) == files_read_.end()) {
    files_read_.push_back(*id);
  }
}

bool Session::is_batch_input(const std::string& path) const {
  const std::optional<FileId> id = file_id(path);
  if (!id) return false;  // no such file: nothing would be replaced
  if (std::find(batch_files_.begin(), batch_files_.end(), *id) != batch_files_.end()) return true;
  // The entries after a file that ended the batch, as their names stand now.
  return std::any_of(batch_paths_.begin(), batch_paths_.end(),
                     [&](const std::string& p) { return file_id(p) == id; });
}

BatchResult Session::load_batch(const std::vector<BatchEntry>& entries) {
  BatchResult result;
  const long long not_stored_before = frames_not_stored_;
  batch_running_ = true;
  view_pending_ = false;
  view_updated_ = std::chrono::steady_clock::now();
  batch_paths_.clear();
  batch_files_.clear();
  for (const BatchEntry& e : entries) batch_paths_.push_back(e.path);
  for (const BatchEntry& e : entries) {
    current_path_ = e.path;
    note_input(e.path);
    set_status(e.path);
    // The window gets its chance before each file, so a stop request ends the batch before that
    // file is read.
    if (!sink_->process_events()) {
      result.completed = false;
      result.stopped = true;
      break;
    }
    const LoadOutcome outcome = load_file(e.path, e.kind);
    if (outcome == LoadOutcome::Failed) {
      result.completed = false;
      result.failed_path = e.path;
      set_status(e.path + " could not be read");
      break;
    }
    // A blank file does not end the batch; it is listed and the next entry is read.
    if (outcome == LoadOutcome::ReadBlank) {
      result.blank_files.push_back(e.path);
      set_status(e.path + " could not be read");
    }
  }
  batch_running_ = false;
  // A file whose view update was put off by closing_steps is brought to the chart and view here.
  if (view_pending_) update_view();
  result.frames_not_stored = frames_not_stored_ - not_stored_before;
  const bool clean = result.completed && result.blank_files.empty();
  // The store-full and no-frames reports appear only after a batch without failures or blank
  // files; the no-frames text comes last and so wins.
  if (result.frames_not_stored > 0 && clean) {
    set_status(frames_not_stored_text(result.frames_not_stored, store_.capacity()));
  }
  if (store_.count() == 0 && clean && !entries.empty()) {
    set_status(no_frames_text(current_path_, profile_.record_kind_label));
  }
  return result;
}

void Session::closing_steps() {
  set_counter();
  // An empty store still gives a range of 1 to 1 and a position of 1.
  scroll_max_ = std::max(1, store_.count());
  if (scroll_pos_ > scroll_max_) scroll_pos_ = scroll_max_;
  if (scroll_pos_ < 1) scroll_pos_ = 1;
  sink_->scroll_range_changed();
  if (batch_running_ && std::chrono::steady_clock::now() - view_updated_ < view_interval_) {
    // Redrawing the chart after every file of a long batch would cost far
    // more than reading the files; the counter moves on regardless.
    view_pending_ = true;
    set_counter();
    return;
  }
  update_view();
}

void Session::update_view() {
  select_channel(profile_.initial_channel);
  set_counter();
  show_record(scroll_pos_);
  view_pending_ = false;
  view_updated_ = std::chrono::steady_clock::now();
}

void Session::begin_live(const std::string& path) {
  begin_open();
  current_path_ = path;
  set_status(path);
  closing_steps();
}

void Session::follow_live(bool redraw_chart) {
  // Judged before the maximum grows: at position 50 of 50 with a count now 53, the view moves to
  // 53; at position 20 it stays.
  const bool at_newest = scroll_pos_ >= scroll_max_;
  scroll_max_ = std::max(1, store_.count());
  scroll_pos_ = std::clamp(at_newest ? scroll_max_ : scroll_pos_, 1, scroll_max_);
  sink_->scroll_range_changed();
  set_counter();
  if (at_newest) show_record(scroll_pos_);
  if (redraw_chart) sink_->chart_changed(selected_channel_);
}

void Session::scroll_to(int pos) {
  // The sink hears of the scroll position only when it changed, but the counter and record view
  // are refreshed every time.
  pos = std::clamp(pos, 1, scroll_max_);
  const bool moved = pos != scroll_pos_;
  scroll_pos_ = pos;
  if (moved) sink_->scroll_range_changed();
  set_counter();
  show_record(scroll_pos_);
}

void Session::show_record(int n) {
  // Numbers past the store's capacity are ignored; count 0 empties the view.
  if (n < 1 || n > store_.capacity()) return;
  if (store_.count() == 0) {
    // No record: nothing of an earlier load stays on show.
    for (std::string& t : value_texts_) t.clear();
    rx_text_.clear();
    obc_text_.clear();
    kind_text_.clear();
    sink_->value_texts_changed();
    return;
  }
  const double* v = store_.values(n);
  const int count = profile_.channel_count();
  for (int i = 0; i < count; ++i) {
    value_texts_[static_cast<std::size_t>(i)] =
        display_text(profile_.channels[static_cast<std::size_t>(i)].display, v[i], decimal_);
  }
  rx_text_ = std::string(store_.rx_time(n));
  if (profile_.shows_obc_time) obc_text_ = std::string(store_.obc_time(n));
  kind_text_ = std::string(profile_.record_kind_label);
  sink_->value_texts_changed();
}

void Session::select_channel(int i) {
  if (i < 0 || i >= profile_.channel_count()) return;
  selected_channel_ = i;
  const ChannelDef& ch = profile_.channels[static_cast<std::size_t>(i)];
  // A caption "Temp" with unit "C" gives "Temp (C)".
  frame_caption_ = std::string(ch.caption);
  if (!ch.unit.empty()) {
    frame_caption_ += " (";
    frame_caption_ += ch.unit;
    frame_caption_ += ")";
  }
  // Selecting a channel also turns its option button on, which checked_ and the exports use.
  checked_ = i;
  selection_made_ = true;
  sink_->selection_changed();
  sink_->chart_changed(i);
}

std::string Session::csv_text() const {
  return k2::csv_text(profile_, store_, checked_, decimal_);
}

std::string Session::tlm_text() const {
  // With records, the listing uses the value texts of the record on show.
  if (store_.count() > 0) return k2::tlm_text(profile_, value_texts_, checked_);
  // Without a record the listing holds what an empty slot shows: zeros.
  std::vector<std::string> zeros;
  zeros.reserve(profile_.channels.size());
  for (const ChannelDef& ch : profile_.channels) {
    zeros.push_back(display_text(ch.display, 0.0, decimal_));
  }
  return k2::tlm_text(profile_, zeros, checked_);
}

bool Session::write_csv() {
  return write_export(".csv", csv_text());
}

bool Session::write_tlm() {
  return write_export(".tlm", tlm_text());
}

bool Session::write_export(std::string_view extension, std::string_view text) {
  if (current_path_.empty()) {
    set_status(std::string(kNoInputFileText));
    return false;
  }
  const std::string name = output_name(current_path_, extension);
  // An export whose name is a file of the last batch is refused, so no input is overwritten.
  if (is_batch_input(name)) {
    set_status(name + " could not be written: it is an input file");
    return false;
  }
  const bool ok = write_file_replacing(name, text);
  set_status(name + (ok ? " has been written" : " could not be written"));
  return ok;
}

}  // namespace k2
