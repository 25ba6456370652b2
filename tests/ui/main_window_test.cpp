// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <memory>

#include "profiles/com_a/com_a_profile.h"
#include "profiles/com_b/com_b_profile.h"
#include "profiles/obc/obc_profiles.h"
#include "tests/support/frames.h"
#include "tests/support/qt_text.h"
#include "tests/support/tempdir.h"
#include "tests/support/window_fixture.h"
#include "ui/about_box.h"
#include "ui/trend_chart.h"

namespace k2 {
namespace {

using testing::Bytes;
using testing::frame;
using testing::kiss_frame;
using testing::kiss_timestamp;
using testing::obcb_units;
using testing::ProgramWindow;
using testing::q;
using testing::read_file;
using testing::TempDir;
using testing::text_unit;

// Before any load every value box is empty, read-only and grey, no option is checked and the
// scroll bar's range is the single position 1 to 1, so there is always a valid record position
// even with no records.
TEST(MainWindow, StartUpState) {
  ProgramWindow p(obc::obcb_profile());
  EXPECT_EQ(p.window.objectName(), "Form1");
  EXPECT_EQ(p.window.windowTitle(), "Korvella-2 OBC B Reatltime Telemetry Decoder (QX4ZT)");
  for (QLineEdit* box : p.window.grid().values()) {
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->palette().color(QPalette::Base), ui::ChannelGrid::grey_box());
  }
  for (QRadioButton* b : p.window.grid().options()) EXPECT_FALSE(b->isChecked());
  EXPECT_EQ(p.counter(), "");
  EXPECT_EQ(p.status(), "");
  EXPECT_EQ(p.child<QGroupBox>("Frame1")->title(), "");
  EXPECT_EQ(p.child<QLabel>("Label3")->text(), "");
  EXPECT_EQ(p.child<QLabel>("Label7")->text(), "");
  EXPECT_EQ(p.window.scroll_bar()->minimum(), 1);
  EXPECT_EQ(p.window.scroll_bar()->maximum(), 1);
  // With tracking off, dragging the thumb does not change the record until the drag ends, which
  // ScrollChangeByBarAndKeys relies on.
  EXPECT_FALSE(p.window.scroll_bar()->hasTracking());
  EXPECT_TRUE(p.window.bar_box()->isChecked());
  EXPECT_TRUE(p.window.screenshot_button()->isVisibleTo(&p.window));
  // Channel 15 is the one checked once a file loads (see
  // LoadShowsTheFirstRecordWithTheInitialChannel); its label and unit are already in place before
  // any load.
  EXPECT_EQ(p.window.grid().options()[15]->text(), "COM A HAM DC Offs");
  EXPECT_EQ(p.window.grid().units()[15]->text(), "KHz");
  EXPECT_EQ(p.window.chart()->toolTip(), "graphical value");
}

// Each profile must show the same four menu bar entries, while the File menu differs: two open
// commands for OBC B and COM B, one for OBC A and COM A. Texts are compared exactly, spaces and
// case included.
TEST(MainWindow, MenusInOrderWithTheirKeys) {
  struct Case {
    const TelemetryProfile* profile;
    QStringList file_menu;
  };
  const Case cases[] = {
      {&obc::obcb_profile(),
       {"Open KISS File |Ctrl+K", "Open Textfile|Ctrl+O", "Save Screenshot|Ctrl+P",
        "Write Table File...|", "|", "Exit|Ctrl+Q"}},
      {&obc::obca_profile(),
       {"Open|Ctrl+O", "Save Screenshot|Ctrl+P", "Write Table File...|", "|", "Exit|Ctrl+Q"}},
      {&com_a::profile(),
       {"Open|Ctrl+O", "Save Screenshot|Ctrl+P", "Write Table File...|", "|", "Exit|Ctrl+Q"}},
      {&com_b::profile(),
       {"Open KISS File|Ctrl+K", "Open Text File|Ctrl+O", "Save Screenshot|Ctrl+P",
        "Write Table File...|", "|", "Exit|Ctrl+Q"}},
  };
  // Turns a menu into "text|shortcut" strings; a separator has no text and no shortcut, so it
  // appears as a lone "|".
  auto entries = [](QAction* menu) {
    QStringList out;
    for (QAction* a : menu->menu()->actions()) out << a->text() + "|" + a->shortcut().toString();
    return out;
  };
  for (const Case& c : cases) {
    ProgramWindow p(*c.profile);
    const QList<QAction*> bar = p.window.menuBar()->actions();
    // ASSERT rather than EXPECT, so that the indexing up to bar[3] below is never reached with
    // fewer entries.
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[0]->text(), "File");
    EXPECT_EQ(bar[1]->text(), "TLM File");
    EXPECT_EQ(bar[2]->text(), "View");
    EXPECT_EQ(bar[3]->text(), "Info");
    // Info is an action with no submenu of its own, so menu() is null.
    EXPECT_EQ(bar[3]->menu(), nullptr);  // a command on the bar itself
    EXPECT_EQ(entries(bar[0]), c.file_menu);
    EXPECT_EQ(entries(bar[1]), QStringList({"Write CSV File|Ctrl+S", "Write TLM File|Ctrl+T"}));
    EXPECT_EQ(entries(bar[2]),
              QStringList({"Go to Record...|Ctrl+G", "Frame Bytes|Ctrl+B", "|", "History...|"}));
  }
  // The screenshot command is there where the "S" button is.
  ProgramWindow p(com_b::profile());
  // Only the screenshot flag is changed from a default Settings; hiding it must hide the menu
  // command as well as the button.
  Settings hidden;
  hidden.screenshot = false;
  p.window.apply_settings(hidden);
  EXPECT_FALSE(p.child<QAction>("MnuScreenshot")->isVisible());
}

