// SPDX-License-Identifier: GPL-3.0-or-later
// Window positions and sizes are kept in twips; 15 twips are one logical
// pixel at 96 dpi, and Qt's high-DPI scaling takes it from there.
#pragma once

#include <QRect>

#include "core/profile.h"

namespace k2::ui {

inline constexpr int kTwipsPerPixel = 15;

constexpr int px(int twips) {
  return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

inline QRect px_rect(int x, int y, int w, int h) {
  return QRect(px(x), px(y), px(w), px(h));
}
inline QRect px_rect(const Box& b) {
  return px_rect(b.x, b.y, b.w, b.h);
}
// A control of a line whose top is at `y`.
inline QRect px_rect(const Span& s, int y) {
  return px_rect(s.x, y, s.w, s.h);
}

}  // namespace k2::ui
