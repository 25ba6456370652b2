// SPDX-License-Identifier: GPL-3.0-or-later
// The about box of the four programs: texts, layout in pixels, picture, icon
// and reopening.
#include "ui/about_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTest>
#include <cstdlib>
#include <ostream>
#include <string>

#include "core/version.h"

namespace {

using k2::ui::AboutBox;
using k2::ui::AboutTexts;

// One row of the parameterised suite: the texts handed to AboutBox for a program, and the pixel
// rows its elements must land on. A program with a subtitle pushes rights, callsign and version
// frame further down: 40, 72 and 96 without one, 48, 88 and 104 with one.
struct Program {
  const char* name;
  const char* version;
  const char* date;
  const char* subtitle;  // empty: the program has none
  const char* version_label;
  // rights_y, callsign_y and frame_y are top edges in the dialog's client coordinates, as rect_in
  // measures them. LicenseLabel and ProgramVersionLabel share the rows of rights and callsign.
  int rights_y;  // px
  int callsign_y;
  int frame_y;
};

// gtest finds this overload by argument-dependent lookup, so a failing parameter is printed as its
// program name instead of a dump of the struct.
void PrintTo(const Program& program, std::ostream* out) {
  *out << program.name;
}

const Program kPrograms[] = {
    {"obcb", "1.3", "21 September 2016", "", "Version 1.3    (21 September 2016)", 40, 72, 96},
    {"obca", "0.4", "19 June 2016", "", "Version 0.4    (19 June 2016)", 40, 72, 96},
    {"coma", "0.1", "20 June 2016", "COM A (SDR transceiver)", "Version 0.1    (20 June 2016)", 48,
     88, 104},
    {"comb", "0.4", "30 September 2016", "COM B (FSK transceiver)",
     "Version 0.4    (30 September 2016)", 48, 88, 104},
};

// Fills AboutTexts in the order subtitle, version, date. An empty subtitle becomes an empty
// QString, and the tests expect AboutBox to leave SubtitleLabel out entirely for it.
AboutTexts texts_of(const Program& program) {
  return {QString::fromLatin1(program.subtitle), QString::fromLatin1(program.version),
          QString::fromLatin1(program.date)};
}

// subtitle is never null in kPrograms, so its first character alone tells whether it is empty.
bool has_subtitle(const Program& program) {
  return *program.subtitle != '\0';
}

// Searches the whole child tree by object name and gives nullptr when there is no such label,
// which most tests assert against before use.
QLabel* label(const QWidget& box, const char* name) {
  return box.findChild<QLabel*>(QString::fromLatin1(name));
}

// Position relative to the dialog's client area, whatever the parent chain.
QRect rect_in(const QWidget& box, const QWidget* widget) {
  // Maps the widget's own origin through every parent up to box, so labels nested inside
  // VersionFrame are measured in the same coordinates as direct children of the dialog.
  return QRect(widget->mapTo(&box, QPoint(0, 0)), widget->size());
}

// Alpha is ignored here, so callers that care about transparency filter those pixels themselves.
bool is_grey(QRgb pixel) {
  return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
}

class AboutBoxProgram : public ::testing::TestWithParam<Program> {};

// Every label is looked up by object name, so renaming one in AboutBox breaks these tests even
// when the layout itself is unchanged.
TEST_P(AboutBoxProgram, ShowsTheProgramsVersionAndSubtitle) {
  const Program& program = GetParam();
  AboutBox box(texts_of(program));
  box.show();
  // Waits until the window is really exposed, so that the labels are laid out and shown before
  // their visibility is checked.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

  QLabel* version = label(box, "VersionLabel");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text().toStdString(), program.version_label);
  // The version text must sit inside VersionFrame, not directly in the dialog;
  // CentresTheVersionInItsFrame relies on the same nesting.
  EXPECT_EQ(version->parentWidget(), box.findChild<QFrame*>(QStringLiteral("VersionFrame")));

