// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows: every text whole or visibly shortened with its whole
// form at hand, and the chart following the record on show.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolTip>

#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/frames.h"
#include "tests/support/qt_text.h"
#include "tests/support/tempdir.h"
#include "tests/support/window_fixture.h"
#include "ui/channel_grid.h"
#include "ui/eliding_line.h"
#include "ui/frame_bytes_window.h"
#include "ui/trend_chart.h"

namespace k2 {
namespace {

using testing::Bytes;
using testing::ProgramWindow;
using testing::q;
using testing::TempDir;
using testing::text_unit;

// These are the four telemetry profiles the window tests loop over.
const TelemetryProfile* const kPrograms[] = {&obc::obcb_profile(), &obc::obca_profile(),
                                             &com_a::profile(), &com_b::profile()};

// A frame with every field at an extreme: unsigned fields all ones, signed
// ones at their lowest (`high` false) or highest value.
Bytes extreme_frame(const TelemetryProfile& p, bool high) {
  // The frame is 128 zero bytes with each channel's field written little-endian at its offset.
  // Bytes 4 and 5 are written last with the profile's signature, so they win over any field placed
  // there.
  Bytes b(128, 0);
  for (const ChannelDef& ch : p.channels) {
    Bytes field;
    switch (ch.extract) {
      case Extract::Byte:
        field = {high ? std::uint8_t{0xFF} : std::uint8_t{0x80}};
        break;
      case Extract::U16LE:
        field = {0xFF, 0xFF};
        break;
      case Extract::S16LE:
        field = high ? Bytes{0xFF, 0x7F} : Bytes{0x00, 0x80};
        break;
      case Extract::U32LE:
        field = {0xFF, 0xFF, 0xFF, 0xFF};
        break;
      case Extract::S32LE:
        field = high ? Bytes{0xFF, 0xFF, 0xFF, 0x7F} : Bytes{0x00, 0x00, 0x00, 0x80};
        break;
      // No extraction means an empty field, so the copy below writes nothing.
      case Extract::None:
        break;
    }
    std::copy(field.begin(), field.end(), b.begin() + ch.offset);
  }
  b[4] = p.signature[0];
  b[5] = p.signature[1];
  return b;
}

QString accessible_value(QObject* o) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
  return a ? a->text(QAccessible::Value) : QString("<none>");
}

TEST(WindowTexts, RecordCounterShowsEveryCountWhole) {
  for (const TelemetryProfile* profile : kPrograms) {
    SCOPED_TRACE(std::string(profile->program_name));
    ProgramWindow p(*profile);
    auto* counter = p.child<QLineEdit>("Text2");
    auto* status = p.child<QLineEdit>("Text4");
    // The room is the box width minus QLineEdit's two-pixel margin on each side.
    const int room = counter->width() - 2 * 2;  // no frame; QLineEdit's own margins
    // These are the widest counter texts up to 10000 of 10000 records.
    for (const char* text : {"#1 / 0", "#10 / 50", "#888 / 9999", "#10000 / 10000"}) {
      EXPECT_LE(QFontMetrics(counter->font()).horizontalAdvance(text), room) << text;
    }
    // It keeps its place beside the scroll bar and leaves the status line room.
    EXPECT_LT(counter->geometry().right(), p.window.scroll_bar()->geometry().left());
    EXPECT_LT(status->geometry().right(), counter->geometry().left());
    EXPECT_GT(status->width(), 300);
  }
}

TEST(WindowTexts, ExtremeValuesShrinkThenElideButStayWhole) {
  TempDir dir;
  for (const TelemetryProfile* profile : kPrograms) {
    SCOPED_TRACE(std::string(profile->program_name));
    ProgramWindow p(*profile);
    // One record holds the lowest extremes and one the highest.
    const std::string file = dir.write(std::string(profile->program_name) + ".txt",
                                       text_unit(extreme_frame(*profile, false), "23:59:58") +
                                           text_unit(extreme_frame(*profile, true), "23:59:59"));
    p.window.load_entries({{file, InputKind::Text}});
    ASSERT_EQ(p.session.store().count(), 2);
    int shrunk = 0, elided = 0;
    for (const int record : {1, 2}) {
      // Each record is put on show through the scroll bar, as a user would.
      p.window.scroll_bar()->setValue(record);
      const std::vector<QLineEdit*>& boxes = p.window.grid().values();
      const QFont usual = boxes.front()->font();
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        auto* box = dynamic_cast<ui::ElidingLine*>(boxes[i]);
        ASSERT_NE(box, nullptr);
        // The whole value text comes from the session's value text for box i, not from the box.
        const QString whole = q(p.session.value_texts()[i]);
        SCOPED_TRACE(whole.toStdString());
        EXPECT_EQ(box->text(), whole);
        EXPECT_EQ(accessible_value(box), whole);
        // Shrinking stops at 6.5 points, and beyond that the text is elided instead.
        EXPECT_GE(box->font().pointSizeF(), 6.5);
        if (box->font() != usual) ++shrunk;
        if (box->elided()) {
          ++elided;
          // Only an elided box gets a tool tip, and it holds the whole text.
          EXPECT_EQ(box->toolTip(), whole);
          const QString shown = box->shown_text();
          ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
          // chopped(1) removes the ellipsis, leaving a prefix of the whole text.
          EXPECT_TRUE(whole.startsWith(shown.chopped(1)));  // sign and leading digits stay
          EXPECT_GE(shown.size(), 3);
        } else {
          EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(whole), box->room());
          EXPECT_EQ(box->toolTip(), "");
        }
      }
    }
    // With extreme values, at least one box in each profile must have shrunk or elided.
    EXPECT_GT(shrunk + elided, 0);
    // Back to an ordinary record: the usual font, nothing elided.
    p.window.load_entries({{dir.write("plain.txt", text_unit(Bytes(128, 0))), InputKind::Text}});
  }
}

