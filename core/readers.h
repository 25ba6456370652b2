// SPDX-License-Identifier: GPL-3.0-or-later
// The debug-print text reader and the KISS capture reader, and the rule that
// picks one of them for a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/kiss_tap.h"
#include "core/profile.h"

namespace k2 {

class Session;

enum class LoadOutcome {
  Read,       // read, closing steps run
  ReadBlank,  // could not be opened or read: passed over as blank text, closing steps run
  Failed,     // could not be read: the batch ends here, no closing steps
};

// The reader a file's name picks: a ".kss" capture (any case) goes to the
// KISS reader where the program has one, every other file to the text reader.
InputKind input_kind_for(const TelemetryProfile& profile, std::string_view path);

// Each reads one file into the session and ends with the closing steps;
// parse_* take the file's content and run no closing steps.
LoadOutcome read_debug_print(Session& s, const std::string& path);
LoadOutcome read_kiss_capture(Session& s, const std::string& path);
void parse_debug_print(Session& s, std::string_view text);

// Streaming KISS decoder: feed the file's bytes in any pieces, then finish().
class KissReader {
 public:
  explicit KissReader(Session& s) : s_(s) {}
  void feed(std::string_view bytes);
  void finish();
  // Reports every frame cut to `tap` (nullptr: none), with its bytes.
  void set_tap(KissTap* tap) { tap_ = tap; }

 private:
  enum class State { Idle, InFrame, Outside };
  void put(std::uint8_t b);
  void put_run(const std::uint8_t* p, const std::uint8_t* q);
  void close_frame();
  void keep_raw(const std::uint8_t* p, const std::uint8_t* q);
  bool take_timestamp();
  Session& s_;
  KissTap* tap_ = nullptr;
  std::string raw_;  // the frame's bytes as they came, kept for the tap
  State state_ = State::Idle;
  bool pending_escape_ = false;
  long long raw_bytes_ = 0;
  long long unescaped_ = 0;
  std::uint8_t type_ = 0;
};
void parse_kiss(Session& s, std::string_view bytes);

}  // namespace k2
