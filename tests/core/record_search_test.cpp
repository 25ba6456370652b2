// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/com_a/com_a_profile.h"
#include "profiles/obc/obc_profiles.h"

namespace k2 {
namespace {

// A store whose records have these RX times, in order.
RecordStore store_with(const TelemetryProfile& p, const std::vector<std::string>& times) {
  RecordStore store(p.channel_count(), 100);
  // append returns the new record's number; an empty time leaves that record without an RX time,
  // so searches by time pass over it.
  for (const std::string& t : times) store.set_rx_time(store.append(), t);
  return store;
}

struct FindCase {
  std::string_view answer;
  int record;
};

TEST(FindRecord, NumbersAndTimes) {
  const TelemetryProfile& p = com_a::profile();
  const RecordStore store = store_with(
      p, {"10:14:02 UTC", "10:14:12 UTC", "10:14:22 UTC", "", "10:14:42 UTC", "10:14:42 UTC"});
  // Numbers are trimmed of spaces and a leading '#', then clamped into 1..count, so 0 gives 1 and
  // 99 gives 6. A time picks the record with the nearest RX time, the earlier one on a tie:
  // 10:14:17 is 5 s from both record 2 and record 3, so it gives 2. Zero means the text was
  // refused.
  const FindCase cases[] = {
      {"3", 3},
      {" #5 ", 5},
      {"0", 1},
      {"99", 6},
      {"123456789012", 6},
      {"10:14:12", 2},
      {"10:14:16", 2},
      {"10:14:17", 2} /* equally near: the first */,
      {"10:14:18", 3},
      {"10:14:40", 5},
      {"10:14", 1},
      {"9:00", 1},
      {"23:00:00", 1},
      {"10:14:42", 5},
      {"", 0},
      {"abc", 0},
      {"10:61", 0},
      {"10:14:02:01", 0},
      {"-3", 0},
      {"24:00:00", 0},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(find_record(p, store, c.answer), c.record) << '"' << c.answer << '"';
  }
}

TEST(FindRecord, TimeOfDayOfDatedTimesAndOverMidnight) {
  const TelemetryProfile& p = com_a::profile();
  // Only the time of day counts, and distances wrap past midnight.
  const RecordStore store =
      store_with(p, {"2016-09-21 23:59:30", "2016-09-22 00:00:20", "2016-09-22 00:01:00"});
  EXPECT_EQ(find_record(p, store, "23:59:56"), 2);  // 26 s after record 1, 24 s before record 2
  EXPECT_EQ(find_record(p, store, "23:59:54"), 1);
  // 30 s after record 2 and 10 s before record 3.
  EXPECT_EQ(find_record(p, store, "0:00:50"), 3);
}

TEST(FindRecord, ObcTimeWhereTheRecordHasNoRxTime) {
  const TelemetryProfile& p = obc::obcb_profile();
  RecordStore store(p.channel_count(), 10);
  store.set_obc_time(store.append(), "2016/09/21 10:00:00");
  store.set_obc_time(store.append(), "2016/09/21 11:00:00");
  // With no RX time the OBC time is used: 10:50 is 10 min from record 2 and 50 min from record 1.
  EXPECT_EQ(find_record(p, store, "10:50"), 2);
}

TEST(FindRecord, NothingToFind) {
  const TelemetryProfile& p = com_a::profile();
  EXPECT_EQ(find_record(p, store_with(p, {}), "1"), 0);
  // A store with no readable times finds nothing by time, yet a number still picks its record.
  EXPECT_EQ(find_record(p, store_with(p, {"", "pass"}), "10:00"), 0);
  EXPECT_EQ(find_record(p, store_with(p, {"", "pass"}), "2"), 2);
}

}  // namespace
}  // namespace k2
