// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/path_text.h"

#include <gtest/gtest.h>

namespace k2 {
namespace {

TEST(ReadableUtf8, UtfEightStaysOtherBytesAreLatinOne) {
  struct Case {
    const char* bytes;
    const char* text;
  };
  const Case cases[] = {
      {"/data/pass.txt", "/data/pass.txt"},
      {"/data/p\xC3\xA4ss.txt", "/data/p\xC3\xA4ss.txt"},  // UTF-8 "ä" stays
      {"/data/pass\xE9.txt", "/data/pass\xC3\xA9.txt"},    // Latin-1 "é"
      {"\xFF\xC3", "\xC3\xBF\xC3\x83"},                    // a sequence cut off at the end
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                    // an overlong "/"
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},        // a surrogate
      {"\xF0\x9F\x9B\xB0 sat", "\xF0\x9F\x9B\xB0 sat"},    // four bytes
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(readable_utf8(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace k2
