// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_box.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QSvgRenderer>
#include <algorithm>

#include "core/version.h"
#include "ui/fonts.h"
#include "ui/labels.h"
#include "ui/twips.h"

// The pictures live in the resources of the static k2_ui library; a static
// library's resources are only linked in when something refers to them, so
// they are registered here, outside any namespace as the macro requires.
static void k2_register_ui_resources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(resources);
    return true;
  }();
  (void)registered;
}

namespace k2::ui {
namespace {

constexpr char kSatellitePicture[] = ":/k2/images/satellite.svg";
constexpr char kIconPicture[] = ":/k2/images/icon.svg";

const QString kTitle = QStringLiteral("Korvella-2 Telemetry Decoder");
const QString kCallsign = QStringLiteral("QX4ZT");
const QString kRightsHolder = QStringLiteral("(c) QX4ZT");
const QString kLicence = QStringLiteral("License: GPL-3.0-or-later");
const QString kWebAddress = QStringLiteral("https://korvella2.example.org");
const QString kMailAddress = QStringLiteral("qx4zt@example.org");

QString disclaimer_text() {
  return QStringLiteral(
      "This software is provided as it is, without warranty of any kind, stated "
      "or implied, including any warranty that it is free of errors or fit for "
      "a particular purpose. The author accepts no liability for any damage or "
      "loss, to equipment, to data or otherwise, that results directly or "
      "indirectly from using the software, from being unable to use it, or from "
      "relying on the telemetry it decodes. You use it entirely at your own risk.");
}

constexpr double kLabelPoints = 8.25;
constexpr double kTitlePoints = 13.5;
constexpr double kSmallestPoints = 6.0;
// Labels that do not fit lose 5 % of their width at a time, then 0.75 points;
// every pixel of ink must show.
constexpr FitSteps kLineSteps{95, 0.75, kSmallestPoints, true};

QFont ui_font(double points, bool bold = false, bool underline = false) {
  QFont font(QApplication::font().family());
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

QFont disclaimer_font() {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(kLabelPoints);
  return font;
}

// The layout was made for a narrower font than many systems have. A one-line
// label whose text is wider than its box is widened up to `max_width` (its
// position stays); where that is not enough, its font is condensed and then
// made smaller until the whole text shows.
void fit_line(QLabel* label, int max_width) {
  const QString text = label->text();
  const int needed = text_width(label->font(), text);
  if (needed > label->width()) label->resize(std::min(max_width, needed), label->height());
  label->setFont(fitting_font(label->font(), {text}, label->width(), kLineSteps));
}

// The same for a word-wrapped label: smaller sizes until the text fits its
// box's height.
void fit_paragraph(QLabel* label) {
  QFont font = label->font();
  const auto height = [&] {
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text())
        .height();
  };
  while (height() > label->height() && font.pointSizeF() > kSmallestPoints)
    font.setPointSizeF(font.pointSizeF() - 0.75);
  label->setFont(font);
}

// A one-line label of the box: plain text in `font`, from its top left corner.
QLabel* text_label(QWidget* parent, const char* name, const QString& text, const QRect& box,
                   const QFont& font) {
  QLabel* label = make_label(parent, name, text, box);
  label->setFont(font);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// The satellite's picture, drawn on white and reduced to grey levels.
QPixmap satellite_picture(const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QSvgRenderer renderer{QString::fromLatin1(kSatellitePicture)};
  if (renderer.isValid()) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return QPixmap::fromImage(image.convertToFormat(QImage::Format_Grayscale8));
}

}  // namespace

QString AboutBox::version_text(const QString& version, const QString& date) {
  return QStringLiteral("Version ") + version + QStringLiteral("    (") + date + QLatin1Char(')');
}

QIcon program_icon() {
  k2_register_ui_resources();
  QIcon icon;
  QSvgRenderer renderer{QString::fromLatin1(kIconPicture)};
  if (!renderer.isValid()) return icon;
  for (const int side : {16, 24, 32, 48, 64}) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

AboutBox::AboutBox(const AboutTexts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  k2_register_ui_resources();
  setObjectName(QStringLiteral("Info"));
  setWindowTitle(QStringLiteral("Info"));
  setWindowIcon(program_icon());
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setSizeGripEnabled(false);
  setFixedSize(px(8610), px(4245));

  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(palette);
  setAutoFillBackground(true);
  setFont(ui_font(kLabelPoints));

  // The COM programs have a subtitle under the title, which moves the
  // callsign and the version frame down.
  const bool has_subtitle = !texts.subtitle.isEmpty();
  const QFont label_font = ui_font(kLabelPoints);
  const QFont address_font = ui_font(kLabelPoints, false, true);
  const QColor address_colour(0, 0, 255);
  const int picture_left = px(3960);
  const int address_left = px(1080);
  // The least room left between a widened label and the element to its right.
  constexpr int kGap = px(60);

  auto* title =
      text_label(this, "TitleLabel", kTitle, px_rect(120, 120, 3735, 375), ui_font(kTitlePoints));
  fit_line(title, picture_left - kGap - title->x());

  if (has_subtitle) {
    auto* subtitle = text_label(this, "SubtitleLabel", texts.subtitle, px_rect(120, 480, 2295, 255),
                                ui_font(kLabelPoints, true));
    set_text_colour(subtitle, QColor(0, 128, 128));
    fit_line(subtitle, px(3735));
  }

  // The licence shares the rights holder's row, from the address column on.
  auto* rights = text_label(this, "RightsLabel", kRightsHolder,
                            px_rect(120, has_subtitle ? 720 : 600, 900, 255), label_font);
  fit_line(rights, rights->width());

  // The licence on the rights holder's row and the program's own version (as
  // --version prints it) on the callsign's row, both flush with the version
  // frame's right edge: beside the historic release line.
  const auto right_column = [&](const char* name, const QString& text, int y) {
    auto* label = text_label(this, name, text, px_rect(1080, y, 2415, 255), label_font);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    fit_line(label, label->width());
  };
  right_column("LicenseLabel", kLicence, has_subtitle ? 720 : 600);
  right_column(
      "ProgramVersionLabel",
      QCoreApplication::applicationName() + QLatin1Char(' ') + QString::fromLatin1(kProgramVersion),
      has_subtitle ? 1320 : 1080);

  auto* callsign =
      text_label(this, "CallsignLabel", kCallsign,
                 px_rect(120, has_subtitle ? 1320 : 1080, 735, 255), ui_font(kLabelPoints, true));
  fit_line(callsign, px(3735));

  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("VersionFrame"));
  frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  frame->setLineWidth(1);
  frame->setGeometry(px_rect(120, has_subtitle ? 1560 : 1440, 3375, 615));

  auto* version = text_label(frame, "VersionLabel", version_text(texts.version, texts.release_date),
                             px_rect(120, 240, 3135, 255), label_font);
  version->setAlignment(Qt::AlignCenter);
  // Widened, the label stays centred in the frame, inside its border.
  const int version_width = text_width(version->font(), version->text());
  if (version_width > version->width()) {
    const int width = std::min(version_width, frame->contentsRect().width());
    version->setGeometry(frame->contentsRect().center().x() - (width - 1) / 2, version->y(), width,
                         version->height());
    fit_line(version, width);
  }

  // The two address rows: caption, then the address in blue, underlined.
  struct AddressRow {
    const char* caption_name;
    QString caption;
    int caption_width;
    const char* name;
    QString address;
    int y;
  };
  for (const AddressRow& row : {
           AddressRow{"HomepageLabel", QStringLiteral("Homepage:"), 855, "WebLabel", kWebAddress,
                      2280},
           AddressRow{"MailCaptionLabel", QStringLiteral("e-mail:"), 615, "MailLabel", kMailAddress,
                      2520},
       }) {
    auto* caption = text_label(this, row.caption_name, row.caption,
                               px_rect(120, row.y, row.caption_width, 240), label_font);
    fit_line(caption, address_left - kGap - caption->x());
    auto* address =
        text_label(this, row.name, row.address, px_rect(1080, row.y, 1815, 240), address_font);
    set_text_colour(address, address_colour);
    fit_line(address, picture_left - kGap - address->x());
  }

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Picture"));
  picture->setAccessibleName(QStringLiteral("Satellite structure"));
  picture->setGeometry(px_rect(3960, 120, 4605, 2625));
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(satellite_picture(picture->size()));

  auto* disclaimer = text_label(this, "DisclaimerLabel", disclaimer_text(),
                                px_rect(120, 2880, 8295, 1215), disclaimer_font());
  disclaimer->setWordWrap(true);
  set_text_colour(disclaimer, QColor(128, 128, 128));
  fit_paragraph(disclaimer);
}

}  // namespace k2::ui