// For each profile, the client size and the geometry (x, y, width, height) of one channel's
// option, value box and unit label, of the Frame1 box and of the scroll bar are pinned to the
// pixel.
TEST(MainWindow, ControlPositionsInPixels) {
  struct Case {
    const TelemetryProfile* profile;
    QSize client;
    const char* option_name;
    int channel;
    QRect option;
    QRect value;
    QRect unit;
    QRect frame;
    QRect scroll;
  };
  // The cases fit a grid with rows 16 pixels apart from y 8 and columns 232 apart from x 8, so row
  // 6 is at 8 + 5*16 = 88 and column 2 at 8 + 232 = 240. Within a channel the value box starts 7
  // pixels after the option (240 + 129 + 7 = 376) and the unit 7 after the value (376 + 49 + 7 =
  // 432). The scroll bar and the frame both end at x 697.
  const Case cases[] = {
      // OBC B: channel 57 sits in row 6, column 2; its unit is 375 wide.
      // The programs with a live link have its row above the bottom line.
      {&obc::obcb_profile(),
       {701, 721},
       "Option1",
       57,
       {240, 88, 129, 17},
       {376, 88, 49, 19},
       {432, 88, 25, 17},
       {8, 352, 689, 313},
       {608, 692, 89, 25}},
      // Gyro Z: row 19, column 3, a wide unit label.
      {&obc::obca_profile(),
       {703, 701},
       "Option1",
       56,
       {472, 296, 129, 17},
       {608, 296, 49, 19},
       {664, 296, 33, 17},
       {8, 352, 689, 313},
       {608, 672, 89, 25}},
      {&com_a::profile(),
       {702, 649},
       "Option100",
       9,
       {8, 56, 129, 17},
       {144, 56, 49, 19},
       {200, 56, 25, 17},
       {8, 280, 689, 313},
       {608, 620, 89, 25}},
      {&com_b::profile(),
       {702, 578},
       "Option10",
       30,
       {240, 152, 129, 17},
       {376, 152, 49, 19},
       {432, 152, 25, 17},
       {8, 208, 689, 313},
       {608, 548, 89, 25}},
  };
  for (const Case& c : cases) {
    ProgramWindow p(*c.profile);
    // The program name is streamed into failures so a failing case tells which profile broke.
    const std::string name(c.profile->program_name);
    EXPECT_EQ(p.window.client()->size(), c.client) << name;
    QRadioButton* option = p.window.grid().options()[static_cast<std::size_t>(c.channel)];
    EXPECT_EQ(option->objectName(), c.option_name);
    // The "index" property must equal the channel's position in the grid, whatever the object name
    // is: "Option1" belongs to channel 57 in OBC B.
    EXPECT_EQ(option->property("index").toInt(), c.channel);
    EXPECT_EQ(option->geometry(), c.option) << name;
    EXPECT_EQ(p.window.grid().values()[static_cast<std::size_t>(c.channel)]->geometry(), c.value)
        << name;
    EXPECT_EQ(p.window.grid().units()[static_cast<std::size_t>(c.channel)]->geometry(), c.unit)
        << name;
    EXPECT_EQ(p.child<QGroupBox>("Frame1")->geometry(), c.frame) << name;
    EXPECT_EQ(p.window.scroll_bar()->geometry(), c.scroll) << name;
  }
}

// COM A's channels 23 and 25 are kept out of the client area altogether, with no overlap at all,
// while neighbouring channel 22 lies wholly inside it.
TEST(MainWindow, HiddenChannelsAreOutOfSight) {
  ProgramWindow p(com_a::profile());
  const QRect client(QPoint(0, 0), p.window.client()->size());
  for (int i : {23, 25}) {
    EXPECT_FALSE(client.intersects(p.window.grid().options()[i]->geometry())) << i;
    EXPECT_FALSE(client.intersects(p.window.grid().values()[i]->geometry())) << i;
  }
  EXPECT_TRUE(client.contains(p.window.grid().values()[22]->geometry()));
}

