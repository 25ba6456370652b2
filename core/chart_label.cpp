#include "core/chart_label.h"

namespace k2 {

std::string_view chart_row_label(ChartLabel rule, std::string_view rx_time,
                                 std::string_view obc_time) {
  switch (rule) {
    case ChartLabel::TimeOfDay: {
      const std::string_view t = rx_time.empty() ? obc_time : rx_time;
      return t.size() > 11 ? t.substr(11) : std::string_view();
    }
    case ChartLabel::WholeRxTime:
      return rx_time;
    case ChartLabel::First8:
      return rx_time.substr(0, rx_time.size() < 8 ? rx_time.size() : 8);
  }
  return {};
}

}  // namespace k2
