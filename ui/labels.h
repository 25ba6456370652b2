// SPDX-License-Identifier: GPL-3.0-or-later
// Labels placed at fixed positions, as the windows lay them out.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace k2::ui {

// A label showing `text` at `box` (pixels), named `name` for the tests and
// the accessibility tree.
QLabel* make_label(QWidget* parent, const char* name, const QString& text, const QRect& box);

// The colour of a widget's text, as labels and line edits draw it.
void set_text_colour(QWidget* widget, const QColor& colour);

}  // namespace k2::ui
