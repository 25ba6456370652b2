// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/readers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/decode.h"
#include "core/fields.h"
#include "core/file_source.h"
#include "core/frame_buffer.h"
#include "core/kiss_timestamp.h"
#include "core/session.h"

namespace k2 {

InputKind input_kind_for(const TelemetryProfile& profile, std::string_view path) {
  // OR-ing 0x20 folds ASCII capitals to lower case, so ".KSS" and ".Kss" match as well; a name
  // shorter than four characters never matches.
  const bool kss = path.size() >= 4 && path[path.size() - 4] == '.' &&
                   (path[path.size() - 3] | 0x20) == 'k' && (path[path.size() - 2] | 0x20) == 's' &&
                   (path[path.size() - 1] | 0x20) == 's';
  // A ".kss" name in a program whose profile offers no KISS input still goes to the text reader.
  return kss && profile.offers(InputKind::Kiss) ? InputKind::Kiss : InputKind::Text;
}

// ---------------------------------------------------------------------------
// Debug-print text reader

namespace {

constexpr std::string_view kLengthKey = "pdu_length";
constexpr std::string_view kTimeKey = "byte_corr";
// A line ends a unit when it holds at least this many asterisks in a row.
constexpr std::size_t kSeparatorRun = 33;

bool has_asterisk_run(std::string_view line) {
  const char* p = line.data();
  const char* end = p + line.size();
  // Once fewer than kSeparatorRun bytes remain, no run that long can start, so the scan stops
  // there.
  while (static_cast<std::size_t>(end - p) >= kSeparatorRun) {
    const void* hit = std::memchr(p, '*', static_cast<std::size_t>(end - p));
    if (!hit) return false;
    const char* q = static_cast<const char*>(hit);
    const char* r = q;
    while (r != end && *r == '*') ++r;
    if (static_cast<std::size_t>(r - q) >= kSeparatorRun) return true;
    // A run that is too short is skipped whole, and the search goes on after it.
    p = r;
  }
  return false;
}

// The decimal number that begins at the line's 14th character. Returns false
// with `no_number` set when there is none, false alone when it does not fit a
// 16-bit number.
bool length_value(std::string_view line, std::int16_t& out) {
  // Index 13 is the line's 14th character; leading blanks and tabs are skipped, then an optional
  // sign.
  std::size_t i = 13;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    ++i;
  }
  // `start` lies after the sign, so from_chars reads the magnitude only and the sign is applied
  // afterwards.
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i, ++digits;
  if (i < line.size() && line[i] == '.') {
    ++i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i, ++digits;
  }
  // A line with no digit at all sets the length to 0 and counts as read.
  if (digits == 0) {
    out = 0;
    return true;
  }
  // An exponent is taken only when a digit follows it; otherwise the number ends before the "e"
  // ("12e" reads as 12).
  if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < line.size() && (line[j] == '+' || line[j] == '-')) ++j;
    if (j < line.size() && line[j] >= '0' && line[j] <= '9') {
      while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
      i = j;
    }
  }
  double v = 0;
  const auto res = std::from_chars(line.data() + start, line.data() + i, v);
  // from_chars reports both overflow and underflow this way; the sign of the exponent tells them
  // apart.
  if (res.ec == std::errc::result_out_of_range) {
    // Too large for a double: certainly no 16-bit number; too small: zero.
    const char* e = std::find_if(line.data() + start, line.data() + i,
                                 [](char c) { return c == 'e' || c == 'E'; });
    if (e != line.data() + i && e + 1 != line.data() + i && e[1] == '-') {
      v = 0;
    } else {
      // Returning false leaves the caller's pdu_length as it was.
      return false;
    }
  } else if (res.ec != std::errc()) {
    out = 0;
    return true;
  }
  if (negative) v = -v;
  // In the default rounding mode halves go to the even neighbour: "2.5" gives 2, and "-12.6" gives
  // -13.
  const double r = std::nearbyint(v);
  if (r < -32768.0 || r > 32767.0) return false;
  out = static_cast<std::int16_t>(r);
  return true;
}

// hex_value of token 0 with every ":" removed.
std::int64_t line_offset(std::string_view tok0) {
  // hex_digit gives a negative value for a non-hex character, so the OR is negative when any of
  // the four digits is bad and the slower general path is taken: "0010:" gives 16.
  if (tok0.size() == 5 && tok0[4] == ':') {  // the usual "0010:"
    const int a = hex_digit(tok0[0]), b = hex_digit(tok0[1]), c = hex_digit(tok0[2]),
              d = hex_digit(tok0[3]);
    if ((a | b | c | d) >= 0) return (a << 12) | (b << 8) | (c << 4) | d;
  }
  if (tok0.find(':') == std::string_view::npos) return hex_value(tok0);
  std::string cleaned;
  cleaned.reserve(tok0.size());
  for (char c : tok0) {
    if (c != ':') cleaned += c;
  }
  return hex_value(cleaned);
}

