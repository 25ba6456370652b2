// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/labels.h"

#include <QLabel>
#include <QPalette>

namespace k2::ui {

QLabel* make_label(QWidget* parent, const char* name, const QString& text, const QRect& box) {
  auto* label = new QLabel(text, parent);
  // The name is taken as Latin-1 bytes, the same way the rest of the UI reads its single-byte
  // texts.
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(box);
  return label;
}

void set_text_colour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  // Both roles are set because labels draw with WindowText and line edits with Text, so one call
  // colours either kind.
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  widget->setPalette(palette);
}

}  // namespace k2::ui