  QLabel* subtitle = label(box, "SubtitleLabel");
  if (has_subtitle(program)) {
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text().toStdString(), program.subtitle);
    EXPECT_TRUE(subtitle->isVisible());
  } else {
    // Without a subtitle the label must not exist at all; a hidden label would fail here.
    EXPECT_EQ(subtitle, nullptr);
  }

  // The fixed texts are the same for all four programs; each pair is an object name and its exact
  // expected text.
  for (const auto& [name, text] :
       {std::pair{"TitleLabel", "Korvella-2 Telemetry Decoder"},
        std::pair{"CallsignLabel", "QX4ZT"}, std::pair{"RightsLabel", "(c) QX4ZT"},
        std::pair{"HomepageLabel", "Homepage:"},
        std::pair{"WebLabel", "https://korvella2.example.org"},
        std::pair{"MailCaptionLabel", "e-mail:"}, std::pair{"MailLabel", "qx4zt@example.org"},
        std::pair{"LicenseLabel", "License: GPL-3.0-or-later"}}) {
    QLabel* fixed = label(box, name);
    ASSERT_NE(fixed, nullptr) << name;
    EXPECT_EQ(fixed->text().toStdString(), text) << name;
    EXPECT_TRUE(fixed->isVisible()) << name;
  }
  QLabel* disclaimer = label(box, "DisclaimerLabel");
  ASSERT_NE(disclaimer, nullptr);
  EXPECT_TRUE(disclaimer->wordWrap());
  // Only the length is checked, so the disclaimer's wording may change as long as it wraps and
  // stays over 100 characters.
  EXPECT_GT(disclaimer->text().size(), 100);
}

// Beside the historic release line, the program's current version, as
// --version prints it: the running program's name and the project version.
TEST_P(AboutBoxProgram, ShowsTheProgramVersionBesideTheReleaseLine) {
  const Program& program = GetParam();
  // applicationName is process-wide state, so it is saved and put back right after the box is
  // built. The label must therefore take its text during construction, because afterwards the name
  // is already restored.
  const QString old_name = QCoreApplication::applicationName();
  const QString name = QString::fromLatin1(program.name) + QStringLiteral("_decoder");
  QCoreApplication::setApplicationName(name);
  AboutBox box(texts_of(program));
  QCoreApplication::setApplicationName(old_name);

  const QLabel* current = label(box, "ProgramVersionLabel");
  ASSERT_NE(current, nullptr);
  // For the obcb row the expected text is "obcb_decoder", a blank, then k2::kProgramVersion.
  EXPECT_EQ(current->text(), name + QLatin1Char(' ') + QString::fromLatin1(k2::kProgramVersion));
  EXPECT_TRUE(current->alignment() & Qt::AlignRight);
  // The project version, never the profile's: "1.3" must not stand in for it.
  EXPECT_FALSE(current->text().endsWith(QLatin1Char(' ') + QString::fromLatin1(program.version)));
}

TEST_P(AboutBoxProgram, IsAFixedSizeNonModalWindowNamedInfo) {
  AboutBox box(texts_of(GetParam()));
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

  EXPECT_EQ(box.windowTitle(), QStringLiteral("Info"));
  EXPECT_EQ(box.objectName(), QStringLiteral("Info"));
  // Minimum and maximum both equal 574 by 283, so the box cannot be resized. This is what lets the
  // placement test expect exact pixels.
  EXPECT_EQ(box.size(), QSize(574, 283));
  EXPECT_EQ(box.minimumSize(), QSize(574, 283));
  EXPECT_EQ(box.maximumSize(), QSize(574, 283));
  EXPECT_FALSE(box.isModal());
  EXPECT_EQ(box.windowModality(), Qt::NonModal);
  // Closing must only hide the box; ReopeningShowsTheSameTexts depends on this.
  EXPECT_FALSE(box.testAttribute(Qt::WA_DeleteOnClose));

  const Qt::WindowFlags flags = box.windowFlags();
  // Masking with WindowType_Mask isolates the window type from the hint bits, which are checked
  // one by one below.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(box.windowIcon().isNull());

  // White client area, at the corners and in the gap between the left
  // column and the picture.
  const QImage image = box.grab().toImage();
  // (260, 100) lies between the left column, which ends at 8 + 225 = 233, and the picture, which
  // starts at x 264. (572, 281) is one pixel in from the bottom-right corner of the 574 by 283
  // area.
  for (const QPoint point : {QPoint(1, 1), QPoint(572, 281), QPoint(260, 100), QPoint(1, 281)})
    EXPECT_EQ(image.pixelColor(point), QColor(Qt::white)) << point.x() << "," << point.y();
}

