// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns from the window, through Qt's accessibility
// interfaces, and what the keyboard alone can do.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/frames.h"
#include "tests/support/tempdir.h"
#include "tests/support/window_fixture.h"
#include "ui/about_box.h"
#include "ui/latin1.h"
#include "ui/main_window.h"
#include "ui/trend_chart.h"

namespace k2 {
namespace {

QString name_of(QObject* o) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
  return a ? a->text(QAccessible::Name) : QString("<none>");
}
// Gives the Description. Value fields carry their channel's unit there, and the chart a summary of
// what it draws.
QString description_of(QObject* o) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
  return a ? a->text(QAccessible::Description) : QString("<none>");
}

using testing::ProgramWindow;

// Each profile gets its own window. options and values are parallel vectors indexed by channel
// number.
TEST(Accessibility, NamesAndDescriptionsOfEveryProgram) {
  for (const TelemetryProfile* p :
       {&obc::obcb_profile(), &obc::obca_profile(), &com_a::profile(), &com_b::profile()}) {
    ProgramWindow prog(*p);
    const std::string name(p->program_name);
    for (int i = 0; i < p->channel_count(); ++i) {
      const ChannelDef& ch = p->channels[static_cast<std::size_t>(i)];
      // An empty caption falls back to "Channel n". Captions and units go through ui::latin1 here,
      // as the expected text.
      const QString expect =
          ch.caption.empty() ? QString("Channel %1").arg(i) : ui::latin1(ch.caption);
      // The radio option and the value field share the channel's name; the unit goes only into the
      // value's description.
      EXPECT_EQ(name_of(prog.window.grid().options()[static_cast<std::size_t>(i)]), expect) << name;
      EXPECT_EQ(name_of(prog.window.grid().values()[static_cast<std::size_t>(i)]), expect) << name;
      EXPECT_EQ(description_of(prog.window.grid().values()[static_cast<std::size_t>(i)]),
                ui::latin1(ch.unit))
          << name << " " << i;
    }
    EXPECT_EQ(name_of(prog.child<QLineEdit>("Text2")), "Record counter");
    EXPECT_EQ(name_of(prog.child<QLineEdit>("Text4")), "Status");
    EXPECT_EQ(name_of(prog.window.scroll_bar()), "Record");
    EXPECT_EQ(name_of(prog.child<QLabel>("Label3")), "RX Time");
    // Only profiles with shows_obc_time are expected to show Label5, so the others skip this
    // check.
    if (p->shows_obc_time) {
      EXPECT_EQ(name_of(prog.child<QLabel>("Label5")), "OBC Time");
    }
    EXPECT_EQ(name_of(prog.window.chart()), "Trend chart");
    EXPECT_EQ(name_of(prog.window.bar_box()), "Bar chart");
    EXPECT_EQ(name_of(prog.window.screenshot_button()), "Save screenshot");
  }
}

// In the com_a profile, channels 23 and 25 have no caption, and channel 9 has both a caption and
// the unit V.
TEST(Accessibility, ChannelsWithoutCaptionAreNamedByNumber) {
  ProgramWindow prog(com_a::profile());
  EXPECT_EQ(name_of(prog.window.grid().options()[23]), "Channel 23");
  EXPECT_EQ(name_of(prog.window.grid().options()[25]), "Channel 25");
  EXPECT_EQ(name_of(prog.window.grid().values()[9]), "VBatt TX Voltage");
  EXPECT_EQ(description_of(prog.window.grid().values()[9]), "V");
}

TEST(Accessibility, ChartDescriptionFollowsTheDrawing) {
  testing::TempDir dir;
  ProgramWindow prog(com_a::profile());
  std::string units;
  // Each raw value is stored little-endian in bytes 22 and 23. The volts shown are the raw value
  // divided by 2000, e.g. 14840 / 2000 = 7.42.
  for (int raw : {14840, 14000, 16080}) {  // 7.42 V, 7.00 V, 8.04 V
    testing::Bytes a = testing::frame(0x12, 0xA1, 100);
    a[22] = static_cast<std::uint8_t>(raw & 0xFF);
    a[23] = static_cast<std::uint8_t>(raw >> 8);
    units += testing::text_unit(a);
  }
  prog.window.load_entries({{dir.write("p.txt", units), InputKind::Text}});
  // The description gives the channel's caption, its unit in brackets, the count, and the minimum
  // and maximum with two decimals.
  EXPECT_EQ(description_of(prog.window.chart()),
            "VBatt TX Voltage (V): 3 values from 7.00 to 8.04");
  EXPECT_EQ(name_of(prog.child<QLabel>("Label3")), "RX Time");
  EXPECT_EQ(description_of(prog.child<QLabel>("Label3")), "");  // no time line in the file
  // Switching from bars to lines changes the drawing but not the description.
  prog.window.bar_box()->click();  // to line mode: the same description
  EXPECT_FALSE(prog.window.chart()->bars());
  EXPECT_EQ(description_of(prog.window.chart()),
            "VBatt TX Voltage (V): 3 values from 7.00 to 8.04");
  // Selecting option 0 redescribes the chart for channel 0. A channel without a unit shows no
  // bracket, and its values show no decimals here.
  prog.window.grid().options()[0]->click();
  EXPECT_EQ(description_of(prog.window.chart()), "TX Source: 3 values from 0 to 0");
  // A window with nothing loaded reports "no values" instead of a count and range.
  ProgramWindow empty(com_b::profile());
  empty.window.bar_box()->click();
  EXPECT_EQ(description_of(empty.window.chart()), "3v3 RX Current (mA): no values");
}

