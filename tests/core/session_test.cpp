// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/frames.h"
#include "tests/support/reference_fields.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

using testing::Bytes;
using testing::counted_units;
using testing::FifoWatch;
using testing::frame;
using testing::kiss_frame;
using testing::obcb_units;
using testing::TempDir;
using testing::text_unit;

const TelemetryProfile& obcb() {
  return obc::obcb_profile();
}

// Records what the window would be told.
struct RecordingSink : ViewSink {
  // Each notification in arrival order, so tests can check both which calls came and their order.
  std::vector<std::string> events;
  void status_changed() override { events.push_back("status"); }
  void chart_changed(int ch) override { events.push_back("chart " + std::to_string(ch)); }
  // Logged like the other calls; returning false asks a running batch to stop.
  bool process_events() override {
    events.push_back("events");
    return !stop;
  }
  bool stop = false;
};

// Before any load the view shows nothing. Counter and status are empty, the scroll range is 1 of
// 1, and no channel is checked (-1), although channel 0 is the selected one.
TEST(Session, StartState) {
  Session s(obcb());
  EXPECT_EQ(s.store().count(), 0);
  EXPECT_EQ(s.scroll_position(), 1);
  EXPECT_EQ(s.scroll_maximum(), 1);
  EXPECT_EQ(s.counter_text(), "");
  EXPECT_EQ(s.status_text(), "");
  EXPECT_EQ(s.frame_caption(), "");
  EXPECT_EQ(s.checked_channel(), -1);
  EXPECT_FALSE(s.selection_made());
  EXPECT_EQ(s.selected_channel(), 0);
  for (const std::string& t : s.value_texts()) EXPECT_EQ(t, "");
  EXPECT_EQ(s.store().rx_time(1), "");
  // A slot that was never written reads as zero, here record 10000, channel 61.
  EXPECT_EQ(s.store().value(10000, 61), 0.0);
}

TEST(Session, ClosingStepsSelectTheInitialChannelAndShowTheRecord) {
  TempDir dir;
  Session s(obcb());
  RecordingSink sink;
  s.set_sink(&sink);
  s.begin_open();
  // obcb_units(3, 10) gives three OBC B units whose channel 0 counts up from 10, so record 1 shows
  // "10".
  const BatchResult r = s.load_batch({{dir.write("a.txt", obcb_units(3, 10)), InputKind::Text}});
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(s.store().count(), 3);
  EXPECT_EQ(s.counter_text(), "#1 / 3");
  EXPECT_EQ(s.scroll_maximum(), 3);
  // The closing steps select and check channel 15 for this profile and caption the frame with that
  // channel's name.
  EXPECT_EQ(s.selected_channel(), 15);
  EXPECT_EQ(s.checked_channel(), 15);
  EXPECT_EQ(s.frame_caption(), "COM A HAM DC Offs (KHz)");
  EXPECT_EQ(s.value_texts()[0], "10");
  EXPECT_EQ(s.value_texts()[15], "-0.15");
  EXPECT_EQ(s.kind_label_text(), "OBC B Realtime");
  EXPECT_EQ(s.rx_time_text(), "10:00:00");
  EXPECT_EQ(s.obc_time_text(), "2000/00/00 00:00:00");
  EXPECT_EQ(s.status_text(), dir.file("a.txt"));
  // The path is shown, then events are processed, then the chart is drawn.
  // The open command empties the chart first.
  const std::vector<std::string> expect = {"chart 0", "status", "events", "chart 15"};
  EXPECT_EQ(sink.events, expect);
}

TEST(Session, WindowCanStopABatchBetweenFiles) {
  TempDir dir;
  Session s(obcb());
  RecordingSink sink;
  s.set_sink(&sink);
  sink.stop = true;
  // With stop already set, the batch ends before any record is kept: it is stopped, not completed.
  const BatchResult r = s.load_batch({{dir.write("a.txt", obcb_units(2)), InputKind::Text}});
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(s.store().count(), 0);
}

