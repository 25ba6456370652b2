// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

namespace k2::ui {

int text_width(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  // The larger of advance and ink width, so an overhanging glyph such as an italic's last letter
  // is counted.
  return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
}

QFont fitting_font(QFont font, const QStringList& texts, int width, const FitSteps& steps) {
  const auto too_wide = [&] {
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
      const int w = steps.count_ink ? text_width(font, t) : QFontMetrics(font).horizontalAdvance(t);
      return w > width;
    });
  };
  // Condensing stops at 85 or as soon as the texts fit. From the default 100 it tries 95, 90 and
  // 85; a `first_stretch` below 85 skips condensing.
  for (int stretch = steps.first_stretch; stretch >= 85 && too_wide(); stretch -= 5) {
    font.setStretch(stretch);
  }
  // The size shrinks one `point_step` at a time while the texts are too wide. The result may still
  // be too wide once the floor is reached.
  while (too_wide() && font.pointSizeF() > steps.smallest_points) {
    font.setPointSizeF(font.pointSizeF() - steps.point_step);
  }
  return font;
}

QFont fitting_font(const QStringList& texts, int width, double points) {
  // The application's default font family and style, only resized to `points`.
  QFont font = QApplication::font();
  font.setPointSizeF(points);
  return fitting_font(font, texts, width);
}

}  // namespace k2::ui
