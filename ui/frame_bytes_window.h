// SPDX-License-Identifier: GPL-3.0-or-later
// The "Frame Bytes" window: the frame of the record on show as a hex dump,
// sixteen bytes a line after the offset, with the two signature bytes
// marked. The main window hands it every record the user moves to.
//
// Non-modal and kept by its owner like the about box: closing it only hides
// it.
#pragma once

#include <QDialog>
#include <QString>

#include "core/store.h"

class QLabel;
class QTextEdit;

namespace k2::ui {

class FrameBytesWindow : public QDialog {
  Q_OBJECT

 public:
  explicit FrameBytesWindow(QWidget* parent = nullptr);

  // Shows the frame of record n of `store`; 0 (no record) empties the dump.
  void show_record(const RecordStore& store, int n);
  int record() const { return record_; }

  // What the window says about the frame ("Record 37 of 50: 104 bytes;
  // bytes 4 and 5 (BB A1) are the frame signature") and the dump as text.
  QString header() const;
  QString dump_text() const;
  QTextEdit* dump() const { return dump_; }

 private:
  QLabel* header_;
  QTextEdit* dump_;
  int record_ = 0;
};

}  // namespace k2::ui