TEST_P(AboutBoxProgram, PlacesTheElementsAtTheirPixelPositions) {
  const Program& program = GetParam();
  AboutBox box(texts_of(program));
  struct Placement {
    const char* name;
    QRect rect;
  };
  // The expected top-left corner and height of each element in client coordinates; a width of 0
  // means the width goes unchecked.
  std::vector<Placement> placements = {
      {"TitleLabel", QRect(8, 8, 0, 25)},
      {"RightsLabel", QRect(8, program.rights_y, 0, 17)},
      {"CallsignLabel", QRect(8, program.callsign_y, 0, 17)},
      {"VersionFrame", QRect(8, program.frame_y, 225, 41)},
      {"HomepageLabel", QRect(8, 152, 0, 16)},
      {"WebLabel", QRect(72, 152, 0, 16)},
      {"MailCaptionLabel", QRect(8, 168, 0, 16)},
      {"MailLabel", QRect(72, 168, 0, 16)},
      {"Picture", QRect(264, 8, 307, 175)},
      {"DisclaimerLabel", QRect(8, 192, 553, 81)},
      // Flush with the version frame's right edge (8 + 225).
      {"LicenseLabel", QRect(72, program.rights_y, 161, 17)},
      {"ProgramVersionLabel", QRect(72, program.callsign_y, 161, 17)},
  };
  // The subtitle row at y 32 exists only for programs that have one, and it is why their rights
  // and callsign rows start lower.
  if (has_subtitle(program)) placements.push_back({"SubtitleLabel", QRect(8, 32, 0, 17)});

  for (const Placement& expected : placements) {
    // Each element is looked up as a QWidget, so the frame and the picture are checked along with
    // the labels.
    const auto* widget = box.findChild<QWidget*>(QString::fromLatin1(expected.name));
    ASSERT_NE(widget, nullptr) << expected.name;
    const QRect actual = rect_in(box, widget);
    EXPECT_EQ(actual.topLeft(), expected.rect.topLeft()) << expected.name;
    EXPECT_EQ(actual.height(), expected.rect.height()) << expected.name;
    // Widths of one-line labels may grow to their text; 0 leaves them out.
    if (expected.rect.width() > 0) {
      EXPECT_EQ(actual.width(), expected.rect.width()) << expected.name;
    }
  }
}

TEST_P(AboutBoxProgram, ShowsEveryTextWholeAndNothingOverlapsThePicture) {
  AboutBox box(texts_of(GetParam()));
  // Every label must lie wholly inside this rectangle, which starts at the dialog's origin.
  const QRect client(QPoint(0, 0), box.size());
  const QRect picture = rect_in(box, label(box, "Picture"));

  // Every label is visited, including any added later, so a new text is covered without changing
  // this test; only the picture label is skipped.
  for (const QLabel* text : box.findChildren<QLabel*>()) {
    if (text->objectName() == QStringLiteral("Picture")) continue;
    const std::string name = text->objectName().toStdString();
    const QRect rect = rect_in(box, text);
    EXPECT_TRUE(client.contains(rect)) << name;
    EXPECT_FALSE(rect.intersects(picture)) << name;

    const QFontMetrics metrics(text->font());
    if (text->wordWrap()) {
      // Lays the text out in the label's own width inside a 10000 px tall box, so the height
      // returned is what wrapping needs. If it exceeded the label's height, the last lines would
      // be clipped.
      const QRect needed =
          metrics.boundingRect(QRect(0, 0, rect.width(), 10000), Qt::TextWordWrap, text->text());
      EXPECT_LE(needed.height(), rect.height()) << name;
    } else {
      // A one-line label must fit its full text width and one line of the font's height.
      EXPECT_LE(metrics.horizontalAdvance(text->text()), rect.width()) << name;
      EXPECT_LE(metrics.height(), rect.height()) << name;
    }
  }

  // Side by side on a row, the texts do not meet: rights holder and licence,
  // callsign and program version (both right-aligned), caption and address.
  for (const auto& [left, right] : {std::pair{"RightsLabel", "LicenseLabel"},
                                    std::pair{"CallsignLabel", "ProgramVersionLabel"}}) {
    const QLabel* l = label(box, left);
    const QLabel* r = label(box, right);
    // The left texts are left-aligned, so their ink ends at the label's left edge plus the text's
    // advance.
    const int left_end =
        rect_in(box, l).left() + QFontMetrics(l->font()).horizontalAdvance(l->text());
    // The right texts are right-aligned, so their ink starts at the right edge minus the advance.
    // The two must be more than 4 px apart.
    const int right_start =
        rect_in(box, r).right() - QFontMetrics(r->font()).horizontalAdvance(r->text());
    EXPECT_LT(left_end + 4, right_start) << left << " / " << right;
  }
  // Caption and address are separate labels on one row, so here whole rectangles are compared and
  // must not touch.
  EXPECT_LT(rect_in(box, label(box, "HomepageLabel")).right(),
            rect_in(box, label(box, "WebLabel")).left());
  EXPECT_LT(rect_in(box, label(box, "MailCaptionLabel")).right(),
            rect_in(box, label(box, "MailLabel")).left());
}