TEST(Session, ScrollChange) {
  Session s(obcb());
  parse_debug_print(s, obcb_units(5, 20));
  // Closing steps set the range 1..5. scroll_to clamps into it, so 99 gives 5 and 0 gives 1, and
  // record 4 of units counting from 20 shows 23.
  s.closing_steps();
  s.scroll_to(4);
  EXPECT_EQ(s.counter_text(), "#4 / 5");
  EXPECT_EQ(s.value_texts()[0], "23");
  s.scroll_to(99);
  EXPECT_EQ(s.scroll_position(), 5);
  s.scroll_to(0);
  EXPECT_EQ(s.scroll_position(), 1);
}

TEST(Session, LoadWithoutRecordsShowsNoRecord) {
  TempDir dir;
  Session s(obcb());
  RecordingSink sink;
  s.set_sink(&sink);
  s.begin_open();
  s.load_batch({{dir.write("a.txt", obcb_units(4, 50)), InputKind::Text}});
  s.scroll_to(3);
  s.begin_open();
  sink.events.clear();
  // A batch whose only file holds no frame of the kind drops the count to 0. The slots keep their
  // values, and only the view forgets them.
  const std::string empty = dir.write("b.txt", "nothing here\n");
  s.load_batch({{empty, InputKind::Text}});
  EXPECT_EQ(s.store().count(), 0);
  EXPECT_EQ(s.counter_text(), "#1 / 0");
  EXPECT_EQ(s.scroll_position(), 1);
  EXPECT_EQ(s.scroll_maximum(), 1);
  EXPECT_EQ(s.store().value(1, 0), 50);  // slot 1 still holds the earlier record...
  for (const std::string& t : s.value_texts()) EXPECT_EQ(t, "");  // ...but nothing shows it
  EXPECT_EQ(s.rx_time_text(), "");
  EXPECT_EQ(s.obc_time_text(), "");
  EXPECT_EQ(s.kind_label_text(), "");
  // The report names the file and the profile's program name. The status change is the last thing
  // the sink hears, after the chart is drawn empty.
  EXPECT_EQ(s.status_text(), empty + ": no OBC B Realtime frames found");
  EXPECT_EQ(sink.events.back(), "status");
  EXPECT_NE(std::find(sink.events.begin(), sink.events.end(), "chart 15"), sink.events.end());
  // The TLM listing is that of a program that has never held a record.
  Session fresh(obcb());
  fresh.load_batch({{empty, InputKind::Text}});
  // Comparing with a fresh session shows the listing draws nothing from slot 1's stale 50.
  EXPECT_EQ(s.tlm_text(), fresh.tlm_text());
  EXPECT_NE(s.tlm_text().find("True                            0.00"), std::string::npos);
  EXPECT_EQ(s.tlm_text().find("50"), std::string::npos);
}

TEST(Session, NoFramesReportOnlyAfterACleanBatch) {
  TempDir dir;
  Session s(com_b::profile());
  const std::string empty = dir.write("empty.txt", "");
  // A batch with a failing file reports that failure, not the earlier file without frames.
  s.load_batch({{empty, InputKind::Text}, {dir.file("gone.txt"), InputKind::Text}});
  EXPECT_EQ(s.status_text(), dir.file("gone.txt") + " could not be read");
  // Both files were read but neither held a frame, so the report names the last file of the batch.
  s.load_batch({{dir.write("x.kss", "no frames"), InputKind::Kiss}, {empty, InputKind::Text}});
  EXPECT_EQ(s.status_text(), empty + ": no COM B (FSK Transceiver) frames found");
}

