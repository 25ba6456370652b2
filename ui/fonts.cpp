#include "ui/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

namespace k2::ui {

QFont fitting_font(const QStringList& texts, int width, double points) {
  QFont f = QApplication::font();
  f.setPointSizeF(points);
  auto widest = [&](const QFont& font) {
    const QFontMetrics m(font);
    int w = 0;
    for (const QString& t : texts) w = std::max(w, m.horizontalAdvance(t));
    return w;
  };
  for (int stretch = 100; stretch >= 85 && widest(f) > width; stretch -= 5) f.setStretch(stretch);
  while (widest(f) > width && f.pointSizeF() > 6.5) f.setPointSizeF(f.pointSizeF() - 0.25);
  return f;
}

}  // namespace k2::ui