// obcb_units(5, 40) gives five units whose channel 0 starts at 40. After the load the counter
// shows record 1 of 5, the status shows the path, channel 15 is selected and yellow, and the
// scroll maximum and the chart rows both equal the record count.
TEST(MainWindow, LoadShowsTheFirstRecordWithTheInitialChannel) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  const std::string f = dir.write("pass.txt", obcb_units(5, 40));
  p.open(InputKind::Text, QStringList{q(f)});
  EXPECT_EQ(p.counter(), "#1 / 5");
  EXPECT_EQ(p.status(), q(f));
  EXPECT_EQ(p.value(0), "40");
  EXPECT_EQ(p.value(15), "-0.15");
  EXPECT_EQ(p.child<QLabel>("Label3")->text(), "10:00:00");
  EXPECT_EQ(p.child<QLabel>("Label5")->text(), "2000/00/00 00:00:00");
  EXPECT_EQ(p.child<QLabel>("Label7")->text(), "OBC B Realtime");
  EXPECT_EQ(p.child<QGroupBox>("Frame1")->title(), "COM A HAM DC Offs (KHz)");
  EXPECT_TRUE(p.window.grid().options()[15]->isChecked());
  EXPECT_EQ(p.box_colour(15), ui::ChannelGrid::yellow_box());
  EXPECT_EQ(p.box_colour(0), ui::ChannelGrid::white_box());
  EXPECT_EQ(p.window.scroll_bar()->maximum(), 5);
  EXPECT_EQ(p.window.chart()->rows(), 5);
  // The filter handed to the dialog, recorded as alternating description and pattern.
  EXPECT_EQ(p.dialogs.filters_seen,
            QStringList({"Text Files (*.txt)", "*.txt", "All Files (*.*)", "*.*"}));
}

// Each display kind of a channel is checked on a frame whose bytes are set to known values:
// boolean words, two decimals, a signed count and a binary string.
TEST(MainWindow, RecordViewPerDisplayKind) {
  TempDir dir;
  {
    ProgramWindow p(com_b::profile());
    Bytes a = frame(0x13, 0xA1, 61);
    a[55] = 2;     // TX Disable: True/False
    a[16] = 0x80;  // PA temperature 25.00
    a[17] = 0x0C;
    a[37] = 0xFF;  // Reset Count -1
    a[38] = 0xFF;
    p.open(InputKind::Text, QStringList{q(dir.write("b.txt", text_unit(a, "09:08:07")))});
    EXPECT_EQ(p.value(25), "True");
    EXPECT_EQ(p.value(26), "False");
    EXPECT_EQ(p.value(5), "25.00");
    EXPECT_EQ(p.value(15), "-1");
    // The time given to text_unit comes back with " UTC" after it for COM B, where OBC B shows its
    // time without it.
    EXPECT_EQ(p.child<QLabel>("Label3")->text(), "09:08:07 UTC");
    EXPECT_EQ(p.child<QLabel>("Label5"), nullptr);  // no OBC time field
    EXPECT_EQ(p.child<QGroupBox>("Frame1")->title(), "PA Temperature (C)");
  }
  {
    ProgramWindow p(com_a::profile());
    Bytes a = frame(0x12, 0xA1, 100);
    a[9] = 5;
    p.open(InputKind::Text, QStringList{q(dir.write("a.txt", text_unit(a)))});
    // The byte 5 of a binary channel is shown as eight digits, leading zeros included.
    EXPECT_EQ(p.value(1), "00000101");
    EXPECT_EQ(p.child<QGroupBox>("Frame1")->title(), "VBatt TX Voltage (V)");
  }
}

// A real mouse click needs the window shown. The point (5, 8) lies inside the 129 by 17 option.
TEST(MainWindow, ClickingAChannelSelectsIt) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  p.open(InputKind::Text, QStringList{q(dir.write("p.txt", obcb_units(3)))});
  p.window.show();
  QTest::mouseClick(p.window.grid().options()[0], Qt::LeftButton, {}, QPoint(5, 8));
  EXPECT_EQ(p.session.selected_channel(), 0);
  // With an empty unit the title is the bare channel name. With a unit, as for channel 44, the
  // unit follows in brackets.
  EXPECT_EQ(p.child<QGroupBox>("Frame1")->title(), "OBC A OnDuty Status");  // no unit: no brackets
  EXPECT_EQ(p.box_colour(0), ui::ChannelGrid::yellow_box());
  int yellow = 0;
  // Counts yellow boxes over channels 0 to 61. Exactly one must be yellow, so selecting a channel
  // also clears the highlight of the one before.
  for (int i = 0; i < 62; ++i) yellow += p.box_colour(i) == ui::ChannelGrid::yellow_box() ? 1 : 0;
  EXPECT_EQ(yellow, 1);
  EXPECT_FALSE(p.window.grid().options()[15]->isChecked());
  QTest::mouseClick(p.window.grid().options()[44], Qt::LeftButton, {}, QPoint(5, 8));
  EXPECT_EQ(p.child<QGroupBox>("Frame1")->title(), "EPS B Bat Volt (mV)");
}