TEST(Session, ResetEmptiesTheView) {
  TempDir dir;
  Session s(com_a::profile());
  RecordingSink sink;
  s.set_sink(&sink);
  s.load_batch(
      {{dir.write("a.txt", counted_units(frame(0x12, 0xA1, 100), 5, 8)), InputKind::Text}});
  s.scroll_to(4);
  sink.events.clear();
  s.reset();
  EXPECT_EQ(s.counter_text(), "#1 / 0");
  EXPECT_EQ(s.scroll_position(), 1);
  EXPECT_EQ(s.scroll_maximum(), 1);
  for (const std::string& t : s.value_texts()) EXPECT_EQ(t, "");
  EXPECT_EQ(s.rx_time_text(), "");
  // reset clears the counter, range and values, and the sink hears only that channel 9's chart is
  // drawn again.
  EXPECT_EQ(sink.events, std::vector<std::string>{"chart 9"});  // drawn again, with no rows
}

// Counts what a window would redraw.
struct CountingSink : ViewSink {
  int counters = 0, charts = 0, views = 0;
  void counter_changed() override { ++counters; }
  void chart_changed(int) override { ++charts; }
  void value_texts_changed() override { ++views; }
};

TEST(Session, BatchRedrawsChartAndViewAtMostOncePerInterval) {
  TempDir dir;
  std::vector<BatchEntry> batch;
  for (int i = 0; i < 20; ++i) {
    batch.push_back(
        {dir.write("f" + std::to_string(i) + ".txt", obcb_units(2, i)), InputKind::Text});
  }
  struct Case {
    std::chrono::milliseconds interval;
    int charts;
  };
  // An interval of one hour allows a single redraw for the whole batch of 20 files; an interval of
  // zero redraws after each file. Either way the counter is told of every file, and the view stays
  // on record 1, whose value from f0 is 0.
  for (const Case c : {Case{std::chrono::hours(1), 1}, Case{std::chrono::milliseconds(0), 20}}) {
    Session s(obcb());
    CountingSink sink;
    s.set_sink(&sink);
    s.set_view_interval(c.interval);
    s.load_batch(batch);
    EXPECT_EQ(sink.charts, c.charts) << c.interval.count();
    EXPECT_EQ(sink.views, c.charts) << c.interval.count();
    EXPECT_GE(sink.counters, 20) << c.interval.count();  // the counter follows every file
    EXPECT_EQ(s.counter_text(), "#1 / 40");
    EXPECT_EQ(s.value_texts()[0], "0");
    EXPECT_EQ(s.checked_channel(), 15);
  }
}

TEST(Session, BatchEndingAtAnUnreadableFileStillShowsWhatWasRead) {
  TempDir dir;
  Session s(obcb());
  CountingSink sink;
  s.set_sink(&sink);
  s.set_view_interval(std::chrono::hours(1));
  // The one-hour interval would hold the redraw back; the batch that ends at the missing file
  // still draws once, showing record 1's value 7.
  s.load_batch({{dir.write("a.txt", obcb_units(3, 7)), InputKind::Text},
                {dir.file("gone.txt"), InputKind::Text}});
  EXPECT_EQ(sink.charts, 1);
  EXPECT_EQ(s.value_texts()[0], "7");
}

TEST(Session, PositionBeyondTheNewCountMovesToIt) {
  TempDir dir;
  Session s(obcb());
  s.load_batch({{dir.write("a.txt", obcb_units(6)), InputKind::Text}});
  s.scroll_to(6);
  s.begin_open();
  // Position 6 is past the new count of 2, so it moves to 2, whose value counts on from 100 to
  // 101.
  s.load_batch({{dir.write("b.txt", obcb_units(2, 100)), InputKind::Text}});
  EXPECT_EQ(s.scroll_position(), 2);
  EXPECT_EQ(s.counter_text(), "#2 / 2");
  EXPECT_EQ(s.value_texts()[0], "101");
}