// Token 0 is the buffer offset of the line's first byte; up to 16 byte tokens follow, each
// separated by one blank, and token j goes to offset + j.
void hex_line(FrameBuffer& fb, std::string_view line) {
  const std::size_t first_blank = line.find(' ');
  const std::int64_t offset = line_offset(line.substr(0, first_blank));
  // A line without a blank has an offset but no bytes.
  if (first_blank == std::string_view::npos) return;
  const std::size_t n = line.size();
  std::size_t pos = first_blank + 1;
  for (int j = 0; j < 16; ++j) {
    std::int32_t v;
    std::size_t next;  // where the token after this one starts, or npos
    int hi = -1, lo = -1;
    // Fast path: exactly two hex digits followed by a blank or by the end of the line.
    if (pos + 2 <= n && (hi = hex_digit(line[pos])) >= 0 && (lo = hex_digit(line[pos + 1])) >= 0 &&
        (pos + 2 == n || line[pos + 2] == ' ')) {
      v = hi * 16 + lo;  // the usual two-digit byte token
      next = pos + 2 == n ? std::string_view::npos : pos + 3;
    } else {
      const std::size_t blank = line.find(' ', pos);
      v = hex_value(
          line.substr(pos, blank == std::string_view::npos ? std::string_view::npos : blank - pos));
      next = blank == std::string_view::npos ? std::string_view::npos : blank + 1;
    }
    const std::int64_t at = offset + j;
    // Values outside 0..255 and positions outside the buffer are dropped, but j still advances, so
    // later bytes keep their places: "0010: 01 02" stores 1 at index 16 and 2 at index 17.
    if (v >= 0 && v <= 255 && at >= 0 && at < FrameBuffer::kSize) {
      fb.bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v);
    }
    if (next == std::string_view::npos) return;  // no token j + 2
    pos = next;
  }
}

// Finds where a keyword occurs next. Searching the whole text once is much
// cheaper than searching every line for it.
class KeywordCursor {
 public:
  // Lines are asked about in increasing order, so one forward search serves every line up to the
  // hit.
  KeywordCursor(std::string_view text, std::string_view key) : text_(text), key_(key) {}
  // True when the keyword occurs inside [begin, end).
  bool within(std::size_t begin, std::size_t end) {
    // A new search is needed only on the first call or once the cached hit lies before the line;
    // npos is kept, because no later line can hold the key.
    if (!searched_ || (next_ != std::string_view::npos && next_ < begin)) {
      next_ = text_.find(key_, begin);
      searched_ = true;
    }
    // The key must end inside the line; a hit in a later line stays cached for that line.
    return next_ != std::string_view::npos && next_ + key_.size() <= end;
  }

 private:
  std::string_view text_;
  std::string_view key_;
  std::size_t next_ = 0;
  bool searched_ = false;
};

}  // namespace

void parse_debug_print(Session& s, std::string_view text) {
  // Empty text still sets the counter text, with -1 as the highest line number.
  if (text.empty()) {
    s.set_line_count_text("0 | -1");
    return;
  }
  long long line_feeds = 0;

  FrameBuffer& fb = s.buffer();
  const std::string_view suffix = s.profile().rx_time_suffix;
  KeywordCursor length_key(text, kLengthKey);
  KeywordCursor time_key(text, kTimeKey);
  KeywordCursor asterisk(text, "*");
  std::size_t pos = 0;
  for (;;) {
    // Lines are split at '\n' only; a '\r' before it stays at the end of the line.
    const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
    const std::size_t end =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
    const std::string_view line = text.substr(pos, end - pos);

    if (length_key.within(pos, end)) {
      std::int16_t v;
      // A line that gives no 16-bit length leaves the previous pdu_length in place.
      if (length_value(line, v)) fb.pdu_length = v;
    }
    if (time_key.within(pos, end)) {
      // The line holds the 9-character keyword, so substr(5) cannot throw; a short line just gives
      // fewer than 8 characters. The time waits in the buffer for the next unit.
      std::string t(line.substr(5, 8));
      t += suffix;
      fb.pending_rx_time = std::move(t);
    }
    // Hex dump lines begin with "00".
    if (line.size() >= 2 && line[0] == '0' && line[1] == '0') hex_line(fb, line);
    // The size test and the cursor are cheap and rule out most lines before the full scan for the
    // run.
    if (line.size() >= kSeparatorRun && asterisk.within(pos, end) && has_asterisk_run(line)) {
      // The dump shows the buffer as it stands before take_unit runs.
      if (s.profile().text_frame_dump) s.append_frame_dump(0, fb.pdu_length - 1);
      s.take_unit();
    }

    if (!nl) break;
    // Counts '\n' characters: "a\nb" ends as "3 | 1".
    ++line_feeds;
    pos = end + 1;
  }
  // The text's length and its highest line number, counted from 0.
  s.set_line_count_text(std::to_string(text.size()) + " | " + std::to_string(line_feeds));
}

