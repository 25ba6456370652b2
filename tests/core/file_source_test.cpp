// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_source.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/session.h"
#include "profiles/com_b/com_b_profile.h"
#include "tests/support/frames.h"

namespace k2 {
namespace {

using testing::Bytes;
using testing::frame;
using testing::kiss_frame;

// A stream that hands out `data` a few bytes at a time and then, where
// `fails` is set, fails as a disk or a network folder does instead of ending.
struct FaultyStream {
  std::string data;
  bool fails = true;
  std::size_t at = 0;

  static ssize_t read(void* cookie, char* buf, std::size_t n) {
    auto* s = static_cast<FaultyStream*>(cookie);
    if (s->at == s->data.size()) {
      if (!s->fails) return 0;
      errno = EIO;
      return -1;
    }
    const std::size_t k = std::min({n, s->data.size() - s->at, std::size_t{4096}});
    s->data.copy(buf, k, s->at);
    s->at += k;
    return static_cast<ssize_t>(k);
  }
  std::FILE* open() {
    return fopencookie(this, "r",
                       cookie_io_functions_t{&FaultyStream::read, nullptr, nullptr, nullptr});
  }
};

std::string bytes_of(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31);
  return s;
}

// Everything before a failure is handed on, and the failure is told apart
// from the end of the stream.
TEST(ReadStream, FailureIsNotTheEnd) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{5000}, std::size_t{600000}}) {
    for (const bool fails : {false, true}) {
      FaultyStream source{bytes_of(size), fails};
      std::FILE* f = source.open();
      ASSERT_NE(f, nullptr);
      std::string got;
      const bool ok = read_stream(f, [&](std::string_view piece) { got += piece; });
      std::fclose(f);
      EXPECT_EQ(ok, !fails) << size;
      EXPECT_EQ(got, source.data) << size;
    }
  }
}

// A capture whose reading fails after two frames: the batch ends there as at
// a file that cannot be opened, with the two records kept.
TEST(ReadStream, CaptureFailingInTheMiddleEndsTheBatch) {
  struct FailingCaptures : FileSource {
    bool stream(const std::string&,
                const std::function<void(std::string_view)>& chunk) const override {
      const Bytes a = frame(0x13, 0xA1, 61);
      FaultyStream source{kiss_frame(a) + kiss_frame(a) + std::string(9000, 'x')};
      std::FILE* f = source.open();
      const bool ok = read_stream(f, chunk);
      std::fclose(f);
      return ok;
    }
  } files;
  Session s(com_b::profile());
  s.set_file_source(&files);
  const BatchResult r = s.load_batch({{"a.kss", InputKind::Kiss}, {"b.kss", InputKind::Kiss}});
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.failed_path, "a.kss");
  EXPECT_EQ(s.status_text(), "a.kss could not be read");
  EXPECT_EQ(s.store().count(), 2);
  EXPECT_EQ(s.counter_text(), "");  // no closing steps
}

}  // namespace
}  // namespace k2
