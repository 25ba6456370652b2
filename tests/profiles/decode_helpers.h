// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes one frame with a profile and returns the record view's texts.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/numtext.h"
#include "core/session.h"
#include "tests/support/frames.h"

namespace k2::testing {

struct Decoded {
  std::vector<double> values;
  std::vector<std::string> texts;
  std::string obc_time;
  int count = 0;
};

// Puts `bytes` into a fresh session's buffer as one unit and stores it if it
// is of the profile's kind; the texts are those of the record view.
inline Decoded decode_one(const TelemetryProfile& p, const Bytes& bytes) {
  Session s(p);
  for (std::size_t i = 0; i < bytes.size() && i < s.buffer().bytes.size(); ++i) {
    s.buffer().bytes[i] = bytes[i];
  }
  s.take_unit();
  s.closing_steps();
  Decoded d;
  d.count = s.store().count();
  const double* v = s.store().values(1);
  d.values.assign(v, v + p.channel_count());
  d.texts = s.value_texts();
  d.obc_time = std::string(s.store().obc_time(1));
  return d;
}

// A byte pattern at an offset.
struct Poke {
  int offset;
  Bytes bytes;
};

struct ValueCase {
  const char* name;
  std::vector<Poke> pokes;
  int channel;
  double value;  // NaN: only the text is checked
  const char* text;
};

inline Bytes with(Bytes frame, const std::vector<Poke>& pokes) {
  for (const Poke& p : pokes) {
    for (std::size_t i = 0; i < p.bytes.size(); ++i) {
      frame[static_cast<std::size_t>(p.offset) + i] = p.bytes[i];
    }
  }
  return frame;
}

// Decodes `base` with each case's bytes written into it and checks the case's
// channel: its value (unless NaN) and the record view's text.
inline void expect_values(const TelemetryProfile& p, const Bytes& base,
                          std::span<const ValueCase> cases) {
  for (const ValueCase& c : cases) {
    const Decoded d = decode_one(p, with(base, c.pokes));
    ASSERT_EQ(d.count, 1) << c.name;
    const auto i = static_cast<std::size_t>(c.channel);
    if (!std::isnan(c.value)) {
      EXPECT_DOUBLE_EQ(d.values[i], c.value) << c.name;
    }
    EXPECT_EQ(d.texts[i], c.text) << c.name;
  }
}

}  // namespace k2::testing