// A file with no units, loaded after one with records, must clear every box rather than leave the
// earlier record on show. It resets the scroll bar to 1 of 1 and empties the chart, while the
// channel selection stays.
TEST(MainWindow, LoadWithoutRecordsShowsNoRecord) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  p.open(InputKind::Text, QStringList{q(dir.write("a.txt", obcb_units(4, 70)))});
  // Moves off record 1 first, so that the reset to 1 can be seen.
  p.window.scroll_bar()->setValue(3);
  const std::string empty = dir.write("b.txt", "no units\n");
  p.open(InputKind::Text, QStringList{q(empty)});
  EXPECT_EQ(p.counter(), "#1 / 0");
  for (int i = 0; i < 62; ++i) EXPECT_EQ(p.value(i), "") << i;  // not slot 1's record
  EXPECT_EQ(p.child<QLabel>("Label3")->text(), "");
  EXPECT_EQ(p.child<QLabel>("Label5")->text(), "");
  EXPECT_EQ(p.child<QLabel>("Label7")->text(), "");
  EXPECT_EQ(p.status(), q(empty) + ": no OBC B Realtime frames found");
  EXPECT_EQ(p.window.scroll_bar()->value(), 1);
  EXPECT_EQ(p.window.scroll_bar()->maximum(), 1);
  EXPECT_TRUE(p.window.grid().options()[15]->isChecked());
  EXPECT_EQ(p.window.chart()->rows(), 0);
}

// With obcb_units(9, 10), record n shows 10 + n - 1 in channel 0: record 4 shows 13 and record 7
// shows 16.
TEST(MainWindow, ScrollChangeByBarAndKeys) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  p.open(InputKind::Text, QStringList{q(dir.write("p.txt", obcb_units(9, 10)))});
  p.window.show();
  QScrollBar* bar = p.window.scroll_bar();
  bar->setValue(4);
  EXPECT_EQ(p.counter(), "#4 / 9");
  EXPECT_EQ(p.value(0), "13");
  // Dragging the thumb changes the view only when it is released.
  bar->setSliderDown(true);
  bar->setSliderPosition(7);
  EXPECT_EQ(p.value(0), "13");
  bar->setSliderDown(false);
  EXPECT_EQ(p.value(0), "16");
  // The record keys work wherever the focus is.
  QWidget* focus = p.window.grid().values()[3];
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_End);
  EXPECT_EQ(p.counter(), "#9 / 9");
  QTest::keyClick(focus, Qt::Key_Home);
  EXPECT_EQ(p.value(0), "10");
  // Right moves to record 2. With 9 records a tenth is under one, yet PageDown still moves by one,
  // to record 3.
  QTest::keyClick(focus, Qt::Key_Right);
  QTest::keyClick(focus, Qt::Key_PageDown);
  EXPECT_EQ(p.counter(), "#3 / 9");
  // A key on an option button moves the record, not the radio focus.
  QTest::keyClick(p.window.grid().options()[15], Qt::Key_Left);
  EXPECT_EQ(p.counter(), "#2 / 9");
  // QScrollBar clamps a value below its minimum, so the bar stays at 1.
  bar->setValue(0);  // below the minimum: stays on record 1
  EXPECT_EQ(bar->value(), 1);
}

// With 55 records a page is 5 records: PageDown goes 1 to 6, and on the bar 6 to 11. Three PageUps
// go 11, 6, 1 and then stay at 1, and PageDown at record 55 stays at 55.
TEST(MainWindow, PageKeysMoveByATenthOfTheRecords) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  p.open(InputKind::Text, QStringList{q(dir.write("p.txt", obcb_units(55)))});
  p.window.show();
  QScrollBar* bar = p.window.scroll_bar();
  QWidget* box = p.window.grid().values()[3];
  QTest::keyClick(box, Qt::Key_PageDown);
  EXPECT_EQ(p.counter(), "#6 / 55");
  QTest::keyClick(bar, Qt::Key_PageDown);  // on the scroll bar as well
  EXPECT_EQ(p.counter(), "#11 / 55");
  QTest::keyClick(box, Qt::Key_PageUp);
  QTest::keyClick(box, Qt::Key_PageUp);
  QTest::keyClick(box, Qt::Key_PageUp);
  EXPECT_EQ(p.counter(), "#1 / 55");
  QTest::keyClick(box, Qt::Key_End);
  QTest::keyClick(box, Qt::Key_PageDown);
  EXPECT_EQ(p.counter(), "#55 / 55");
  // A click beside the thumb still moves by one record.
  EXPECT_EQ(bar->pageStep(), 1);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(p.counter(), "#54 / 55");
}