TEST(Session, BatchReadsFilesInOrderAndCarriesTheBufferOver) {
  TempDir dir;
  Session s(com_a::profile());
  const Bytes unit = frame(0x12, 0xA1, 100);
  s.begin_open();
  // two.txt carries no time of its own, so its records take the last time read in one.txt. Record
  // numbers run on across the files: 1..3, then 4..7 holding 11..14.
  const BatchResult r =
      s.load_batch({{dir.write("one.txt", counted_units(unit, 3, 8, 1, "08:00:")), InputKind::Text},
                    {dir.write("two.txt", counted_units(unit, 4, 8, 11, "")), InputKind::Text}});
  EXPECT_TRUE(r.completed);
  ASSERT_EQ(s.store().count(), 7);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.store().value(i + 1, 0), 1 + i);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.store().value(i + 4, 0), 11 + i);
  EXPECT_EQ(s.store().rx_time(7), "08:00:02 UTC");  // the time read last, in the first file
  EXPECT_EQ(s.current_path(), dir.file("two.txt"));
}

TEST(Session, MissingFileEndsTheBatch) {
  TempDir dir;
  Session s(com_b::profile());
  Bytes a = frame(0x13, 0xA1, 61);
  // The missing second file ends the batch. c.txt is never read, the two records of a.txt stay,
  // and the current path is left at the failing file.
  const BatchResult r =
      s.load_batch({{dir.write("a.txt", text_unit(a) + text_unit(a)), InputKind::Text},
                    {dir.file("gone.txt"), InputKind::Text},
                    {dir.write("c.txt", text_unit(a)), InputKind::Text}});
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.failed_path, dir.file("gone.txt"));
  EXPECT_EQ(s.store().count(), 2);
  EXPECT_EQ(s.current_path(), dir.file("gone.txt"));
  EXPECT_EQ(s.status_text(), dir.file("gone.txt") + " could not be read");
  // The same for a KISS capture that cannot be opened, and for a folder.
  Session k(com_b::profile());
  EXPECT_FALSE(k.load_batch({{dir.file("gone.kss"), InputKind::Kiss}}).completed);
  EXPECT_FALSE(k.load_batch({{dir.path().string(), InputKind::Kiss}}).completed);
  EXPECT_FALSE(k.load_batch({{dir.path().string(), InputKind::Text}}).completed);
}

// A file source whose files have a size but cannot be read.
struct UnreadableFiles : FileSource {
  // Every file reports 40 bytes, yet reading it always fails.
  std::optional<std::uint64_t> size(const std::string&) const override { return 40; }
  std::optional<std::string> read_all(const std::string&, std::uint64_t) const override {
    return std::nullopt;
  }
};

TEST(Session, UnreadableTextFileDependsOnTheProgram) {
  struct Case {
    const TelemetryProfile* profile;
    bool batch_goes_on;
  };
  // Only the OBC B program ends the batch at an unreadable text file. The others treat it as
  // blank, list it in blank_files and go on to the closing steps.
  const Case cases[] = {{&obc::obcb_profile(), false},
                        {&obc::obca_profile(), true},
                        {&com_a::profile(), true},
                        {&com_b::profile(), true}};
  for (const Case& c : cases) {
    Session s(*c.profile);
    UnreadableFiles files;
    s.set_file_source(&files);
    const BatchResult r = s.load_batch({{"x.txt", InputKind::Text}, {"y.txt", InputKind::Text}});
    EXPECT_EQ(r.completed, c.batch_goes_on) << c.profile->program_name;
    if (c.batch_goes_on) {
      EXPECT_EQ(r.blank_files.size(), 2u);
      EXPECT_EQ(s.line_count_text(), "40 | 0");  // a text of 40 blanks
      EXPECT_EQ(s.counter_text(), "#1 / 0");     // closing steps ran
      EXPECT_EQ(s.current_path(), "y.txt");
    } else {
      EXPECT_EQ(r.failed_path, "x.txt");
      EXPECT_EQ(s.counter_text(), "");  // no closing steps
    }
  }
}

