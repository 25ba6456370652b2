// Fonts for texts that must fit boxes of a fixed size.
#pragma once

#include <QFont>
#include <QStringList>

namespace k2::ui {

// One font in which each of `texts` fits `width` pixels: the default
// user-interface font at `points`, condensed where the family allows it, and
// only then smaller.
QFont fitting_font(const QStringList& texts, int width, double points);

}  // namespace k2::ui
