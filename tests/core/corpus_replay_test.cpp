// Replays the fuzzers' seed corpus through both readers with every profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/readers.h"
#include "core/session.h"
#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

// The records each reader stores from a corpus file, by profile: OBC B,
// OBC A, COM A, COM B. A text file counts its asterisk lines after a unit of
// the profile's kind (a unit cut off by the file's end has none); a capture
// its data frames of that kind.
struct Expected {
  int text[4];
  int kiss[4];
};
const std::map<std::string, Expected> kExpected = {
    {"kiss/comb_frames.kss", {{0, 0, 0, 0}, {0, 0, 0, 15}}},
    {"kiss/escapes.kss", {{0, 0, 0, 0}, {1, 0, 0, 0}}},
    {"kiss/obcb_frames.kss", {{0, 0, 0, 0}, {11, 0, 0, 0}}},
    {"kiss/shared_fend.kss", {{0, 0, 0, 0}, {0, 0, 1, 0}}},  // the second frame is passed over
    {"kiss/timestamp_escaped.kss", {{0, 0, 0, 0}, {0, 0, 0, 1}}},
    {"kiss/unterminated.kss", {{0, 0, 0, 0}, {1, 0, 0, 0}}},  // closed by the file's end
    {"text/coma_units.txt", {{0, 0, 5, 0}, {0, 0, 0, 0}}},
    {"text/comb_units.txt", {{0, 0, 0, 6}, {0, 0, 0, 0}}},
    {"text/crlf_trailing_blank.txt", {{1, 0, 0, 0}, {0, 0, 0, 0}}},
    {"text/no_separator.txt", {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"text/nul_bytes.txt", {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"text/obcb_units.txt", {{6, 0, 0, 0}, {0, 0, 0, 0}}},
    {"text/odd_tokens.txt", {{0, 0, 0, 0}, {0, 0, 0, 0}}},
};

TEST(CorpusReplay, EveryInputThroughBothReadersAndEveryProfile) {
  const TelemetryProfile* profiles[] = {&obc::obcb_profile(), &obc::obca_profile(),
                                        &com_a::profile(), &com_b::profile()};
  int inputs = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(K2_CORPUS_DIR)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().lexically_relative(K2_CORPUS_DIR).generic_string();
    const auto expected = kExpected.find(name);
    if (expected == kExpected.end()) {
      ADD_FAILURE() << name << " has no expected record count";
      continue;
    }
    const std::string data = testing::read_file(e.path().string());
    ++inputs;
    for (std::size_t i = 0; i < std::size(profiles); ++i) {
      const TelemetryProfile& p = *profiles[i];
      Session s(p);
      parse_debug_print(s, data);
      s.closing_steps();
      EXPECT_EQ(s.store().count(), expected->second.text[i]) << name << ", " << p.program_name;
      const int after_text = s.store().count();
      parse_kiss(s, data);
      s.closing_steps();
      EXPECT_EQ(s.store().count() - after_text, expected->second.kiss[i])
          << name << ", " << p.program_name;
      (void)s.csv_text();
      (void)s.tlm_text();
    }
  }
  EXPECT_EQ(inputs, static_cast<int>(kExpected.size()));
}

}  // namespace
}  // namespace k2