LoadOutcome read_debug_print(Session& s, const std::string& path) {
  const FileSource& files = s.file_source();
  const auto size = files.size(path);
  // A file whose size is unknown ends the batch, without closing steps.
  if (!size) return LoadOutcome::Failed;
  LoadOutcome outcome = LoadOutcome::Read;
  std::optional<std::string> text = files.read_all(path, *size);
  if (!text) {
    if (s.profile().unreadable_text == UnreadableText::EndBatch) return LoadOutcome::Failed;
    // If a blank text of the file's size cannot be allocated, an empty text stands in for it,
    // which sets the counter to "0 | -1".
    try {
      text.emplace(static_cast<std::size_t>(*size), ' ');
    } catch (const std::exception&) {
      text.emplace();
    }
    outcome = LoadOutcome::ReadBlank;
  }
  parse_debug_print(s, *text);
  s.closing_steps();
  return outcome;
}

// ---------------------------------------------------------------------------
// KISS capture reader

namespace {
// The KISS framing bytes: frame end, frame escape, and the two transposed codes that follow an
// escape.
constexpr std::uint8_t kFend = 0xC0;
constexpr std::uint8_t kFesc = 0xDB;
constexpr std::uint8_t kTfend = 0xDC;
constexpr std::uint8_t kTfesc = 0xDD;
}  // namespace

void KissReader::put(std::uint8_t b) {
  // The first unescaped byte of a frame is the KISS type byte; it is kept in type_, not in the
  // buffer.
  if (unescaped_ == 0) {
    type_ = b;
  } else if (unescaped_ <= FrameBuffer::kSize) {
    s_.buffer().bytes[static_cast<std::size_t>(unescaped_ - 1)] = b;
  }
  ++unescaped_;
}

void KissReader::put_run(const std::uint8_t* p, const std::uint8_t* q) {
  // raw_bytes_ counts bytes as they came, so an escape pair counts as two.
  raw_bytes_ += q - p;
  if (unescaped_ == 0 && p != q) {
    type_ = *p++;
    ++unescaped_;
  }
  const long long n = q - p;
  if (unescaped_ <= FrameBuffer::kSize) {
    // The space left in the buffer: with unescaped_ = 1, the whole buffer.
    const long long room = FrameBuffer::kSize - (unescaped_ - 1);
    const long long take = n < room ? n : room;
    std::memcpy(s_.buffer().bytes.data() + (unescaped_ - 1), p, static_cast<std::size_t>(take));
  }
  unescaped_ += n;
}

void KissReader::close_frame() {
  state_ = State::Idle;
  // Two FENDs in a row close an empty frame, which yields nothing.
  if (raw_bytes_ == 0) return;  // two FENDs in a row
  // An escape byte at the very end of a frame is kept as a literal FESC.
  if (pending_escape_) put(kFesc);
  pending_escape_ = false;
  FrameBuffer& fb = s_.buffer();
  // The length counts the type byte and every data byte, including those past the buffer, clamped
  // to 32767.
  fb.pdu_length = static_cast<std::int16_t>(unescaped_ > 32767 ? 32767 : unescaped_);
  // A timestamp frame is known by its type and one of two exact lengths; it sets the time of the
  // frames after it and is never stored.
  if (type_ == kTimestampType &&
      (unescaped_ == kTextTimestampLength || unescaped_ == kCountTimestampLength)) {
    const bool timed = take_timestamp();
    if (tap_) {
      tap_->frame_cut(raw_, timed ? KissFrameKind::Timestamp : KissFrameKind::TimestampWithoutTime);
    }
    return;
  }
  if (tap_) tap_->frame_cut(raw_, KissFrameKind::Data);
  if (is_own_kind(s_.profile(), fb)) {
    // pdu_length includes the type byte, which is not in the buffer, so the last data byte sits at
    // pdu_length - 2.
    if (s_.profile().kiss_frame_dump) s_.append_frame_dump(0, fb.pdu_length - 2);
    s_.store_frame(fb.pdu_length - 1);  // the data, without the type byte
  } else {
    s_.count_other_kind();
  }
}