// With nothing loaded the command only sets the status and asks nothing. The answers are used in
// order, one per trigger, and std::nullopt stands for a cancelled dialog.
TEST(MainWindow, GoToRecordByNumberOrTime) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  // Nothing loaded: nothing to ask.
  p.child<QAction>("MnuGoToRecord")->trigger();
  EXPECT_EQ(p.status(), "no record to go to");
  p.open(InputKind::Text, QStringList{q(dir.write("p.txt", obcb_units(50, 1)))});
  p.dialogs.text_answers = {QString("37"), QString("10:00:20"), QString("10:77"), std::nullopt};
  p.child<QAction>("MnuGoToRecord")->trigger();
  EXPECT_EQ(p.dialogs.last_question, "Record number (1 to 50) or time (HH:MM:SS):");
  // The answer "37" is read as a record number: record 37 shows 1 + 36 = 37 in channel 0.
  EXPECT_EQ(p.counter(), "#37 / 50");
  EXPECT_EQ(p.value(0), "37");
  p.child<QAction>("MnuGoToRecord")->trigger();  // units from 10:00:00 on, one a second
  // "10:00:20" is 20 seconds after the first unit, so it is record 21.
  EXPECT_EQ(p.counter(), "#21 / 50");
  p.child<QAction>("MnuGoToRecord")->trigger();
  // "10:77" is neither a number in range nor a valid time, so only the status changes and the
  // record stays.
  EXPECT_EQ(p.status(), "no record at \"10:77\"");
  EXPECT_EQ(p.counter(), "#21 / 50");
  p.child<QAction>("MnuGoToRecord")->trigger();  // cancelled
  EXPECT_EQ(p.counter(), "#21 / 50");
}

// A std::nullopt selection is a cancelled dialog: nothing is read and no message appears.
TEST(MainWindow, OpenCommandWithSeveralFilesAndCancel) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  // Cancel at start: nothing is read, no message.
  p.open(InputKind::Text, std::nullopt);
  EXPECT_EQ(p.session.store().count(), 0);
  EXPECT_EQ(p.counter(), "");
  EXPECT_TRUE(p.dialogs.messages.empty());
  // Three files, read in the dialog's order into one store.
  const QStringList three = {q(dir.write("c.txt", obcb_units(1, 30))),
                             q(dir.write("a.txt", obcb_units(2, 10))),
                             q(dir.write("b.txt", obcb_units(3, 20)))};
  p.open(InputKind::Text, three);
  // Files are read in the order given, not sorted: c.txt gives record 1 (30), a.txt records 2 and
  // 3 (10, 11), b.txt records 4 to 6 (20, 21, 22). The current path is the last file read.
  ASSERT_EQ(p.session.store().count(), 6);
  EXPECT_EQ(p.session.store().value(1, 0), 30);
  EXPECT_EQ(p.session.store().value(2, 0), 10);
  EXPECT_EQ(p.session.store().value(6, 0), 22);
  EXPECT_EQ(p.window.file_list().size(), 3u);
  EXPECT_EQ(p.session.current_path(), three[2].toStdString());
}

// A cancelled open after a KISS load must keep the store, the record position, the selected
// channel, the chart rows, the time label and the file list.
TEST(MainWindow, CancelLeavesTheWindowAsItWas) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  const Bytes a = frame(0xBB, 0xA1);
  const std::string kss =
      dir.write("p.kss", kiss_timestamp("2016-09-21 10:14:02") + kiss_frame(a) + kiss_frame(a));
  p.open(InputKind::Kiss, QStringList{q(kss)});
  EXPECT_EQ(p.dialogs.filters_seen,
            QStringList({"KISS Files (*.kss)", "*.kss", "All Files (*.*)", "*.*"}));
  ASSERT_EQ(p.session.store().count(), 2);
  p.window.scroll_bar()->setValue(2);
  p.window.grid().options()[3]->click();
  // While the dialog is open the record is still on show.
  QString shown_while_open;
  // The dialogs object runs while_open while its dialog is up, so the test can read the window at
  // that moment.
  p.dialogs.while_open = [&] { shown_while_open = p.value(15); };
  p.open(InputKind::Text, std::nullopt);
  EXPECT_EQ(shown_while_open, p.value(15));
  EXPECT_NE(p.value(15), "");
  EXPECT_EQ(p.session.store().count(), 2);
  EXPECT_EQ(p.counter(), "#2 / 2");
  EXPECT_EQ(p.window.scroll_bar()->value(), 2);
  EXPECT_TRUE(p.window.grid().options()[3]->isChecked());
  EXPECT_EQ(p.window.chart()->rows(), 2);
  // For a KISS file the time label shows the timestamp written into the file.
  EXPECT_EQ(p.child<QLabel>("Label3")->text(), "2016-09-21 10:14:02");
  EXPECT_EQ(p.window.file_list().size(), 1u);
  EXPECT_EQ(p.window.file_list()[0].kind, InputKind::Kiss);
}