TEST_P(AboutBoxProgram, CentresTheVersionInItsFrame) {
  AboutBox box(texts_of(GetParam()));
  const auto* frame = box.findChild<QFrame*>(QStringLiteral("VersionFrame"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->frameShape(), QFrame::Box);
  EXPECT_EQ(frame->frameShadow(), QFrame::Plain);
  EXPECT_EQ(frame->lineWidth(), 1);

  const QLabel* version = label(box, "VersionLabel");
  ASSERT_NE(version, nullptr);
  EXPECT_TRUE(version->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(frame->contentsRect().contains(version->geometry()));
  // Comparing left plus right, instead of halving, avoids integer rounding. A difference of 1
  // means half a pixel of offset, which an odd difference between the frame and label widths makes
  // unavoidable.
  const int label_centre = version->geometry().left() + version->geometry().right();
  const int frame_centre = frame->contentsRect().left() + frame->contentsRect().right();
  EXPECT_LE(std::abs(label_centre - frame_centre), 1);  // both doubled
}

TEST_P(AboutBoxProgram, ColoursAndFontsOfTheLabels) {
  const Program& program = GetParam();
  AboutBox box(texts_of(program));
  const auto colour = [&](const char* name) {
    return label(box, name)->palette().color(QPalette::WindowText);
  };
  for (const char* address : {"WebLabel", "MailLabel"}) {
    EXPECT_EQ(colour(address), QColor(0, 0, 255)) << address;
    EXPECT_TRUE(label(box, address)->font().underline()) << address;
  }
  for (const char* plain : {"HomepageLabel", "MailCaptionLabel", "TitleLabel", "CallsignLabel"}) {
    EXPECT_EQ(colour(plain), QColor(Qt::black)) << plain;
    EXPECT_FALSE(label(box, plain)->font().underline()) << plain;
  }
  EXPECT_TRUE(label(box, "CallsignLabel")->font().bold());
  EXPECT_EQ(colour("DisclaimerLabel"), QColor(128, 128, 128));
  // Only the ordering of point sizes is required, not any particular size.
  EXPECT_GT(label(box, "TitleLabel")->font().pointSizeF(),
            label(box, "VersionLabel")->font().pointSizeF());
  if (has_subtitle(program)) {
    EXPECT_EQ(colour("SubtitleLabel"), QColor(0, 128, 128));
    EXPECT_TRUE(label(box, "SubtitleLabel")->font().bold());
  }
}

TEST_P(AboutBoxProgram, ShowsAGreyscalePictureOfTheSatellite) {
  AboutBox box(texts_of(GetParam()));
  const QLabel* picture = label(box, "Picture");
  ASSERT_NE(picture, nullptr);
  const QPixmap pixmap = picture->pixmap();
  ASSERT_FALSE(pixmap.isNull());
  // Same 307 by 175 as the Picture element in the placement test, so the picture is shown at its
  // own size.
  EXPECT_EQ(pixmap.size(), QSize(307, 175));

  const QImage image = pixmap.toImage();
  int dark = 0;
  int light = 0;
  // Samples every 7th column of every 5th row. Every sample must be grey, and since grey pixels
  // have equal channels, red serves as the grey level.
  for (int y = 0; y < image.height(); y += 5) {
    for (int x = 0; x < image.width(); x += 7) {
      const QRgb pixel = image.pixel(x, y);
      ASSERT_TRUE(is_grey(pixel)) << x << "," << y;
      // Levels under 96 count as dark and levels over 192 as light; mid greys count as neither.
      if (qRed(pixel) < 96) ++dark;
      if (qRed(pixel) > 192) ++light;
    }
  }
  // A drawing, not an empty or a uniform picture.
  EXPECT_GT(dark, 20);
  EXPECT_GT(light, 20);
}

TEST_P(AboutBoxProgram, ReopeningShowsTheSameTexts) {
  const Program& program = GetParam();
  // Lists the object name and text of every label, sorted so that child order does not affect the
  // comparison.
  const auto snapshot = [](const QWidget& box) {
    QStringList texts;
    for (const QLabel* text : box.findChildren<QLabel*>())
      texts << text->objectName() + QLatin1Char('=') + text->text();
    texts.sort();
    return texts;
  };

  QWidget owner;
  // QPointer turns null if the box is deleted, which lets the test tell hiding from deletion after
  // close().
  QPointer<AboutBox> box = new AboutBox(texts_of(program), &owner);
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  const QStringList first = snapshot(*box);

  EXPECT_TRUE(box->close());
  // Runs pending events, so that any deferred deletion would already have happened before the null
  // check.
  QApplication::processEvents();
  ASSERT_FALSE(box.isNull()) << "closing must not delete the window";
  EXPECT_FALSE(box->isVisible());

  box->show();
  box->raise();
  box->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  EXPECT_EQ(snapshot(*box), first);
  EXPECT_EQ(label(*box, "VersionLabel")->text().toStdString(), program.version_label);

  // A window made afresh after the first one is gone shows the same.
  delete box.data();
  AboutBox again(texts_of(program), &owner);
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  EXPECT_EQ(snapshot(again), first);
}

// The name generator appends each program's name to the test name, e.g.
// .../ShowsTheProgramsVersionAndSubtitle/obcb.
INSTANTIATE_TEST_SUITE_P(Programs, AboutBoxProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.name);
                         });