TEST(Accessibility, ToggleActionSelectsLikeAClick) {
  testing::TempDir dir;
  ProgramWindow prog(obc::obcb_profile());
  prog.window.load_entries(
      {{dir.write("p.txt", testing::text_unit(testing::frame(0xBB, 0xA1))), InputKind::Text}});
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(prog.window.grid().options()[44]);
  ASSERT_NE(a, nullptr);
  QAccessibleActionInterface* action = a->actionInterface();
  ASSERT_NE(action, nullptr);
  // Either action is accepted; whichever is offered is then invoked, and it must select the
  // channel just as a mouse click does.
  ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::toggleAction()) ||
              action->actionNames().contains(QAccessibleActionInterface::pressAction()));
  const QString which = action->actionNames().contains(QAccessibleActionInterface::toggleAction())
                            ? QAccessibleActionInterface::toggleAction()
                            : QAccessibleActionInterface::pressAction();
  action->doAction(which);
  EXPECT_EQ(prog.session.selected_channel(), 44);
  EXPECT_EQ(prog.child<QGroupBox>("Frame1")->title(), "EPS B Bat Volt (mV)");
  EXPECT_EQ(prog.box_colour(44), ui::ChannelGrid::yellow_box());
  // With a single record, the one value is listed instead of a range.
  EXPECT_EQ(description_of(prog.window.chart()), "EPS B Bat Volt (mV): 1 value, 0");
}

TEST(Accessibility, TabVisitsTheGridRowByRowThenTheScrollBar) {
  ProgramWindow prog(com_b::profile());
  prog.window.show();
  QApplication::setActiveWindow(&prog.window);
  // Row 1: channels 0, 1, 2; row 2: 3, 4, 5; ... the last cell (11, 2) is channel 16.
  QWidget* w = prog.window.grid().options()[0];
  w->setFocus();
  std::vector<QWidget*> seen;
  // From option 0, the 30th press must land on the last cell and the 31st must leave the grid for
  // the scroll bar.
  for (int i = 0; i < 31; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    seen.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(seen[0], prog.window.grid().options()[1]);
  EXPECT_EQ(seen[1], prog.window.grid().options()[2]);
  EXPECT_EQ(seen[2], prog.window.grid().options()[3]);
  EXPECT_EQ(seen[29], prog.window.grid().options()[16]);  // cell (11, 2), the last one
  EXPECT_EQ(seen[30], prog.window.scroll_bar());
  // Backtab from the scroll bar returns to the last cell of the grid.
  QTest::keyClick(prog.window.scroll_bar(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), prog.window.grid().options()[16]);
  EXPECT_EQ(prog.session.selected_channel(), 0);  // moving the focus selects nothing
}

TEST(Accessibility, KeyboardSelectionAndRecordKeys) {
  testing::TempDir dir;
  ProgramWindow prog(obc::obcb_profile());
  std::string units;
  for (int i = 0; i < 4; ++i) {
    testing::Bytes a = testing::frame(0xBB, 0xA1);
    // Record i carries i + 1 in byte 6, so the four records differ; the last one shows 4 in
    // channel 0.
    a[6] = static_cast<std::uint8_t>(i + 1);
    units += testing::text_unit(a);
  }
  prog.window.load_entries({{dir.write("p.txt", units), InputKind::Text}});
  prog.window.show();
  QApplication::setActiveWindow(&prog.window);
  QRadioButton* selected = prog.window.grid().options()[15];
  selected->setFocus();
  // Only the fact that the selection leaves channel 15 and follows the checked option is tested,
  // not which channel it lands on.
  QTest::keyClick(selected, Qt::Key_Down);  // within the group, as usual
  EXPECT_NE(prog.session.selected_channel(), 15);
  EXPECT_TRUE(prog.window.grid()
                  .options()[static_cast<std::size_t>(prog.session.selected_channel())]
                  ->isChecked());
  // End, sent to whatever holds focus, jumps to the last of the four records.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  EXPECT_EQ(prog.counter(), "#4 / 4");
  EXPECT_EQ(prog.value(0), "4");
}

TEST(Accessibility, AboutBoxPicture) {
  // The braces build AboutTexts with an empty subtitle, version 1.3 and its date.
  ui::AboutBox box({"", "1.3", "21 September 2016"});
  EXPECT_EQ(name_of(box.findChild<QLabel*>("Picture")), "Satellite structure");
  EXPECT_EQ(name_of(box.findChild<QLabel*>("VersionLabel")), "Version 1.3    (21 September 2016)");
}

}  // namespace
}  // namespace k2