// A timestamp frame is in the buffer: the time of the frames after it. A
// count past the year 9999 makes no time and leaves the time as it was.
bool KissReader::take_timestamp() {
  FrameBuffer& fb = s_.buffer();
  if (unescaped_ == kTextTimestampLength) {
    // The text form is copied from the buffer as it stands, kRxTimeLength characters.
    fb.pending_rx_time.assign(reinterpret_cast<const char*>(fb.bytes.data()), kRxTimeLength);
    return true;
  }
  // The count form is read big-endian from the start of the buffer; when utc_time_text gives no
  // text, the pending time is left as it was.
  std::optional<std::string> time = utc_time_text(big_endian_u64(fb.bytes.data()));
  if (!time) return false;
  fb.pending_rx_time = std::move(*time);
  return true;
}

void KissReader::keep_raw(const std::uint8_t* p, const std::uint8_t* q) {
  // Bytes are kept only while a tap is set, and only up to kRawLimit; longer frames reach the tap
  // cut off.
  if (!tap_ || raw_.size() >= KissTap::kRawLimit) return;
  const std::size_t n = std::min(static_cast<std::size_t>(q - p), KissTap::kRawLimit - raw_.size());
  raw_.append(reinterpret_cast<const char*>(p), n);
}

void KissReader::feed(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p != end) {
    switch (state_) {
      case State::Idle:
        // In Idle only a FEND as the very next byte opens a frame; any other byte switches to
        // Outside.
        if (*p++ == kFend) {
          state_ = State::InFrame;
          // Each frame starts from a clean count and escape state.
          raw_.clear();
          raw_bytes_ = 0;
          unescaped_ = 0;
          pending_escape_ = false;
        } else {
          state_ = State::Outside;
        }
        break;
      case State::Outside: {
        const void* hit = std::memchr(p, kFend, static_cast<std::size_t>(end - p));
        // With no FEND in this piece the state stays Outside, and the next feed() goes on
        // searching.
        if (!hit) return;
        p = static_cast<const std::uint8_t*>(hit) + 1;
        state_ = State::Idle;
        break;
      }
      case State::InFrame: {
        // Set again on each call, so a frame split over pieces is kept piece by piece.
        const std::uint8_t* kept = p;  // bytes of the frame from here on go to raw_
        while (p != end) {
          // A run of plain bytes is cut at the first FEND, or at the first FESC before that FEND.
          if (!pending_escape_ && *p != kFend && *p != kFesc) {
            // A run of plain bytes goes to the buffer in one piece.
            const auto* fend = static_cast<const std::uint8_t*>(
                std::memchr(p, kFend, static_cast<std::size_t>(end - p)));
            if (!fend) fend = end;
            const auto* fesc = static_cast<const std::uint8_t*>(
                std::memchr(p, kFesc, static_cast<std::size_t>(fend - p)));
            const std::uint8_t* q = fesc ? fesc : fend;
            put_run(p, q);
            p = q;
            continue;
          }
          const std::uint8_t b = *p++;
          if (b == kFend) {
            // The raw bytes the tap gets exclude the closing FEND; the break leaves the inner loop
            // with state_ already Idle.
            keep_raw(kept, p - 1);
            close_frame();
            break;
          }
          // Counting the escape byte as well makes a frame of FEND FESC FEND non-empty, so
          // close_frame keeps its lone FESC.
          ++raw_bytes_;
          if (pending_escape_) {
            pending_escape_ = false;
            if (b == kTfend) {
              put(kFend);
              continue;
            }
            if (b == kTfesc) {
              put(kFesc);
              continue;
            }
            // An escape followed by anything else stores a literal FESC, then b is handled as a
            // byte of its own, which may start a new escape: FESC 0x41 gives 0xDB 0x41.
            put(kFesc);  // passes unchanged; b is looked at on its own
          }
          if (b == kFesc) {
            pending_escape_ = true;
          } else {
            put(b);
          }
        }
        if (state_ == State::InFrame) keep_raw(kept, p);  // the piece ends inside the frame
        break;
      }
    }
  }
}

void KissReader::finish() {
  // A frame still open at the end of the input is closed as if a FEND followed.
  if (state_ == State::InFrame) close_frame();
  state_ = State::Idle;
}

void parse_kiss(Session& s, std::string_view bytes) {
  // No tap is set and no closing steps run.
  KissReader r(s);
  r.feed(bytes);
  r.finish();
}

LoadOutcome read_kiss_capture(Session& s, const std::string& path) {
  KissReader r(s);
  if (!s.file_source().stream(path, [&](std::string_view chunk) { r.feed(chunk); })) {
    // Frames fed before the stream failed have already been stored; finish() and the closing steps
    // are skipped.
    return LoadOutcome::Failed;
  }
  r.finish();
  s.closing_steps();
  return LoadOutcome::Read;
}

}  // namespace k2
