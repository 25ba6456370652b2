// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame_bytes_window.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/hex_dump.h"
#include "ui/about_box.h"

namespace k2::ui {

namespace {

constexpr int kSignatureOffset = 4;  // the signature: bytes 4 and 5
// The width of one dump line in characters; it is used only to size the dump.
constexpr int kDumpColumns = 5 + 3 * kHexDumpBytesPerLine;
constexpr int kLinesInView = 20;

QString hex_byte_text(std::uint8_t b) {
  // Two upper-case hex digits, zero-padded: 10 gives "0A".
  return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

FrameBytesWindow::FrameBytesWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("FrameBytes");
  setWindowTitle("Frame Bytes");
  setWindowIcon(program_icon());
  setModal(false);
  // The window is not deleted on close, so the owner's pointer stays valid and closing only hides
  // it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  header_ = new QLabel(this);
  header_->setObjectName("FrameBytesHeader");
  header_->setWordWrap(true);
  dump_ = new QTextEdit(this);
  dump_->setObjectName("FrameBytesDump");
  dump_->setReadOnly(true);
  dump_->setLineWrapMode(QTextEdit::NoWrap);
  dump_->setAccessibleName("Frame bytes");
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  dump_->setFont(fixed);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header_);
  layout->addWidget(dump_);

  // Room for a whole line of sixteen bytes and twenty lines.
  const QFontMetrics metrics(fixed);
  // Frame width and document margin, each taken on both sides.
  const int frame =
      2 * dump_->frameWidth() + 2 * static_cast<int>(dump_->document()->documentMargin());
  // Width of kDumpColumns zeros in the fixed font, plus frames, plus the vertical scroll bar, plus
  // 4 pixels to spare, so a full line never needs a horizontal scroll bar.
  dump_->setMinimumWidth(metrics.horizontalAdvance(QString(kDumpColumns, u'0')) + frame +
                         dump_->verticalScrollBar()->sizeHint().width() + 4);
  dump_->setMinimumHeight(metrics.lineSpacing() * kLinesInView + frame);
  header_->setText("No record");
}

void FrameBytesWindow::show_record(const RecordStore& store, int n) {
  // Any n outside 1..count becomes 0. Example: n = 51 with 50 records shows "No record".
  record_ = n >= 1 && n <= store.count() ? n : 0;
  if (record_ == 0) {
    header_->setText("No record");
    dump_->clear();
    return;
  }
  const std::span<const std::uint8_t> bytes = store.frame_bytes(record_);
  QString head =
      QString("Record %1 of %2: %3 bytes").arg(record_).arg(store.count()).arg(bytes.size());
  // The signature text is added only when byte 5 exists, that is for frames of at least six bytes.
  if (bytes.size() > kSignatureOffset + 1) {
    head += QString("; bytes %1 and %2 (%3 %4) are the frame signature")
                .arg(kSignatureOffset)
                .arg(kSignatureOffset + 1)
                .arg(hex_byte_text(bytes[kSignatureOffset]),
                     hex_byte_text(bytes[kSignatureOffset + 1]));
  }
  header_->setText(head);

  // The dump as HTML, the signature bytes marked in the selected channel's
  // yellow, bold and underlined.
  QString html = "<pre style=\"margin:0\">";
  const std::vector<std::string> lines = hex_dump_lines(bytes);
  // The line and column where byte 4 begins in the dump text.
  const HexDumpPlace first = hex_dump_place(kSignatureOffset);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QString line = QString::fromLatin1(lines[i].data(), static_cast<qsizetype>(lines[i].size()));
    // The five characters cover two hex bytes and the space between them, so this marks the
    // signature only when both bytes share one line. The length check keeps mid() inside a line
    // too short to hold them.
    if (static_cast<int>(i) == first.line && line.size() >= first.column + 5) {
      const QString marked = line.mid(first.column, 5);  // "BB A1"
      // The text around the span is HTML-escaped; the span itself is wrapped in the styled <span>.
      line = line.left(first.column).toHtmlEscaped() +
             "<span style=\"background-color:#ffffc0; font-weight:bold; "
             "text-decoration:underline\">" +
             marked + "</span>" + line.mid(first.column + 5).toHtmlEscaped();
    } else {
      line = line.toHtmlEscaped();
    }
    html += line;
    // A newline goes between lines but not after the last, so dump_text() ends without an empty
    // line.
    if (i + 1 < lines.size()) html += '\n';
  }
  html += "</pre>";
  dump_->setHtml(html);
}

QString FrameBytesWindow::header() const {
  return header_->text();
}

QString FrameBytesWindow::dump_text() const {
  return dump_->toPlainText();
}

}  // namespace k2::ui