TEST(AboutBoxVersionText, PutsFourBlanksBeforeTheBracketedDate) {
  struct Case {
    const char* version;
    const char* date;
    const char* expected;
  };
  // Nothing is trimmed or filled in. Empty version and date give "Version", one blank, four blanks
  // and "()"; " 2 " keeps its own blanks on both sides.
  const Case cases[] = {
      {"1.3", "21 September 2016", "Version 1.3    (21 September 2016)"},
      {"0.4", "19 June 2016", "Version 0.4    (19 June 2016)"},
      {"10.12", "1 May 2020", "Version 10.12    (1 May 2020)"},
      {"", "", "Version     ()"},
      {" 2 ", "x", "Version  2     (x)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AboutBox::version_text(QString::fromLatin1(c.version), QString::fromLatin1(c.date))
                  .toStdString(),
              c.expected);
  }
  // Latin-1 beyond ASCII, as a profile may hold, passes through unchanged.
  EXPECT_EQ(AboutBox::version_text(QStringLiteral("1.0"), QString::fromLatin1("3 M\xe4rz 2016")),
            QString::fromLatin1("Version 1.0    (3 M\xe4rz 2016)"));
}

TEST(ProgramIcon, IsAColourfulSatelliteFrom16To64Pixels) {
  const QIcon icon = k2::ui::program_icon();
  ASSERT_FALSE(icon.isNull());
  // Both the smallest and the largest side must be among the icon's own listed sizes.
  EXPECT_TRUE(icon.availableSizes().contains(QSize(64, 64)));
  EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));

  for (const int side : {16, 64}) {
    const QImage image = icon.pixmap(side, side).toImage();
    ASSERT_EQ(image.size(), QSize(side, side));
    int covered = 0;
    int coloured = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const QRgb pixel = image.pixel(x, y);
        // A pixel at least half opaque counts as covered; any visible pixel whose channels differ
        // counts as coloured.
        if (qAlpha(pixel) >= 128) ++covered;
        if (qAlpha(pixel) > 0 && !is_grey(pixel)) ++coloured;
      }
    }
    // A drawing that covers a good part of its square, in colour, with a
    // transparent background around it.
    EXPECT_GT(covered, side * side / 5) << side;
    EXPECT_LT(covered, side * side) << side;
    EXPECT_GT(coloured, side * side / 8) << side;
  }
}

}  // namespace