TEST(Session, FrameDumpPerProgramAndReader) {
  TempDir dir;
  struct Case {
    const TelemetryProfile* profile;
    Bytes unit;
    int text_lines;
    int kiss_lines;
  };
  // text_lines and kiss_lines are the dump lines each reader adds for one own and one foreign
  // unit; -1 means the KISS load is skipped. COM B adds none for text but one for KISS, while OBC
  // B adds two for text and none for KISS.
  const Case cases[] = {
      {&obc::obcb_profile(), frame(0xBB, 0xA1), 2, 0},
      {&obc::obca_profile(), frame(0xAA, 0xA1), 2, -1},
      {&com_a::profile(), frame(0x12, 0xA1, 100), 2, -1},
      {&com_b::profile(), frame(0x13, 0xA1, 61), 0, 1},
  };
  const Bytes foreign = frame(0x99, 0x99, 30);
  for (const Case& c : cases) {
    Session s(*c.profile);
    s.load_batch({{dir.write("u.txt", text_unit(c.unit) + text_unit(foreign)), InputKind::Text}});
    auto lines = [&] {
      return static_cast<int>(std::count(s.frame_dump().begin(), s.frame_dump().end(), '\n'));
    };
    EXPECT_EQ(lines(), c.text_lines) << c.profile->program_name;
    if (c.kiss_lines >= 0) {
      const int before = lines();
      s.load_batch(
          {{dir.write("u.kss", kiss_frame(c.unit) + kiss_frame(foreign)), InputKind::Kiss}});
      EXPECT_EQ(lines() - before, c.kiss_lines) << c.profile->program_name;
    }
    // The foreign unit is never stored, so each load that is made adds one record.
    EXPECT_EQ(s.store().count(), c.kiss_lines >= 0 ? 2 : 1);
  }
}

TEST(Session, FrameDumpWritesEveryByteValueInHex) {
  Session s(obcb());
  std::string want;
  // Fills the whole buffer with varied bytes and builds the expected line: each byte as hex_byte
  // gives it plus a space, with CRLF at the end.
  for (std::size_t i = 0; i < s.buffer().bytes.size(); ++i) {
    s.buffer().bytes[i] = static_cast<std::uint8_t>(i * 7);
    want += reference::hex_byte(s.buffer().bytes[i]) + " ";
  }
  want += "\r\n";
  // Both bounds are inclusive, so 0..kSize-1 dumps every byte of the buffer.
  s.append_frame_dump(0, FrameBuffer::kSize - 1);
  EXPECT_EQ(s.frame_dump(), want);
  s.append_frame_dump(5, 4);  // no bytes: only the line end
  EXPECT_EQ(s.frame_dump(), want + "\r\n");
}

TEST(Session, FullStoreCountsFramesNotStored) {
  Session s(com_b::profile());
  std::string kiss;
  Bytes a = frame(0x13, 0xA1, 61);
  // 10003 KISS frames, each with its own byte 6, three more than the store's 10000 records.
  for (int i = 0; i < 10003; ++i) {
    a[6] = static_cast<std::uint8_t>(i);
    kiss += kiss_frame(a);
  }
  TempDir dir;
  const BatchResult r = s.load_batch({{dir.write("big.kss", kiss), InputKind::Kiss}});
  EXPECT_EQ(s.store().count(), 10000);
  EXPECT_EQ(r.frames_not_stored, 3);
  // value of frame 10000 (index 9999): raw 0xE0 0x00 at offset 6 -> (0x0F
  // EXPECT_EQ(s.store().value(10000, 0), conv_check(9999)); 0x1FFF)...
  EXPECT_EQ(s.store().rx_time(10000), "");
  // The frames past capacity are counted and reported, not stored.
  EXPECT_EQ(s.status_text(), "3 frames not stored: the store holds 10000 records");
}

