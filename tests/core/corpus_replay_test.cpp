// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the fuzzers' seed corpus through both readers with every profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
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
// its data frames of that kind. The counts live in corpus_counts.tsv, one
// line per file: its name, then the four text counts and the four KISS
// counts; a line may end with "# why".
struct Expected {
  int text[4];
  int kiss[4];
};

std::map<std::string, Expected> read_expected(const std::string& path) {
  std::map<std::string, Expected> table;
  std::istringstream in(testing::read_file(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    Expected e{};
    fields >> name;
    for (int& n : e.text) fields >> n;
    for (int& n : e.kiss) fields >> n;
    if (fields.fail()) {
      ADD_FAILURE() << "unreadable line in " << path << ": " << line;
      continue;
    }
    table.emplace(name, e);
  }
  return table;
}

// The line corpus_counts.tsv would hold for a file, printed for a file it lacks.
std::string counts_line(const std::string& name, const Expected& e) {
  std::string line = name;
  for (int n : e.text) line += "\t" + std::to_string(n);
  for (int n : e.kiss) line += "\t" + std::to_string(n);
  return line;
}

TEST(CorpusReplay, EveryInputThroughBothReadersAndEveryProfile) {
  const TelemetryProfile* profiles[] = {&obc::obcb_profile(), &obc::obca_profile(),
                                        &com_a::profile(), &com_b::profile()};
  const std::map<std::string, Expected> kExpected = read_expected(K2_CORPUS_COUNTS);
  ASSERT_FALSE(kExpected.empty());
  int inputs = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(K2_CORPUS_DIR)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().lexically_relative(K2_CORPUS_DIR).generic_string();
    const std::string data = testing::read_file(e.path().string());
    ++inputs;
    Expected got{};
    for (std::size_t i = 0; i < std::size(profiles); ++i) {
      Session s(*profiles[i]);
      parse_debug_print(s, data);
      s.closing_steps();
      got.text[i] = s.store().count();
      parse_kiss(s, data);
      s.closing_steps();
      got.kiss[i] = s.store().count() - got.text[i];
      EXPECT_LE(s.store().count(), RecordStore::kCapacity);
      (void)s.csv_text();
      (void)s.tlm_text();
    }
    const auto expected = kExpected.find(name);
    if (expected == kExpected.end()) {
      ADD_FAILURE() << name << " has no expected record counts; measured:\n"
                    << counts_line(name, got);
      continue;
    }
    for (std::size_t i = 0; i < std::size(profiles); ++i) {
      EXPECT_EQ(got.text[i], expected->second.text[i]) << name << ", " << profiles[i]->program_name;
      EXPECT_EQ(got.kiss[i], expected->second.kiss[i]) << name << ", " << profiles[i]->program_name;
    }
  }
  EXPECT_EQ(inputs, static_cast<int>(kExpected.size()));
}

}  // namespace
}  // namespace k2
