// SPDX-License-Identifier: GPL-3.0-or-later
// Bars that stay quick with more rows than the chart has pixels.
//
// With 10000 rows in some 600 pixel columns every bar is narrower than a
// pixel, and drawing each one as a filled and outlined polygon costs several
// times a line through the same points. Where the bars are that narrow, each
// pixel column is drawn once instead: from the base to the highest and lowest
// value of the bars that reach into it, which covers the same pixels as the
// bars would. Wider bars are drawn one by one as usual.
#pragma once

#include <qcustomplot.h>

namespace k2::ui {

class ColumnBars : public QCPBars {
 public:
  ColumnBars(QCPAxis* key_axis, QCPAxis* value_axis);

  // Whether the next drawing goes by pixel columns: the bars are narrower
  // than a pixel and column drawing is on.
  bool draws_columns() const;
  // On by default; off draws every bar on its own whatever its width.
  void set_column_drawing(bool on) { column_drawing_ = on; }

 protected:
  void draw(QCPPainter* painter) override;

 private:
  void draw_columns(QCPPainter* painter);
  bool column_drawing_ = true;
};

}  // namespace k2::ui
