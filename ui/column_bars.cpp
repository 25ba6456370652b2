// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/column_bars.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace k2::ui {

namespace {

constexpr int kNone = -1;

// The bars with the highest and the lowest value seen for one pixel column.
struct Extremes {
  int highest = kNone;
  int lowest = kNone;
};

}  // namespace

ColumnBars::ColumnBars(QCPAxis* key_axis, QCPAxis* value_axis) : QCPBars(key_axis, value_axis) {}

bool ColumnBars::draws_columns() const {
  const QCPAxis* keys = keyAxis();
  if (!column_drawing_ || !keys || !valueAxis() || keys->orientation() != Qt::Horizontal) {
    return false;
  }
  if (widthType() != wtPlotCoords) return width() < 1;
  return std::abs(keys->coordToPixel(width()) - keys->coordToPixel(0)) < 1;
}

void ColumnBars::draw(QCPPainter* painter) {
  if (draws_columns()) {
    draw_columns(painter);
  } else {
    QCPBars::draw(painter);
  }
}

void ColumnBars::draw_columns(QCPPainter* painter) {
  const QCPAxis* keys = keyAxis();
  const QRect clip = clipRect();
  if (clip.width() <= 0 || data()->isEmpty()) return;

  // All bars stand on 0, so in each pixel column the bar with the highest and
  // the one with the lowest value cover the pixels that the others would (up
  // to the odd pixel at a bar's end, where a hairline outline narrower than a
  // pixel rounds one way or the other).
  const int columns = clip.width();
  std::vector<Extremes> extremes(static_cast<std::size_t>(columns));
  const auto first_bar = data()->constBegin();
  auto value_of = [&](int index) { return (first_bar + index)->value; };
  auto take = [&](Extremes& e, int index, double value) {
    if (e.highest == kNone || value > value_of(e.highest)) e.highest = index;
    if (e.lowest == kNone || value < value_of(e.lowest)) e.lowest = index;
  };
  QCPBarsDataContainer::const_iterator begin, end;
  getVisibleDataBounds(begin, end);
  for (auto it = begin; it != end; ++it) {
    if (!std::isfinite(it->value)) continue;
    double lower = 0, upper = 0;
    getPixelWidth(it->key, lower, upper);
    const double centre = keys->coordToPixel(it->key);
    const int a = static_cast<int>(std::floor(centre + std::min(lower, upper))) - clip.left();
    const int b = static_cast<int>(std::floor(centre + std::max(lower, upper))) - clip.left();
    const int index = static_cast<int>(it - first_bar);
    for (int c = std::max(a, 0); c <= std::min(b, columns - 1); ++c) {
      take(extremes[static_cast<std::size_t>(c)], index, it->value);
    }
  }

  std::vector<int> shown;
  shown.reserve(2 * static_cast<std::size_t>(columns));
  for (const Extremes& e : extremes) {
    if (e.highest != kNone) shown.push_back(e.highest);
    if (e.lowest != kNone) shown.push_back(e.lowest);
  }
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());

  // The chosen bars exactly as QCPBars draws every bar.
  applyDefaultAntialiasingHint(painter);
  painter->setPen(pen());
  painter->setBrush(brush());
  for (const int index : shown) {
    const QCPBarsData& bar = *(first_bar + index);
    painter->drawPolygon(getBarRect(bar.key, bar.value));
  }
}

}  // namespace k2::ui