TEST(Session, ResetKeepsSlotsAndUnwrittenValues) {
  Session s(com_a::profile());
  Bytes a = frame(0x12, 0xA1, 100);
  a[60] = 100;  // HAM RSSI raw 100
  parse_debug_print(s, text_unit(a));
  const double rssi = s.store().value(1, 26);
  // Raw 100 gives 10 ln 100 - 148, about -101.95.
  EXPECT_NEAR(rssi, 10 * std::log(100.0) - 148, 1e-12);
  s.reset();
  a[60] = 0;  // raw 0: channel 26 is not written
  parse_debug_print(s, text_unit(a));
  // After reset the store counts one record again, yet raw 0 leaves channel 26 unwritten, so slot
  // 1 still holds the earlier -101.95.
  EXPECT_EQ(s.store().count(), 1);
  EXPECT_EQ(s.store().value(1, 26), rssi);
}

TEST(Session, SelectChannelCaptionWithAndWithoutUnit) {
  Session s(com_b::profile());
  // A channel with a unit is captioned as its name with the unit in parentheses; channel 6 has no
  // unit, so its name stands alone.
  s.select_channel(5);
  EXPECT_EQ(s.frame_caption(), "PA Temperature (C)");
  s.select_channel(6);
  EXPECT_EQ(s.frame_caption(), "I2C1 TX Count");
  EXPECT_EQ(s.checked_channel(), 6);
  EXPECT_TRUE(s.selection_made());
  s.select_channel(31);  // no such channel: passed over
  EXPECT_EQ(s.selected_channel(), 6);
}

// Anything but a regular file "could not be read" at once, with either
// reader: a FIFO would wait for a writer for ever, a device never end.
TEST(Session, OnlyRegularFilesAreRead) {
  TempDir dir;
  const std::string fifo = dir.file("pass.kss");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Each reader meets both a FIFO and a device; both fail at once, with no closing steps.
  for (const InputKind kind : {InputKind::Kiss, InputKind::Text}) {
    for (const std::string& path : {fifo, std::string("/dev/null")}) {
      Session s(com_b::profile());
      FifoWatch watch(fifo, FifoWatch::ReaderWaits);
      const BatchResult r = s.load_batch({{path, kind}});
      // blocked() staying false shows the session never waited for a writer on the FIFO.
      EXPECT_FALSE(watch.blocked()) << path;
      EXPECT_FALSE(r.completed) << path;
      EXPECT_EQ(r.failed_path, path);
      EXPECT_EQ(s.status_text(), path + " could not be read");
      EXPECT_EQ(s.counter_text(), "");  // no closing steps
    }
  }
}

// A file whose reading fails is not a file that ended there: the batch ends
// at it as at a file that cannot be opened. The process's own memory,
// read from its start, is a regular file that fails at the first read.
TEST(Session, ReadErrorEndsTheBatch) {
  TempDir dir;
  const Bytes a = frame(0xBB, 0xA1);
  const std::string good = dir.write("a.kss", kiss_frame(a) + kiss_frame(a));
  for (const InputKind kind : {InputKind::Kiss, InputKind::Text}) {
    const std::string failing = dir.file(kind == InputKind::Kiss ? "b.kss" : "b.txt");
    // Makes b.* a link to this process's memory; removing the name first lets create_symlink
    // succeed if the name is already taken.
    std::filesystem::remove(failing);
    std::filesystem::create_symlink("/proc/self/mem", failing);
    Session s(obcb());
    // The good KISS file gives two records. The failing file ends the batch, so the last entry is
    // never read and the count stays 2.
    const BatchResult r = s.load_batch({{good, InputKind::Kiss}, {failing, kind}, {good, kind}});
    EXPECT_FALSE(r.completed) << failing;
    EXPECT_EQ(r.failed_path, failing);
    EXPECT_EQ(s.status_text(), failing + " could not be read");
    EXPECT_EQ(s.store().count(), 2);  // the first file's records stay
    EXPECT_EQ(s.counter_text(), "#1 / 2");
  }
}

}  // namespace
}  // namespace k2