// 200 long names are only named, not written. Their selection text is too long, so one message
// with no icon is shown, and the store, counter and file list keep the earlier file.
TEST(MainWindow, TooLongSelection) {
  TempDir dir;
  ProgramWindow p(com_a::profile());
  p.open(InputKind::Text, QStringList{q(dir.write("a.txt", text_unit(frame(0x12, 0xA1, 100))))});
  ASSERT_EQ(p.session.store().count(), 1);
  QStringList many;
  for (int i = 0; i < 200; ++i)
    many << q(dir.file("a_rather_long_file_name_" + std::to_string(i) + ".txt"));
  p.open(InputKind::Text, many);
  ASSERT_EQ(p.dialogs.messages.size(), 1u);
  EXPECT_EQ(p.dialogs.messages[0].text,
            QString::fromUtf8("Es wurden zu viele Dateien ausgew\u00e4hlt!"));
  EXPECT_EQ(p.dialogs.messages[0].title, "Korvella2 Telemetry Decoder");
  EXPECT_FALSE(p.dialogs.messages[0].icon);
  EXPECT_EQ(p.session.store().count(), 1);  // nothing read, nothing emptied
  EXPECT_EQ(p.counter(), "#1 / 1");
  EXPECT_EQ(p.window.file_list().size(), 1u);
}

// A single file counts its whole path, 14 here. Several files count the folder once, without its
// slash, then each name with one separator before it: 5 + 1 + 5 + 1 + 6 = 18. No files count 0.
TEST(MainWindow, SelectionTextLength) {
  EXPECT_EQ(ui::selection_text_length({"/data/pass.txt"}), 14);
  // "/data" NUL "a.txt" NUL "bb.txt"
  EXPECT_EQ(ui::selection_text_length({"/data/a.txt", "/data/bb.txt"}), 5 + 1 + 5 + 1 + 6);
  EXPECT_EQ(ui::selection_text_length({}), 0);
}

// The batch stops at the missing second file: a.txt's 2 records stay, c.txt's 3 are never read,
// and the status names the file that failed.
TEST(MainWindow, FileDeletedBeforeItsTurnEndsTheBatch) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  p.open(InputKind::Text, QStringList{q(dir.write("a.txt", obcb_units(2))), q(dir.file("gone.txt")),
                                      q(dir.write("c.txt", obcb_units(3)))});
  EXPECT_EQ(p.session.store().count(), 2);
  EXPECT_EQ(p.status(), q(dir.file("gone.txt")) + " could not be read");
}

// A zero-delay timer fires while the batch handles events between files. At that point the open
// command is disabled and a further open is ignored, so only one dialog is ever opened and both
// files' 4 records arrive.
TEST(MainWindow, NoNestedBatchWhileOneRuns) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  const QStringList files = {q(dir.write("a.txt", obcb_units(2))),
                             q(dir.write("b.txt", obcb_units(2)))};
  bool tried = false;
  QTimer::singleShot(0, [&] {
    tried = true;
    EXPECT_TRUE(p.window.batch_running());
    EXPECT_FALSE(p.child<QAction>("MnuOpenTextFile")->isEnabled());
    p.window.open_command(InputKind::Text);  // ignored while the batch runs
  });
  p.open(InputKind::Text, files);
  EXPECT_TRUE(tried);
  EXPECT_EQ(p.dialogs.dialogs_opened, 1);
  EXPECT_EQ(p.session.store().count(), 4);
  EXPECT_TRUE(p.child<QAction>("MnuOpenTextFile")->isEnabled());
}

