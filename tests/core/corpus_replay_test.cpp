// Replays the fuzzers' seed corpus through both readers with every profile.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/session.h"
#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

TEST(CorpusReplay, EveryInputThroughBothReadersAndEveryProfile) {
  const TelemetryProfile* profiles[] = {&obc::obcb_profile(), &obc::obca_profile(),
                                        &com_a::profile(), &com_b::profile()};
  int inputs = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(K2_CORPUS_DIR)) {
    if (!e.is_regular_file()) continue;
    const std::string data = testing::read_file(e.path().string());
    ++inputs;
    for (const TelemetryProfile* p : profiles) {
      Session s(*p);
      parse_debug_print(s, data);
      s.closing_steps();
      parse_kiss(s, data);
      s.closing_steps();
      EXPECT_LE(s.store().count(), RecordStore::kCapacity);
      (void)s.csv_text();
      (void)s.tlm_text();
    }
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace k2
