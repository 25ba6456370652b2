// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/session.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/frames.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

using testing::Bytes;
using testing::frame;
using testing::read_file;
using testing::TempDir;
using testing::text_unit;

class ExportTest : public ::testing::Test {
 protected:
  void load(Session& s, const std::string& content, const std::string& name = "pass.txt") {
    path_ = dir_.write(name, content);
    s.begin_open();
    s.load_batch({{path_, InputKind::Text}});
  }
  TempDir dir_;
  std::string path_;
};

TEST_F(ExportTest, CsvSelectionLineAndValueLines) {
  Session s(obc::obcb_profile());
  Bytes a = frame(0xBB, 0xA1);
  a[6] = 3;
  a[33] = 0xFF;
  load(s, text_unit(a) + text_unit(frame(0xBB, 0xA1)));
  ASSERT_TRUE(s.write_csv());
  EXPECT_EQ(s.status_text(), dir_.file("pass.csv") + " has been written");
  const std::string csv = read_file(dir_.file("pass.csv"));
  std::string selection;
  for (int i = 0; i < 62; ++i) selection += i == 15 ? "True;" : "False;";
  const std::size_t eol = csv.find("\r\n");
  EXPECT_EQ(csv.substr(0, eol), selection);
  const std::string line1 = csv.substr(eol + 2, csv.find("\r\n", eol + 2) - eol - 2);
  EXPECT_EQ(line1.substr(0, 11), "3.00;0.00;0");
  EXPECT_NE(line1.find(";-0.15;0.00;-148.00;65280.00;"), std::string::npos);
  EXPECT_EQ(std::count(line1.begin(), line1.end(), ';'), 62);
  EXPECT_EQ(line1.back(), ';');
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
}

TEST_F(ExportTest, CsvUsesTheDecimalSeparator) {
  Session s(com_b::profile());
  s.set_decimal(',');
  Bytes a = frame(0x13, 0xA1, 61);
  a[6] = 0x64;
  a[7] = 0xE0;  // 40 mA
  a[55] = 2;    // "True" on screen, 2,00 in the file
  load(s, text_unit(a));
  ASSERT_TRUE(s.write_csv());
  const std::string csv = read_file(dir_.file("pass.csv"));
  EXPECT_NE(csv.find("\r\n40,00;"), std::string::npos);
  EXPECT_NE(csv.find(";2,00;"), std::string::npos);
  EXPECT_EQ(s.value_texts()[25], "True");
}

TEST_F(ExportTest, EmptyStoreWritesTheSelectionLineOnly) {
  Session s(com_b::profile());
  load(s, "nothing\n");
  ASSERT_TRUE(s.write_csv());
  const std::string csv = read_file(dir_.file("pass.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1);
}

TEST_F(ExportTest, TlmListing) {
  Session s(obc::obcb_profile());
  load(s, text_unit(frame(0xBB, 0xA1)));
  ASSERT_TRUE(s.write_tlm());
  EXPECT_EQ(s.status_text(), dir_.file("pass.tlm") + " has been written");
  const std::string tlm = read_file(dir_.file("pass.tlm"));
  std::vector<std::string> lines;
  for (std::size_t p = 0, e; (e = tlm.find("\r\n", p)) != std::string::npos; p = e + 2) {
    lines.push_back(tlm.substr(p, e - p));
  }
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "Korvella-2 OBC B Realtime Telemetry - Channel Listing (QX4ZT Decoder)");
  EXPECT_EQ(lines[0].size(), 69u);
  EXPECT_EQ(lines[1], std::string(69, '='));
  EXPECT_EQ(lines[2], "");
  // Channels 0 and 1: no units, "0" and "0".
  EXPECT_EQ(lines[3], std::string("False") + std::string(27, ' ') + "0" + std::string(9, ' ') +
                          std::string(10, ' ') + " |  " + "False" + std::string(27, ' ') + "0" +
                          std::string(9, ' ') + std::string(8, ' '));
  EXPECT_EQ(lines[3].size(), 106u);
  for (const std::string& l : std::vector<std::string>(lines.begin() + 3, lines.end())) {
    EXPECT_GE(l.size(), 106u);
  }
  // Channels 14 and 15: "reserved" 0.00 and the selected channel.
  EXPECT_EQ(lines[10].substr(0, 52),
            pad_right("False", 32) + pad_right("0.00", 10) + pad_right("", 10));
  EXPECT_EQ(lines[10].substr(56),
            pad_right("True", 32) + pad_right("-0.15", 10) + pad_right("KHz", 8));
}

TEST_F(ExportTest, TlmShowsTheRecordOnShow) {
  Session s(obc::obcb_profile());
  Bytes a = frame(0xBB, 0xA1);
  Bytes b = a;
  b[6] = 9;
  load(s, text_unit(a) + text_unit(b));
  s.scroll_to(2);
  ASSERT_TRUE(s.write_tlm());
  const std::string tlm = read_file(dir_.file("pass.tlm"));
  EXPECT_EQ(tlm.substr(tlm.find("\r\n\r\n") + 4 + 32, 10), pad_right("9", 10));
}

TEST_F(ExportTest, NoInputFile) {
  Session s(obc::obcb_profile());
  EXPECT_FALSE(s.write_csv());
  EXPECT_EQ(s.status_text(), "no input file");
  EXPECT_FALSE(s.write_tlm());
  EXPECT_EQ(s.status_text(), "no input file");
}

TEST_F(ExportTest, WritingTwiceReplacesTheFileAndLeavesNoTemporaryFile) {
  Session s(obc::obcb_profile());
  dir_.write("pass.csv", std::string(100000, 'x'));
  load(s, text_unit(frame(0xBB, 0xA1)));
  ASSERT_TRUE(s.write_csv());
  const std::string first = read_file(dir_.file("pass.csv"));
  ASSERT_TRUE(s.write_csv());
  EXPECT_EQ(read_file(dir_.file("pass.csv")), first);
  EXPECT_EQ(first.find('x'), std::string::npos);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);  // pass.txt and pass.csv
}

