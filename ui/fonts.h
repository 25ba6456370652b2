// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts for texts that must fit boxes of a fixed size.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace k2::ui {

// How a font is made to fit: first condensed, from `first_stretch` down to
// 85 % in steps of 5, then made smaller by `point_step` until the texts fit
// or the size has come down to `smallest_points`. A text's width is its
// advance, or with `count_ink` its ink where that reaches further.
struct FitSteps {
  int first_stretch = 100;
  double point_step = 0.25;
  double smallest_points = 6.5;
  bool count_ink = false;
};

// The width `text` takes in `font`, its ink counted where that reaches
// further than its advance.
int text_width(const QFont& font, const QString& text);

// `font`, condensed and then made smaller where needed, so that each of
// `texts` fits `width` pixels.
QFont fitting_font(QFont font, const QStringList& texts, int width, const FitSteps& steps = {});

// The same, starting from the default user-interface font at `points`.
QFont fitting_font(const QStringList& texts, int width, double points);

}  // namespace k2::ui
