// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keyboard, watched application-wide so that it works
// wherever the focus is: the record keys page through the records with the
// scroll bar, and Tab goes along the channel grid, then to the scroll bar.
#pragma once

#include <QObject>
#include <vector>

class QScrollBar;
class QWidget;

namespace k2::ui {

// Home and End: the first and the last record; Page Up and Page Down: a
// tenth of the records back or on (at least one), wherever the focus is;
// Left and Right: a step of the scroll bar (one record); Up and Down as well,
// except inside the channel grid, where they move the selection. Keys with a
// modifier other than the keypad's are left alone, as are the scroll bar's
// own keys other than the page keys.
class RecordKeys : public QObject {
  Q_OBJECT

 public:
  // Watches the keys for `window` (its parent) until it goes. `tab_order`
  // is the order in which Tab visits the window's controls.
  RecordKeys(QWidget* window, QScrollBar* scroll_bar, std::vector<QWidget*> tab_order);
  ~RecordKeys() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool tab(int key, QObject* watched);
  bool record_key(int key, QObject* target);
  bool page(int key);

  QWidget* window_;
  QScrollBar* scroll_bar_;
  std::vector<QWidget*> tab_order_;
};

}  // namespace k2::ui