TEST(WindowTexts, ShortValuesKeepTheGridsFont) {
  TempDir dir;
  ProgramWindow p(com_a::profile());
  const QFont usual = p.window.grid().values()[0]->font();
  // The first record is extreme and the second is all zero apart from bytes 4 and 5; showing the
  // second must undo any shrinking the first caused.
  Bytes big = extreme_frame(com_a::profile(), false);
  Bytes small(128, 0);
  small[4] = 0x12;
  small[5] = 0xA1;
  p.window.load_entries({{dir.write("a.txt", text_unit(big) + text_unit(small)), InputKind::Text}});
  p.window.scroll_bar()->setValue(2);
  for (QLineEdit* box : p.window.grid().values()) {
    EXPECT_EQ(box->font(), usual) << box->text().toStdString();
    EXPECT_FALSE(dynamic_cast<ui::ElidingLine*>(box)->elided());
  }
}

// The status line elides in the middle. Text before the ellipsis is the start of the whole, and
// text after it is the end, so the file name stays visible.
TEST(WindowTexts, LongStatusKeepsItsStartAndTheFileNamesEnd) {
  ProgramWindow p(com_a::profile());
  const std::string text =
      "TCP_HOST \"bad host\" is no host name; using 127.0.0.1; TCP_PORT \"99999\" is no port "
      "number; using 60061 /home/station/passes/2016/09/21/a-rather-long-name.txt";
  p.session.set_status(text);
  auto* status = dynamic_cast<ui::ElidingLine*>(p.child<QLineEdit>("Text4"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), q(text));
  ASSERT_TRUE(status->elided());
  const QString shown = status->shown_text();
  // The cut is where the ellipsis sits; it must come after more than ten characters of the start.
  const int cut = static_cast<int>(shown.indexOf(QChar(0x2026)));
  ASSERT_GT(cut, 10);
  EXPECT_TRUE(q(text).startsWith(shown.left(cut)));
  EXPECT_TRUE(q(text).endsWith(shown.mid(cut + 1)));
  EXPECT_TRUE(shown.endsWith("a-rather-long-name.txt"));
  EXPECT_EQ(status->toolTip(), q(text));
  EXPECT_EQ(accessible_value(status), q(text));
  // A short status clears both the elided state and the tool tip.
  p.session.set_status("short.txt has been written");
  EXPECT_FALSE(status->elided());
  EXPECT_EQ(status->toolTip(), "");
}

// The chart's tool tip over a row of the window's chart.
QString chart_tip(ui::TrendChart* chart, int row) {
  // This builds the same hover event as the chart tests, over the middle of the given row.
  const QPoint pos(qRound(chart->xAxis->coordToPixel(row)), chart->axisRect()->center().y());
  QHelpEvent help(QEvent::ToolTip, pos, chart->mapToGlobal(pos));
  QApplication::sendEvent(chart, &help);
  const QString text = QToolTip::text();
  QToolTip::hideText();
  return text;
}