TEST_F(ExportTest, UnwritableTargetKeepsTheOldFileAndSaysSo) {
  Session s(obc::obcb_profile());
  load(s, text_unit(frame(0xBB, 0xA1)));
  // A folder where the file should go cannot be replaced by a file.
  std::filesystem::create_directory(dir_.file("pass.tlm"));
  EXPECT_FALSE(s.write_tlm());
  EXPECT_EQ(s.status_text(), dir_.file("pass.tlm") + " could not be written");
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("pass.tlm")));
  // A folder that does not exist.
  Session t(obc::obcb_profile());
  t.load_batch({{dir_.file("nodir/pass.txt"), InputKind::Text}});
  EXPECT_FALSE(t.write_csv());
  EXPECT_EQ(t.status_text(), dir_.file("nodir/pass.csv") + " could not be written");
}

// An output never replaces a file of the batch, whichever of its names the
// output would have: the input itself, a later input, a second hard link or
// a symbolic link to an input.
TEST_F(ExportTest, OutputThatIsAnInputOfTheBatchIsRefused) {
  namespace fs = std::filesystem;
  const std::string unit = text_unit(frame(0xBB, 0xA1));
  struct Case {
    const char* why;
    std::vector<std::string> inputs;  // written with a unit each, loaded in this order
    const char* output;               // the output the command would write
    const char* link_to;              // the output is made a link to this input first
    bool symbolic;
  };
  const Case cases[] = {
      {"the input's own output name", {"pass.csv"}, "pass.csv", nullptr, false},
      {"the first input, named after the last", {"b.tlm", "b.txt"}, "b.tlm", nullptr, false},
      {"a second name of an input", {"data.txt", "x.txt"}, "x.csv", "data.txt", false},
      {"a symbolic link to an input", {"data.txt", "y.txt"}, "y.tlm", "data.txt", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<BatchEntry> batch;
    for (const std::string& name : c.inputs) {
      batch.push_back({dir.write(name, unit + name), InputKind::Text});
    }
    const std::string output = dir.file(c.output);
    if (c.link_to && c.symbolic) fs::create_symlink(dir.file(c.link_to), output);
    if (c.link_to && !c.symbolic) fs::create_hard_link(dir.file(c.link_to), output);
    Session s(obc::obcb_profile());
    s.begin_open();
    ASSERT_TRUE(s.load_batch(batch).completed) << c.why;
    const bool csv = output.ends_with(".csv");
    EXPECT_FALSE(csv ? s.write_csv() : s.write_tlm()) << c.why;
    EXPECT_EQ(s.status_text(), output + " could not be written: it is an input file") << c.why;
    for (const std::string& name : c.inputs) {
      EXPECT_EQ(read_file(dir.file(name)), unit + name) << c.why << ": " << name;
    }
    EXPECT_EQ(read_file(output), unit + (c.link_to ? c.link_to : c.output)) << c.why;
    // The other export, named after no input, is written as usual.
    EXPECT_TRUE(csv ? s.write_tlm() : s.write_csv()) << c.why;
  }
}

// Replacing an output keeps what the user set on the old file: a private
// CSV stays private. A new file gets the usual bits of a new file.
TEST_F(ExportTest, ReplacingKeepsThePermissionBits) {
  namespace fs = std::filesystem;
  Session s(obc::obcb_profile());
  load(s, text_unit(frame(0xBB, 0xA1)));
  ASSERT_TRUE(s.write_tlm());
  const fs::perms fresh = fs::status(dir_.file("pass.tlm")).permissions();
  EXPECT_EQ(fresh, fs::status(dir_.write("other.txt", "x")).permissions());
  for (const fs::perms p : {fs::perms::owner_read | fs::perms::owner_write,
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                            fs::perms::owner_read}) {
    dir_.write("pass.csv", "old");
    fs::permissions(dir_.file("pass.csv"), p);
    ASSERT_TRUE(s.write_csv());
    EXPECT_EQ(fs::status(dir_.file("pass.csv")).permissions(), p);
    EXPECT_NE(read_file(dir_.file("pass.csv")), "old");
    fs::permissions(dir_.file("pass.csv"), fs::perms::owner_all);
  }
}

// The file system takes names of 255 bytes; an input name of that length
// gives an output name of the same length, which must be written too.
TEST_F(ExportTest, LongestNamesAreWritten) {
  Session s(obc::obcb_profile());
  const std::string stem(251, 'p');
  load(s, text_unit(frame(0xBB, 0xA1)), stem + ".txt");
  ASSERT_TRUE(s.write_csv()) << s.status_text();
  ASSERT_TRUE(s.write_tlm()) << s.status_text();
  EXPECT_EQ(s.status_text(), dir_.file(stem + ".tlm") + " has been written");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 3);  // the input and the two outputs, no temporary file left
}

}  // namespace
}  // namespace k2