// Exit is triggered from inside the batch, through the status line's textChanged signal when it
// first shows a file name.
TEST(MainWindow, ExitDuringABatchStopsItCleanly) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  const QStringList files = {q(dir.write("a.txt", obcb_units(2))),
                             q(dir.write("b.txt", obcb_units(3))),
                             q(dir.write("c.txt", obcb_units(4)))};
  // Exit is chosen while the window handles events between files, here as
  // the first file is shown in the status line.
  QObject::connect(p.child<QLineEdit>("Text4"), &QLineEdit::textChanged, [&](const QString& t) {
    if (t == files[0]) p.child<QAction>("MenuFileExit")->trigger();
  });
  p.open(InputKind::Text, files);
  // The store is expected to be empty, and the batch no longer running, once open returns.
  EXPECT_EQ(p.session.store().count(), 0);  // the files after the exit are not read
  EXPECT_FALSE(p.window.batch_running());
}

// 200 files of two units each make 400 records. The spy counts redrawn signals, so one redraw per
// file would show here as more than 2.
TEST(MainWindow, LongBatchDrawsTheChartOnceAtTheEnd) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  p.window.show();
  p.session.set_view_interval(std::chrono::hours(1));
  std::vector<BatchEntry> files;
  for (int i = 0; i < 200; ++i) {
    files.push_back(
        {dir.write("f" + std::to_string(i) + ".txt", obcb_units(2, i)), InputKind::Text});
  }
  QSignalSpy drawn(p.window.chart(), &ui::TrendChart::redrawn);
  p.window.load_entries(files);
  EXPECT_EQ(drawn.size(), 2);  // emptied as the load begins, drawn once it has ended
  EXPECT_EQ(p.window.chart()->rows(), 400);
  EXPECT_EQ(p.counter(), "#1 / 400");
  EXPECT_EQ(p.status(), q(files.back().path));
  EXPECT_EQ(p.window.scroll_bar()->maximum(), 400);
  // The first file is obcb_units(2, 0), so record 1 shows 0.
  EXPECT_EQ(p.value(0), "0");
}

// Dropped URLs are loaded as one batch. The text file gives 2 records and the KISS file 3, and the
// https URL is no local file, so nothing is read from it.
TEST(MainWindow, DroppedFilesLoadAsOneBatch) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  const Bytes a = frame(0xBB, 0xA1);
  const std::string kss = dir.write("p.kss", kiss_frame(a) + kiss_frame(a) + kiss_frame(a));
  const std::string txt = dir.write("p.txt", obcb_units(2));
  p.window.drop_urls({QUrl::fromLocalFile(q(txt)), QUrl::fromLocalFile(q(kss)),
                      QUrl("https://example.org/x.txt")});
  EXPECT_EQ(p.session.store().count(), 5);  // each file with the reader its name picks
  EXPECT_EQ(p.session.current_path(), kss);
}

// In the window as on the command line, an output named like a file of the
// batch is refused and the file stays.
TEST(MainWindow, ExportNeverReplacesAnInput) {
  // The CSV output of pass.csv would be pass.csv itself (pass.txt gives pass.csv in
  // ExportsThroughTheMenu), so the export is refused and the input's bytes stay unchanged.
  TempDir dir;
  ProgramWindow p(com_b::profile());
  const std::string content = text_unit(frame(0x13, 0xA1, 61));
  const std::string f = dir.write("pass.csv", content);
  p.open(InputKind::Text, QStringList{q(f)});
  p.child<QAction>("WriteCSVFile")->trigger();
  EXPECT_EQ(p.status(), q(f) + " could not be written: it is an input file");
  EXPECT_EQ(read_file(f), content);
}

// A file name that is no UTF-8 (a Latin-1 "é") is read under its own bytes,
// whether dropped on the window or named on the command line, and the
// status line shows it readably. The file dialog hands over URLs, which keep
// the bytes too.
TEST(MainWindow, FileNameBytesAreKeptAndShownReadably) {
  TempDir dir;
  // The name holds the single byte 0xE9, which is no valid UTF-8. The status is expected to show
  // it as the character U+00E9.
  const std::string latin1 = dir.write("pass\xE9.txt", obcb_units(3));
  const QString shown = q(dir.file("pass")) + QChar(0xE9) + ".txt";
  // The URL carries the byte as %E9, so dropping it must reach the same raw path.
  const QUrl url =
      QUrl::fromEncoded("file://" + QByteArray::fromStdString(dir.file("pass")) + "%E9.txt");
  ProgramWindow dropped(obc::obcb_profile());
  dropped.window.drop_urls({url});
  EXPECT_EQ(dropped.session.current_path(), latin1);
  EXPECT_EQ(dropped.session.store().count(), 3);
  EXPECT_EQ(dropped.status(), shown);

  ProgramWindow named(obc::obcb_profile());
  named.window.load_entries({{latin1, InputKind::Text}});
  EXPECT_EQ(named.session.store().count(), 3);
  EXPECT_EQ(named.status(), shown);

  // A UTF-8 name with a space, an em dash, '#' and '%', characters a URL has to escape, must
  // arrive at the session byte for byte.
  const std::string utf8 = dir.write("p\xC3\xA4ss \xE2\x80\x94 #1%.txt", obcb_units(2));
  ProgramWindow chosen(obc::obcb_profile());
  chosen.open(InputKind::Text, QStringList{QString::fromUtf8(utf8)});
  EXPECT_EQ(chosen.session.current_path(), utf8);
  EXPECT_EQ(chosen.session.store().count(), 2);
  EXPECT_EQ(chosen.status(), QString::fromUtf8(utf8));
}

