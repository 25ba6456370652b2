// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/record_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace k2::ui {

RecordKeys::RecordKeys(QWidget* window, QScrollBar* scroll_bar, std::vector<QWidget*> tab_order)
    : QObject(window), window_(window), scroll_bar_(scroll_bar), tab_order_(std::move(tab_order)) {
  qApp->installEventFilter(this);
}

RecordKeys::~RecordKeys() {
  qApp->removeEventFilter(this);
}

bool RecordKeys::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  auto* ke = static_cast<QKeyEvent*>(e);
  if (tab(ke->key(), watched)) return true;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != window_) return false;
  if (ke->modifiers() != Qt::NoModifier && ke->modifiers() != Qt::KeypadModifier) return false;
  if (page(ke->key())) return true;
  if (watched == scroll_bar_) return false;
  return record_key(ke->key(), watched);
}

// Page Up and Page Down move by a tenth of the records, at least one, also
// on the scroll bar itself; a click beside its thumb still moves by one.
bool RecordKeys::page(int key) {
  if (key != Qt::Key_PageUp && key != Qt::Key_PageDown) return false;
  const int records = scroll_bar_->maximum() - scroll_bar_->minimum() + 1;
  const int step = std::max(1, records / 10);
  scroll_bar_->setValue(scroll_bar_->value() + (key == Qt::Key_PageDown ? step : -step));
  return true;
}

// Tab visits every channel in grid order (the toolkit would leave an
// exclusive group at once), then the scroll bar.
bool RecordKeys::tab(int key, QObject* watched) {
  if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
  const auto at = std::find(tab_order_.begin(), tab_order_.end(), watched);
  if (at == tab_order_.end()) return false;
  if (key == Qt::Key_Tab && at + 1 != tab_order_.end()) {
    (*(at + 1))->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (key == Qt::Key_Backtab && at != tab_order_.begin()) {
    (*(at - 1))->setFocus(Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

bool RecordKeys::record_key(int key, QObject* target) {
  struct KeyAction {
    int key;
    QAbstractSlider::SliderAction action;
  };
  static constexpr KeyAction kActions[] = {
      {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
      {Qt::Key_End, QAbstractSlider::SliderToMaximum},
      {Qt::Key_Left, QAbstractSlider::SliderSingleStepSub},
      {Qt::Key_Right, QAbstractSlider::SliderSingleStepAdd},
      {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},
      {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
  };
  // Inside the channel grid the up and down keys move the selection.
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && qobject_cast<QRadioButton*>(target)) {
    return false;
  }
  for (const KeyAction& k : kActions) {
    if (k.key == key) {
      scroll_bar_->triggerAction(k.action);
      return true;
    }
  }
  return false;
}

}  // namespace k2::ui