TEST(WindowTexts, ChartToolTipWritesTheValueAsTheRecordViewWithItsUnit) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  p.window.show();
  p.window.load_entries({{dir.write("p.txt", testing::obcb_units(40)), InputKind::Text}});
  ui::TrendChart* chart = p.window.chart();
  // COM A HAM DC Offs, the initial channel, in KHz with two decimals.
  p.window.scroll_bar()->setValue(37);
  // The tip's value must match box 15's text in the record view, followed by the unit.
  EXPECT_EQ(chart_tip(chart, 37), "#37  10:00:36  " + p.value(15) + " KHz");
  // A channel without a unit: the value alone.
  p.window.grid().options()[0]->click();
  EXPECT_EQ(chart_tip(chart, 5), "#5  10:00:04  5");
}

TEST(WindowTexts, ChartFollowsTheRecordAndAClickGoesToOne) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  p.window.show();
  ui::TrendChart* chart = p.window.chart();
  EXPECT_EQ(chart->marker(), 0);
  p.window.load_entries({{dir.write("p.txt", testing::obcb_units(60)), InputKind::Text}});
  // Loading records moves the marker to the first record on show.
  EXPECT_EQ(chart->marker(), 1);
  p.window.scroll_bar()->setValue(42);
  EXPECT_EQ(chart->marker(), 42);
  // Toggling the series type redraws the chart, but the marker stays on the record on show.
  p.window.bar_box()->click();  // a new drawing keeps it
  EXPECT_EQ(chart->marker(), 42);
  const QPoint over_17(qRound(chart->xAxis->coordToPixel(17)), chart->axisRect()->center().y());
  // A click on row 17 moves the scroll bar, and through it the counter, the values and the marker.
  QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, over_17);
  EXPECT_EQ(p.window.scroll_bar()->value(), 17);
  EXPECT_EQ(p.counter(), "#17 / 60");
  EXPECT_EQ(p.value(0), "17");
  EXPECT_EQ(chart->marker(), 17);
  // No record, no marker.
  p.window.load_entries({{dir.write("none.txt", ""), InputKind::Text}});
  EXPECT_EQ(chart->marker(), 0);
}

TEST(WindowTexts, FrameBytesFollowTheRecordWithTheSignatureMarked) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  // Byte 6 starts at 0x41 for record 1, and by the checks below reads 43 for record 3.
  p.window.load_entries({{dir.write("p.txt", testing::obcb_units(3, 0x41)), InputKind::Text}});
  p.child<QAction>("MnuFrameBytes")->trigger();
  ui::FrameBytesWindow* bytes = p.window.frame_bytes_window();
  ASSERT_NE(bytes, nullptr);
  EXPECT_TRUE(bytes->isVisible());
  EXPECT_EQ(bytes->header(),
            "Record 1 of 3: 104 bytes; bytes 4 and 5 (BB A1) are the frame signature");
  const QStringList lines = bytes->dump_text().split('\n');
  // 104 bytes at 16 per line give six full lines and an eight-byte seventh starting at offset
  // 0x60.
  ASSERT_EQ(lines.size(), 7);  // 104 bytes
  EXPECT_EQ(lines[0], "0000: 00 00 00 00 BB A1 41 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(lines[6], "0060: 00 00 00 00 00 00 00 00");
  // The signature is marked: bold where the other bytes are not.
  auto bold_at = [&](int position) {
    QTextCursor c(bytes->dump()->document());
    c.setPosition(position + 1);
    return c.charFormat().fontWeight() == QFont::Bold;
  };
  const int sig = static_cast<int>(bytes->dump_text().indexOf("BB A1"));
  // sig and sig + 3 are the two signature bytes; sig - 3 and sig + 6 are their neighbours, which
  // must stay regular.
  EXPECT_TRUE(bold_at(sig));
  EXPECT_TRUE(bold_at(sig + 3));
  EXPECT_FALSE(bold_at(sig - 3));
  EXPECT_FALSE(bold_at(sig + 6));
  // It follows the record on show.
  p.window.scroll_bar()->setValue(3);
  EXPECT_EQ(bytes->record(), 3);
  EXPECT_TRUE(bytes->dump_text().startsWith("0000: 00 00 00 00 BB A1 43"));
  // Closed, it rests; opened again, it shows the record on show.
  bytes->close();
  p.window.scroll_bar()->setValue(2);
  EXPECT_EQ(bytes->record(), 3);
  p.child<QAction>("MnuFrameBytes")->trigger();
  EXPECT_EQ(bytes->record(), 2);
  // No record, no bytes.
  p.window.load_entries({{dir.write("none.txt", ""), InputKind::Text}});
  EXPECT_EQ(bytes->record(), 0);
  EXPECT_EQ(bytes->header(), "No record");
  EXPECT_EQ(bytes->dump_text(), "");
}

}  // namespace
}  // namespace k2
