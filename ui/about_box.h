// SPDX-License-Identifier: GPL-3.0-or-later
// The "Info" window of the decoder programs: the family's name, the program's
// historic version and release date with its current version beside them,
// the maker's callsign, addresses and licence, a picture of the satellite and
// the warranty disclaimer. It only displays.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

namespace k2::ui {

// The texts that differ between the programs, taken from the program's
// profile. The profile holds them as Latin-1 bytes; the caller converts them
// (QString::fromLatin1) before handing them over.
struct AboutTexts {
  QString subtitle;      // line under the title; empty: no subtitle (OBC programs)
  QString version;       // e.g. "1.3"
  QString release_date;  // e.g. "21 September 2016"
};

// A fixed-size, non-modal window, laid out in absolute positions. Two layouts:
// with a subtitle (COM programs) the callsign and version frame sit 16 px
// lower than without one (OBC programs).
//
// Lifetime: closing the window with its close box only hides it; it is not
// deleted on close (Qt::WA_DeleteOnClose is off). The owner keeps it. The
// intended use from the main window's "Info" command: create it once, with
// the main window as parent (it then opens centred over the main window and
// is deleted with it), keep the pointer, and on every "Info" call show(),
// raise() and activateWindow(); a second "Info" while it is open thus brings
// it to the front. An owner that prefers a fresh window per opening deletes
// the old one itself (deleteLater()) before creating the next.
class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(const AboutTexts& texts, QWidget* parent = nullptr);

  // The version label's text: "Version " + version + "    (" + date + ")",
  // with exactly four blanks before the opening bracket.
  static QString version_text(const QString& version, const QString& date);
};

// The program's icon, a small satellite with solar panels, as pixmaps from
// 16 to 64 px. Used for the about box and the main window alike.
QIcon program_icon();

}  // namespace k2::ui