// The cases pin the label step at 100 rows, just above it, and at 125 and 175, where 125 gives 2
// and 175 gives 4. A change in how the step is rounded shows up here.
TEST(MainWindow, ChartRowsLabelsAndSpacing) {
  TempDir dir;
  struct Case {
    int rows;
    int step;
  };
  const Case cases[] = {{100, 0}, {101, 2}, {125, 2}, {150, 3}, {175, 4}};
  for (const Case& c : cases) {
    ProgramWindow p(obc::obcb_profile());
    p.open(InputKind::Text, QStringList{q(dir.write("p.txt", obcb_units(c.rows)))});
    EXPECT_EQ(p.window.chart()->rows(), c.rows);
    EXPECT_EQ(p.window.chart()->label_step(), c.step) << c.rows;
  }
}

// The bar box switches the chart between bars and lines even with no rows. The selected channel
// before any load is 0, so the initial channel 15 is applied only by a load.
TEST(MainWindow, BarLineToggleBeforeAnyLoad) {
  ProgramWindow p(obc::obcb_profile());
  p.window.bar_box()->setChecked(false);
  EXPECT_EQ(p.window.chart()->rows(), 0);
  EXPECT_FALSE(p.window.chart()->bars());
  p.window.bar_box()->setChecked(true);
  EXPECT_TRUE(p.window.chart()->bars());
  EXPECT_EQ(p.session.selected_channel(), 0);
}

// Switching to lines redraws with the same 12 rows and keeps channel 0 and its title.
TEST(MainWindow, ToggleKeepsTheChannelAndRows) {
  TempDir dir;
  ProgramWindow p(obc::obcb_profile());
  p.open(InputKind::Text, QStringList{q(dir.write("p.txt", obcb_units(12)))});
  p.window.grid().options()[0]->click();
  p.window.bar_box()->click();
  EXPECT_FALSE(p.window.chart()->bars());
  EXPECT_EQ(p.window.chart()->rows(), 12);
  EXPECT_EQ(p.session.selected_channel(), 0);
  EXPECT_EQ(p.child<QGroupBox>("Frame1")->title(), "OBC A OnDuty Status");
}

// With nothing loaded the export only sets the status. Otherwise each output is written beside the
// input with its extension replaced: pass.txt gives pass.csv and pass.tlm.
TEST(MainWindow, ExportsThroughTheMenu) {
  TempDir dir;
  ProgramWindow p(com_b::profile());
  p.child<QAction>("WriteCSVFile")->trigger();
  EXPECT_EQ(p.status(), "no input file");
  const std::string f = dir.write("pass.txt", text_unit(frame(0x13, 0xA1, 61)));
  p.open(InputKind::Text, QStringList{q(f)});
  p.child<QAction>("WriteCSVFile")->trigger();
  EXPECT_EQ(p.status(), q(dir.file("pass.csv")) + " has been written");
  p.child<QAction>("WriteTLMFile")->trigger();
  EXPECT_EQ(p.status(), q(dir.file("pass.tlm")) + " has been written");
  const std::string csv = read_file(dir.file("pass.csv"));
  // The CSV line begins with the boolean channels as words separated by semicolons.
  EXPECT_EQ(csv.substr(0, 36), "False;False;False;False;False;True;F");
  const std::string tlm = read_file(dir.file("pass.tlm"));
  EXPECT_EQ(tlm.substr(0, 70),
            "Korvella-2 COM B (FSK Transceiver) Telemetry - Channel Listing (QX4ZT)");
}

// Info opens the about box without blocking the window. A second trigger reuses the open box, and
// after it is closed a trigger shows it again.
TEST(MainWindow, InfoOpensOneNonModalAboutBox) {
  ProgramWindow p(com_a::profile());
  p.window.show();
  p.child<QAction>("MnuInfo")->trigger();
  ui::AboutBox* box = p.window.about_box();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  p.child<QAction>("MnuInfo")->trigger();
  EXPECT_EQ(p.window.about_box(), box);
  box->close();
  p.child<QAction>("MnuInfo")->trigger();
  EXPECT_TRUE(p.window.about_box()->isVisible());
}

}  // namespace
}  // namespace k2
