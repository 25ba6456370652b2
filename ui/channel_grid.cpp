// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/channel_grid.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "ui/eliding_line.h"
#include "ui/fonts.h"
#include "ui/latin1.h"
#include "ui/twips.h"

namespace k2::ui {

namespace {

// The smallest font a value is given before it is elided.
constexpr double kValueFloorPoints = 6.5;

// The palette is left alone when the base colour already matches, so repeated show_selection calls
// do not repaint unchanged boxes.
void set_box_colour(QLineEdit* box, const QColor& colour) {
  QPalette p = box->palette();
  if (p.color(QPalette::Base) == colour) return;
  p.setColor(QPalette::Base, colour);
  box->setPalette(p);
}

}  // namespace

// `channel` must be in 0..channel_count()-1, because it indexes the channels directly. For
// example, channel 5 with an empty caption gives "Channel 5".
QString channel_name(const TelemetryProfile& profile, int channel) {
  const std::string_view caption = profile.channels[static_cast<std::size_t>(channel)].caption;
  return caption.empty() ? QString("Channel %1").arg(channel) : latin1(caption);
}

ChannelGrid::ChannelGrid(QWidget* client, const TelemetryProfile& profile)
    : profile_(profile), group_(new QButtonGroup(client)) {
  group_->setExclusive(true);
  const GridLayout& g = profile_.geometry.grid;
  const ControlNames& names = profile_.control_names;
  const int n = profile_.channel_count();
  // Controls of channels without a cell get this x, which is the client width plus hidden_dx.
  const int hidden_x = profile_.geometry.client_width + g.hidden_dx;
  for (int i = 0; i < n; ++i) {
    const ChannelDef& ch = profile_.channels[static_cast<std::size_t>(i)];
    int x, y;
    if (ch.cell.visible()) {
      // Columns and rows are 1-based, and the column wraps over three x positions. Column 4 uses
      // column_x[0]; row 3 lies at top + 2 × row_pitch.
      x = g.column_x[(ch.cell.column - 1) % 3];
      y = g.top + g.row_pitch * (ch.cell.row - 1);
    } else {
      x = hidden_x;
      // Each hidden channel uses its own index as its row, so hidden controls do not share one
      // spot.
      y = g.top + g.row_pitch * i;
    }
    auto* option = new QRadioButton(client);
    option->setObjectName(latin1(names.option));
    option->setProperty("index", i);
    option->setGeometry(px_rect(x, y, g.option_w, g.option_h));
    // The button id is the channel number, which is what group() promises.
    group_->addButton(option, i);
    options_.push_back(option);

    // A value never loses characters silently: a smaller font, then "…".
    auto* value = new ElidingLine(Qt::ElideRight, client);
    value->setObjectName(latin1(names.value));
    value->setProperty("index", i);
    value->setReadOnly(true);
    value->setGeometry(px_rect(x + g.value_dx, y, g.value_w, g.value_h));
    // With ClickFocus, Tab skips the value boxes while a click can still focus one.
    value->setFocusPolicy(Qt::ClickFocus);
    set_box_colour(value, grey_box());
    values_.push_back(value);

    // Screen readers announce the caption; a channel without one by its number.
    const QString name = channel_name(profile_, i);
    // An option with a caption is named by its text; one without a caption has no text, so it gets
    // "Channel i".
    if (ch.caption.empty()) option->setAccessibleName(name);
    value->setAccessibleName(name);
    value->setAccessibleDescription(latin1(ch.unit));

    auto* unit = new QLabel(client);
    unit->setObjectName(latin1(names.unit));
    unit->setProperty("index", i);
    unit->setGeometry(px_rect(x + g.unit_dx, y, ch.wide_unit ? g.wide_unit_w : g.unit_w, g.unit_h));
    units_.push_back(unit);
  }
  // This runs after the loop because fit_fonts walks the finished widget vectors.
  fit_fonts(*client->style());

  // Tab visits the channels in grid order, row by row; hidden ones never.
  std::vector<QRadioButton*> tab_order;
  for (int i = 0; i < n; ++i) {
    if (profile_.channels[static_cast<std::size_t>(i)].cell.visible()) {
      tab_order.push_back(options_[static_cast<std::size_t>(i)]);
    } else {
      // Hidden options get no focus at all, so Tab never lands on them.
      options_[static_cast<std::size_t>(i)]->setFocusPolicy(Qt::NoFocus);
    }
  }
  // The sort orders by y first, then x. For example (y 40, x 10) comes before (y 40, x 200), which
  // comes before (y 60, x 10).
  std::sort(tab_order.begin(), tab_order.end(), [](QRadioButton* a, QRadioButton* b) {
    return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
  });
  tab_order_ = {tab_order.begin(), tab_order.end()};

  show_captions();
}

void ChannelGrid::fit_fonts(const QStyle& style) {
  // The grid's sizes are fixed; its captions, values and units get a font in
  // which they fit (the widest value the boxes usually show is "-125.00";
  // a wider one gets a smaller font of its own, see ElidingLine).
  const GridLayout& g = profile_.geometry.grid;
  QStringList captions, units;
  for (const ChannelDef& ch : profile_.channels) {
    captions << latin1(ch.caption);
    if (!ch.wide_unit) units << latin1(ch.unit);
  }
  // The radio indicator, its label spacing and 2 px are taken off the option's width, which leaves
  // the room for the caption text.
  const int indicator = style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                        style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + 2;
  const QFont caption_font = fitting_font(captions, px(g.option_w) - indicator, 8.25);
  const QFont value_font = fitting_font({"-125.00", "00000101"}, px(g.value_w) - 5, 8.25);
  // Wide-unit labels are left out because they get the wider wide_unit_w box.
  const QFont unit_font = fitting_font(units, px(g.unit_w), 8.25);
  for (std::size_t i = 0; i < options_.size(); ++i) {
    options_[i]->setFont(caption_font);
    values_[i]->setTextMargins(1, 0, 1, 0);
    // Every entry of values_ was created as an ElidingLine in the constructor.
    static_cast<ElidingLine*>(values_[i])->set_fitting(value_font, kValueFloorPoints);
    units_[i]->setFont(unit_font);
  }
}

void ChannelGrid::show_captions() {
  for (std::size_t i = 0; i < options_.size(); ++i) {
    const ChannelDef& ch = profile_.channels[i];
    options_[i]->setText(latin1(ch.caption));
    units_[i]->setText(latin1(ch.unit));
  }
}

void ChannelGrid::show_values(const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    // `texts` must hold at least one entry per channel; it is indexed without a check.
    const QString t = latin1(texts[i]);
    if (values_[i]->text() != t) values_[i]->setText(t);
  }
}

void ChannelGrid::show_selection(int checked, bool selection_made) {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const bool on = static_cast<int>(i) == checked;
    // Before any selection all boxes are grey. With checked = 2 after a selection, box 2 is yellow
    // and all the others are white.
    set_box_colour(values_[i], !selection_made ? grey_box() : on ? yellow_box() : white_box());
  }
  // -1 leaves the buttons as they are. Checking one button in the exclusive group unchecks the
  // others.
  if (checked >= 0) options_[static_cast<std::size_t>(checked)]->setChecked(true);
}

}  // namespace k2::ui
